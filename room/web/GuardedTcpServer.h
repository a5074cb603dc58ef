#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <vector>

class QTcpSocket;

namespace room {

// The listening side of the room's web server, bounded so that no client, however it behaves,
// holds more than a little of the room's memory or every one of its slots:
// - at most `maxRequestConnections` plain HTTP connections at once, and `perAddress` connections
//   (WebSockets included) from one address; when every slot is taken, the oldest connection that
//   never completed a request makes room for the newcomer;
// - a request begun must end within `requestMs`; a connection with nothing asked is closed after
//   `idleMs`;
// - a connection whose answers are not taken (more than `maxUnsentBytes` unsent) is read no
//   further until they drain, and closed when they do not within `idleMs`;
// - each reads at most a small buffer ahead.
// A connection that became a page's WebSocket leaves the request bounds but keeps the unsent
// one (a flood of pings from a page that never reads its pongs).
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr qint64 readBufferBytes = 64 * 1024;

    struct Limits {
        int maxRequestConnections = 50;
        int perAddress = 8;
        int idleMs = 10000;
        int requestMs = 3000;
        qint64 maxUnsentBytes = 256 * 1024;
    };

    explicit GuardedTcpServer(const Limits& limits, QObject* parent = nullptr);

    // The connection from that address and port is now a WebSocket.
    void markUpgraded(const QHostAddress& peer, quint16 peerPort);
    // False when the connection already holds too much unsent: it is closed instead of answered.
    bool mayAnswer(QTcpSocket* socket);
    // A request was answered on that connection.
    void answered(QTcpSocket* socket);
    int requestConnections() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QDeadlineTimer deadline;
        bool upgraded = false;
        bool answeredOnce = false;
        bool requestBegun = false;
        bool paused = false;
    };

    Connection* find(const QTcpSocket* socket);
    void reading(QTcpSocket* socket);
    void drop(Connection& connection);
    bool makeRoom();
    void sweep();
    void drain();

    Limits limits;
    std::vector<Connection> connections;
    QTimer sweeper;
    QTimer drainer;
};

} // namespace room
