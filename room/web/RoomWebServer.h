#pragma once

#include "room/web/RoomPage.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QSet>
#include <QTimer>
#include <vector>

class QWebSocket;

namespace room {

class GuardedTcpServer;
class RoomVoice;
class WaitingRoom;

// The waiting room served to browsers over HTTP: the page, its script, style, fonts and picture,
// and the voice clips, all from the program's resources and nothing else; and, on the WebSocket
// /events, the room's state at once and again at each change, each announcement's clips when it
// starts, and the room's clock. Whatever a browser does, the room's own screen and voice go on:
// requests are answered from memory on the room's thread, and connections are bounded.
class RoomWebServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct Options {
        QHostAddress address = QHostAddress(QHostAddress::LocalHost);
        quint16 port = 0;     // 0: any free port
        int maxPages = 50;    // pages connected at once; as many plain HTTP connections
        int perAddress = 8;   // connections from one address, pages included
        bool voice = false;   // the pages speak the announcements
        int recentRows = 6;   // as the room's screen
        QString labName;      // as the room's screen, while it waits
        int idleMs = 10000;   // a connection that asks nothing in this time is closed
        int requestMs = 3000; // a request begun and not ended in this time: closed
        int clockPeriodMs = 5000;
    };
    static constexpr int maxUrlBytes = 2048;
    // A page or a connection whose link takes in no more than this is dropped rather than kept
    // in memory.
    static constexpr qint64 maxUnsentBytes = 256 * 1024;

    RoomWebServer(WaitingRoom& room, const RoomVoice& voice, const Options& options,
                  QObject* parent = nullptr);
    ~RoomWebServer() override;

    // Listens; the port, or 0 with the French reason in `error`.
    quint16 start(QString* error = nullptr);
    // The room's notice (offline, no calls table), shown by the pages too.
    void setNotice(const QString& notice);
    int pageCount() const { return int(pages.size()); }
    int requestConnections() const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void answer(const QHttpServerRequest& request, QTcpSocket* socket);
    void acceptPages();
    void dropPage(QWebSocket* page);
    void sendToPages(const QByteArray& message);
    void announcing(const RoomCall& call);
    QByteArray state(const std::optional<PageAnnouncement>& announcement = std::nullopt) const;

    WaitingRoom& room;
    const RoomVoice& voice;
    Options options;
    GuardedTcpServer* listener;
    QSet<QString> clipNames;
    QString notice;
    std::vector<QWebSocket*> pages;
    QTimer clock;
    qint64 announcements = 0;
};

} // namespace room
