#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

// Whether the station reaches its database, and getting it back by itself: once the link is
// lost it tries again after growing waits (1, 2, then every 5 s) until an attempt succeeds, and
// at once when a call needs the database.
class ConnectionHealth : public QObject {
    Q_OBJECT
public:
    // Tries to reconnect; true when the station is back online.
    using Attempt = std::function<bool()>;

    explicit ConnectionHealth(Attempt attempt, QObject* parent = nullptr);

    bool isOnline() const { return online; }
    QDateTime offlineSince() const { return since; }
    // The wait before attempt number `attempt` (counted from 0).
    static int waitMs(int attempt);

    // A statement or the event channel saw the link break. Nothing happens when already offline.
    void lost();
    // Back online through another way (the refresh button reconnected).
    void regained();
    // Offline: one attempt now, without waiting for the next one due. True when online.
    bool tryNow();

signals:
    void wentOffline(const QDateTime& since);
    void wentOnline();

private:
    void tryAgain();
    bool attemptOnce();

    Attempt attempt;
    QTimer retry;
    bool online = true;
    int attempts = 0;
    QDateTime since;
};
