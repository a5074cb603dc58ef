#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <vector>

class QTcpSocket;

// A hostile but fair client of the room's web server, run on the caller's thread: it keeps its
// own memory small (it never reads more than a little, and writes only as the server takes), so
// that the memory of a process running both is the server's.
class WebAttack : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        // Requests for the largest font, pipelined and never read.
        PipelinedUnread,
        // A page's WebSocket sending pings as fast as the server takes them, never reading the
        // pongs.
        PingFlood,
        // Connections that send half a request and stop, opened again as the server closes
        // them.
        HalfOpen,
    };
    Q_ENUM(Kind)

    WebAttack(Kind kind, quint16 port, int connections,
              const QHostAddress& from = QHostAddress(QHostAddress::LocalHost));
    ~WebAttack() override;

    static QString name(Kind kind);

    void start();
    // Connections the server closed so far, as far as the client saw: one that reads nothing
    // may not see it.
    int closedByServer() const { return closed; }
    // Connections open now.
    int open() const;

private:
    void connectOne(QTcpSocket* socket);
    void connected(QTcpSocket* socket);
    void handshaken(QTcpSocket* socket);
    void push(QTcpSocket* socket);

    Kind kind;
    quint16 port;
    QHostAddress from;
    std::vector<QTcpSocket*> sockets;
    QSet<QTcpSocket*> flooding; // past the WebSocket handshake
    int closed = 0;
    bool stopping = false;
};
