#pragma once

#include "platform/services/ConnectionHealth.h"
#include "room/CallSelection.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace store {
class ChangeEvents;
class Connection;
class Query;
} // namespace store

namespace room {

// Follows the calls table for the waiting room: the trigger's event where the table has it, a
// read every few seconds otherwise. A lost link is reported at once and got back by itself; the
// calls missed meanwhile are read at the reconnection (CallSelection says which are spoken).
class CallFollower : public QObject {
    Q_OBJECT
public:
    static constexpr int checkPeriodMs = 3000;
    static constexpr int pingPeriodMs = 5000;

    enum class State { Online, Offline, NoCallsTable };

    // What the room takes of the calls it would speak (those another room took are only listed).
    using Take = std::function<std::vector<RoomCall>(const std::vector<RoomCall>&)>;

    // The connection is opened by the follower.
    explicit CallFollower(store::Connection& connection, QObject* parent = nullptr,
                          CallSelection::Rules rules = {});
    ~CallFollower() override;

    // Connects and reads what is there already; a database out of reach is offline and tried
    // again by itself.
    void start();
    // Reads the calls table now (what the event and the timer do).
    void read();

    State state() const { return current; }
    bool usesEvents() const { return listening; }
    ConnectionHealth& connectionHealth() { return health; }
    void setTake(Take take) { taking = std::move(take); }
    // The server's clock, as measured at the last connection.
    QDateTime serverNow() const;
    // Why the last connection failed; empty once connected.
    const QString& offlineReason() const { return reason; }

signals:
    // Rows not seen before, in id order, and those of them to announce.
    void callsRead(const std::vector<room::RoomCall>& fresh,
                   const std::vector<room::RoomCall>& toSpeak);
    // Calls left to this room that were read too late to be spoken.
    void callsTooLate(const std::vector<room::RoomCall>& late);
    // Connected (again): the room can say it is there.
    void connected();
    // The state changed; the message is the French sentence the screen shows (empty online).
    void stateChanged(room::CallFollower::State state, const QString& message);

private:
    void attach();
    bool tableReady();
    void listen();
    void tick();
    void lost();
    bool reconnect();
    void setState(State state, const QString& message);
    void showOffline();

    store::Connection& connection;
    ConnectionHealth health;
    std::unique_ptr<store::ChangeEvents> events;
    std::unique_ptr<store::Query> newRows;
    CallSelection selection;
    Take taking;
    QString reason;
    QTimer timer;
    // The server's clock minus ours, measured at each connection.
    qint64 clockOffsetMs = 0;
    bool listening = false;
    State current = State::Online;
};

} // namespace room
