#include "platform/services/ConnectionHealth.h"

#include <array>

ConnectionHealth::ConnectionHealth(Attempt tryReconnect, QObject* parent)
    : QObject(parent), attempt(std::move(tryReconnect)) {
    retry.setSingleShot(true);
    connect(&retry, &QTimer::timeout, this, &ConnectionHealth::tryAgain);
}

int ConnectionHealth::waitMs(int attemptNumber) {
    static constexpr std::array<int, 4> first{1000, 2000, 5000, 10000};
    return attemptNumber < int(first.size()) ? first[size_t(attemptNumber)] : 30000;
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

void ConnectionHealth::tryAgain() {
    if (online)
        return;
    if (attempt()) {
        online = true;
        emit wentOnline();
        return;
    }
    // An attempt may itself have found the station online again through another way.
    if (!online)
        retry.start(waitMs(++attempts));
}
