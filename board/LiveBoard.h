#pragma once

#include "platform/services/ConnectionHealth.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class BackgroundAttachment;
namespace store {
class ChangeCheck;
class ChangeEvents;
class Connection;
} // namespace store

// Keeps the boards of a station in step with the call list without a key pressed. Changes are
// heard through the trigger's events when the database has the trigger, or found by a cheap
// check every few seconds otherwise; the check's statement reads every row of the day, so it runs
// on a background attachment, and the window thread only pings its own link. Rebuilds are merged
// (one at a time, the last request wins) and wait while a board is busy (a call, a validation, a
// button held on a board, a build), and so do the checks. A lost link is reported at once and given
// back by itself.
class LiveBoard : public QObject {
    Q_OBJECT
public:
    static constexpr int checkPeriodMs = 3000;
    // With events nothing runs while the list is quiet: a ping finds a link that broke.
    static constexpr int pingPeriodMs = 5000;
    // How often a deferred rebuild looks again whether the boards are free.
    static constexpr int deferMs = 100;

    // A board that follows the call list.
    struct Follower {
        std::function<QDate()> date;
        // True while the board must not be rebuilt.
        std::function<bool()> busy;
        std::function<void()> rebuild;
    };
    struct Parts {
        store::Connection* connection = nullptr;
        // The status bar's message and its online indicator.
        std::function<void(const QString&)> report;
        std::function<void(bool online)> indicator;
    };

    explicit LiveBoard(Parts parts, QObject* parent = nullptr);
    ~LiveBoard() override;

    int follow(Follower follower);
    void unfollow(int id);

    // Starts following once the station is connected: events where the trigger is installed and
    // the server delivers them, the periodic check otherwise.
    void start();
    bool usesEvents() const { return listening; }
    bool isOnline() const { return health.isOnline(); }
    ConnectionHealth& connectionHealth() { return health; }

    // A statement saw the link break.
    void connectionLost();
    // Something changed: rebuild every board when they are all free.
    void requestRebuild();
    bool rebuildPending() const { return pending; }
    int automaticRebuilds() const { return rebuildCount; }
    // Checks run since the periodic check started (what the tests look at).
    int checksRun() const;

signals:
    void rebuilt();

private:
    void listen();
    void check();
    std::set<QDate> followedDates() const;
    // Asks the background attachment for the fingerprint of the followed dates.
    void askFingerprint();
    void fingerprintRead(quint64 request, const QByteArray& now, const QString& error,
                         bool linkLost);
    void runWhenFree();
    bool anyBusy() const;
    bool reconnect();
    void offline(const QDateTime& since);
    void online();

    Parts parts;
    ConnectionHealth health;
    std::unique_ptr<store::ChangeEvents> events;
    // Made on the check's thread at its first check, released there.
    std::unique_ptr<store::ChangeCheck> checker;
    std::map<int, Follower> followers;
    int nextId = 0;
    QTimer checkTimer;
    QTimer deferTimer;
    // A check put off while a board was busy.
    QTimer checkAgainTimer;
    // None until the first check after listening answers: that one is the reference.
    std::optional<QByteArray> lastFingerprint;
    quint64 lastCheck = 0;
    bool started = false;
    bool listening = false;
    bool pending = false;
    bool running = false;
    int rebuildCount = 0;
    // Last, so that it stops before the rest goes: its answers reach this object.
    std::unique_ptr<BackgroundAttachment> checkAttachment;
};
