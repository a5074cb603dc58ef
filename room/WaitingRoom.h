#pragma once

#include "room/RecentCalls.h"
#include "room/RoomCall.h"

#include <QObject>
#include <QTimer>
#include <map>
#include <optional>

namespace room {

class AnnouncementQueue;
class CallFollower;

// What the waiting-room screen shows: the call being announced, and the calls before it. New
// calls go to the queue; the screen changes when their announcement starts. Calls read too late
// to be spoken, and un-validations, change the list at once. A call un-validated leaves the
// screen altogether: the number goes back to waiting, and the call is not listed. After a long
// quiet spell the number goes to the list and the screen waits again.
class WaitingRoom : public QObject {
    Q_OBJECT
public:
    static constexpr int quietMs = 20 * 60 * 1000;

    WaitingRoom(CallFollower& follower, AnnouncementQueue& queue, int recentCount,
                QObject* parent = nullptr);

    // Nothing while the room waits: before the first call, after a quiet spell, or when the
    // call shown was un-validated.
    const std::optional<RoomCall>& current() const { return shown; }
    const std::vector<RoomCall>& recent() const { return recentCalls.calls(); }
    void setQuietMs(int ms) { quiet.setInterval(ms); }

signals:
    // A new call is being announced: the number to draw now.
    void announcing(const room::RoomCall& call);
    // The room went back to waiting, with no call announced.
    void waiting();
    // The list of recent calls changed.
    void recentChanged();

private:
    void read(const std::vector<RoomCall>& fresh, const std::vector<RoomCall>& toSpeak);
    void started(const RoomCall& call);
    bool withdrawn(const RoomCall& call) const;
    void quietSpell();

    AnnouncementQueue& queue;
    RecentCalls recentCalls;
    std::optional<RoomCall> shown;
    // Un-validations read, with the order they were read in: a call of that ticket and analysis
    // read before one is not shown, even when its announcement was already waiting.
    struct Unvalidation {
        RoomCall call;
        qint64 readOrder = 0;
    };
    std::vector<Unvalidation> unvalidations;
    std::map<qint64, qint64> waitingOrder; // id of a call to speak → the order it was read in
    qint64 rowsRead = 0;
    QTimer quiet;
};

} // namespace room
