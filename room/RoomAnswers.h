#pragma once

#include "room/RoomCall.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <vector>

namespace store {
class Connection;
class Query;
} // namespace store

namespace room {

class AnnouncementQueue;
class CallFollower;
class RoomVoice;

// What the room tells the desks, in the calls table through its own connection: for each call it
// takes, queued (with the calls ahead), started (with its time), heard, or not announced and why
// (too late, a number it cannot say, no sound, the room stopping); and every few seconds that it
// is alive, with its queue (TIRVO_SALLES). A desk keeps a call served only once a room started it.
// Taking a call and starting it are conditional updates, so two rooms never both take one, and a
// call its desk gave up is never started.
class RoomAnswers : public QObject {
    Q_OBJECT
public:
    static constexpr int heartbeatMs = 2000;

    struct Setup {
        QString name = QStringLiteral("Salle");
        qint64 maxDelayMs = 60 * 1000;
    };

    RoomAnswers(store::Connection& connection, CallFollower& follower, AnnouncementQueue& queue,
                const RoomVoice& voice, Setup setup, QObject* parent = nullptr);
    ~RoomAnswers() override;

    // The room is stopping: calls still waiting are answered as not announced, and the room is
    // no longer seen alive.
    void stop();

signals:
    // A write failed (French); said once until one succeeds again.
    void problem(const QString& text);

private:
    std::vector<RoomCall> take(const std::vector<RoomCall>& calls);
    bool admit(const RoomCall& call);
    void notAnnounced(const RoomCall& call, const QString& reason);
    void started(const RoomCall& call);
    void heard(const RoomCall& call);
    void failed(const RoomCall& call, const QString& reason);
    void beat();
    // Runs one update; returns the rows changed, or -1 after a failure (reported once until an
    // update succeeds again).
    int update(const QStringList& lines, const std::function<void(store::Query&)>& bind);

    store::Connection& connection;
    CallFollower& follower;
    AnnouncementQueue& queue;
    const RoomVoice& voice;
    Setup setup;
    QTimer heartbeat;
    // Calls whose sound started, until they end.
    QSet<qint64> sounding;
    bool failing = false;
};

} // namespace room
