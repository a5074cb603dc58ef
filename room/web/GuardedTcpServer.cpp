#include "room/web/GuardedTcpServer.h"

#include <QTcpSocket>
#include <algorithm>
#include <unistd.h>

namespace room {

GuardedTcpServer::GuardedTcpServer(int maxRequests, int idle, QObject* parent)
    : QTcpServer(parent), maxRequestConnections(maxRequests), idleMs(idle) {
    sweeper.setInterval(std::clamp(idleMs / 4, 50, 1000));
    connect(&sweeper, &QTimer::timeout, this, &GuardedTcpServer::sweep);
    sweeper.start();
}

void GuardedTcpServer::markUpgraded(const QHostAddress& peer, quint16 peerPort) {
    for (Connection& connection : connections)
        if (connection.socket && connection.socket->peerPort() == peerPort &&
            connection.socket->peerAddress().isEqual(peer))
            connection.upgraded = true;
}

void GuardedTcpServer::answered(const QTcpSocket* socket) {
    for (Connection& connection : connections)
        if (connection.socket == socket)
            connection.deadline.setRemainingTime(idleMs);
}

int GuardedTcpServer::requestConnections() const {
    return int(std::count_if(connections.begin(), connections.end(),
                             [](const Connection& c) { return c.socket && !c.upgraded; }));
}

void GuardedTcpServer::incomingConnection(qintptr descriptor) {
    sweep();
    if (requestConnections() >= maxRequestConnections) {
        ::close(int(descriptor));
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // The HTTP server keeps what a request has sent so far; a client sending a request without
    // end fills this much and is then left to its deadline.
    socket->setReadBufferSize(readBufferBytes);
    connections.push_back({socket, QDeadlineTimer(idleMs), false});
    addPendingConnection(socket);
}

void GuardedTcpServer::sweep() {
    for (Connection& connection : connections)
        if (connection.socket && !connection.upgraded && connection.deadline.hasExpired()) {
            // The HTTP server gives up the connections it could not parse without closing them.
            connection.socket->abort();
            connection.socket->deleteLater();
            connection.socket = nullptr;
        }
    std::erase_if(connections, [](const Connection& c) { return !c.socket; });
}

} // namespace room
