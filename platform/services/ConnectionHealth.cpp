#include "platform/services/ConnectionHealth.h"

#include <algorithm>
#include <array>

ConnectionHealth::ConnectionHealth(Attempt tryReconnect, QObject* parent)
    : QObject(parent), attempt(std::move(tryReconnect)) {
    retry.setSingleShot(true);
    connect(&retry, &QTimer::timeout, this, &ConnectionHealth::tryAgain);
}

int ConnectionHealth::waitMs(int attemptNumber) {
    // Short, so that the board follows a server that came back within seconds.
    static constexpr std::array<int, 3> waits{1000, 2000, 5000};
    return waits[size_t(std::clamp(attemptNumber, 0, int(waits.size()) - 1))];
}

void ConnectionHealth::lost() {
    if (!online)
        return;
    online = false;
    attempts = 0;
    since = QDateTime::currentDateTime();
    emit wentOffline(since);
    retry.start(waitMs(attempts));
}

void ConnectionHealth::regained() {
    if (online)
        return;
    retry.stop();
    online = true;
    emit wentOnline();
}

bool ConnectionHealth::attemptOnce() {
    if (online)
        return true;
    if (!attempt())
        return online; // an attempt may have found the station online through another way
    retry.stop();
    online = true;
    emit wentOnline();
    return true;
}

void ConnectionHealth::tryAgain() {
    if (!attemptOnce())
        retry.start(waitMs(++attempts));
}

bool ConnectionHealth::tryNow() {
    // The attempts already due keep their rhythm when this one fails.
    return attemptOnce();
}
