#include "room/web/GuardedTcpServer.h"

#include <QTcpSocket>
#include <algorithm>
#include <unistd.h>

namespace room {

GuardedTcpServer::GuardedTcpServer(const Limits& chosen, QObject* parent)
    : QTcpServer(parent), limits(chosen) {
    sweeper.setInterval(std::clamp(std::min(limits.idleMs, limits.requestMs) / 4, 50, 1000));
    connect(&sweeper, &QTimer::timeout, this, &GuardedTcpServer::sweep);
    sweeper.start();
    // A paused connection learns soon that its answers were taken: its socket's signals are off.
    drainer.setInterval(20);
    connect(&drainer, &QTimer::timeout, this, &GuardedTcpServer::drain);
}

GuardedTcpServer::Connection* GuardedTcpServer::find(const QTcpSocket* socket) {
    for (Connection& connection : connections)
        if (connection.socket == socket)
            return &connection;
    return nullptr;
}

void GuardedTcpServer::markUpgraded(const QHostAddress& peer, quint16 peerPort) {
    for (Connection& connection : connections) {
        QTcpSocket* socket = connection.socket;
        if (!socket || connection.upgraded || socket->peerPort() != peerPort ||
            !socket->peerAddress().isEqual(peer))
            continue;
        connection.upgraded = true;
        // The upgrade took the socket's signals away; a page's pongs and messages go out as it
        // sends, so its unsent bytes are looked at as it sends.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { reading(socket); });
    }
}

bool GuardedTcpServer::mayAnswer(QTcpSocket* socket) {
    if (socket->bytesToWrite() <= limits.maxUnsentBytes)
        return true;
    if (Connection* connection = find(socket))
        drop(*connection);
    return false;
}

void GuardedTcpServer::answered(QTcpSocket* socket) {
    Connection* connection = find(socket);
    if (!connection || !connection->socket)
        return;
    connection->answeredOnce = true;
    connection->requestBegun = false;
    connection->deadline.setRemainingTime(limits.idleMs);
    if (socket->bytesToWrite() > limits.maxUnsentBytes) {
        // The HTTP server reads the next request when the socket says it can; silenced, it
        // waits, and what the client sends meanwhile stays in the kernel once the read buffer
        // is full.
        connection->paused = true;
        socket->blockSignals(true);
        drainer.start();
    }
}

int GuardedTcpServer::requestConnections() const {
    return int(std::count_if(connections.begin(), connections.end(),
                             [](const Connection& c) { return c.socket && !c.upgraded; }));
}

void GuardedTcpServer::incomingConnection(qintptr descriptor) {
    sweep();
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(int(descriptor));
        return;
    }
    const QHostAddress peer = socket->peerAddress();
    const auto fromPeer =
        std::count_if(connections.begin(), connections.end(), [&peer](const Connection& c) {
            return c.socket && c.socket->peerAddress().isEqual(peer);
        });
    if (fromPeer >= limits.perAddress ||
        (requestConnections() >= limits.maxRequestConnections && !makeRoom())) {
        socket->abort();
        delete socket;
        return;
    }
    // The HTTP server keeps what a request has sent so far; a client sending a request without
    // end fills this much and is then left to its deadline.
    socket->setReadBufferSize(readBufferBytes);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { reading(socket); });
    connections.push_back({socket, QDeadlineTimer(limits.idleMs)});
    addPendingConnection(socket);
}

void GuardedTcpServer::reading(QTcpSocket* socket) {
    Connection* connection = find(socket);
    if (!connection)
        return;
    if (connection->upgraded) {
        if (socket->bytesToWrite() > limits.maxUnsentBytes)
            socket->abort();
        return;
    }
    if (!connection->requestBegun) {
        connection->requestBegun = true;
        connection->deadline.setRemainingTime(limits.requestMs);
    }
}

void GuardedTcpServer::drop(Connection& connection) {
    // The HTTP server gives up the connections it could not parse without closing them.
    connection.socket->blockSignals(false);
    connection.socket->abort();
    connection.socket->deleteLater();
    connection.socket = nullptr;
}

bool GuardedTcpServer::makeRoom() {
    // A complete request always finds a slot: the oldest connection still waiting for its first
    // request gives it up.
    const auto waiting =
        std::find_if(connections.begin(), connections.end(), [](const Connection& c) {
            return c.socket && !c.upgraded && !c.answeredOnce;
        });
    if (waiting == connections.end())
        return false;
    drop(*waiting);
    std::erase_if(connections, [](const Connection& c) { return !c.socket; });
    return true;
}

void GuardedTcpServer::sweep() {
    for (Connection& connection : connections)
        if (connection.socket && !connection.upgraded && connection.deadline.hasExpired())
            drop(connection);
    std::erase_if(connections, [](const Connection& c) { return !c.socket; });
}

void GuardedTcpServer::drain() {
    bool stillPaused = false;
    for (Connection& connection : connections) {
        QTcpSocket* socket = connection.socket;
        if (!socket || !connection.paused)
            continue;
        if (socket->state() != QAbstractSocket::ConnectedState ||
            connection.deadline.hasExpired()) {
            drop(connection);
            continue;
        }
        if (socket->bytesToWrite() > limits.maxUnsentBytes / 2) {
            stillPaused = true;
            continue;
        }
        connection.paused = false;
        socket->blockSignals(false);
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(socket, &QTcpSocket::readyRead, Qt::QueuedConnection);
    }
    std::erase_if(connections, [](const Connection& c) { return !c.socket; });
    if (!stillPaused)
        drainer.stop();
}

} // namespace room
