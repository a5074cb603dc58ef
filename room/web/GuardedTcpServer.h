#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <vector>

class QTcpSocket;

namespace room {

// The listening side of the room's web server, bounded: at most `maxRequestConnections` plain
// HTTP connections at once (more are closed as they come), each closed when it completes no
// request for `idleMs` (a slow or silent client, a request too large to finish), and each
// reading at most a small buffer ahead. A connection that became a page's WebSocket leaves these
// bounds: the web server keeps its pages' own.
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr qint64 readBufferBytes = 64 * 1024;

    GuardedTcpServer(int maxRequestConnections, int idleMs, QObject* parent = nullptr);

    // The connection from that address and port is now a WebSocket.
    void markUpgraded(const QHostAddress& peer, quint16 peerPort);
    // A request was answered on that connection: it may wait idleMs for the next one.
    void answered(const QTcpSocket* socket);
    int requestConnections() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QDeadlineTimer deadline;
        bool upgraded = false;
    };

    void sweep();

    int maxRequestConnections;
    int idleMs;
    std::vector<Connection> connections;
    QTimer sweeper;
};

} // namespace room
