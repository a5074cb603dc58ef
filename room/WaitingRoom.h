#pragma once

#include "room/RecentCalls.h"
#include "room/RoomCall.h"

#include <QObject>
#include <optional>

namespace room {

class AnnouncementQueue;
class CallFollower;

// What the waiting-room screen shows: the call being announced, and the calls before it. New
// calls go to the queue; the screen changes when their announcement starts. Calls read too late
// to be spoken, and un-validations, change the list at once.
class WaitingRoom : public QObject {
    Q_OBJECT
public:
    WaitingRoom(CallFollower& follower, AnnouncementQueue& queue, int recentCount,
                QObject* parent = nullptr);

    const std::optional<RoomCall>& current() const { return shown; }
    const std::vector<RoomCall>& recent() const { return recentCalls.calls(); }

signals:
    // A new call is being announced: the number to draw now.
    void announcing(const room::RoomCall& call);
    // The list of recent calls changed.
    void recentChanged();

private:
    void read(const std::vector<RoomCall>& fresh, const std::vector<RoomCall>& toSpeak);
    void started(const RoomCall& call);

    AnnouncementQueue& queue;
    RecentCalls recentCalls;
    std::optional<RoomCall> shown;
};

} // namespace room
