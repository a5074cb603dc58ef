/*
 * Serves the waiting room to browsers. A plain GET gets one of three things: the page with the
 * current state written in, one asset from a fixed table of resources, or one named voice clip. A
 * GET with an upgrade on the events path is left to become a WebSocket. Accepted WebSockets are
 * kept in pages: each gets the full state at once and again whenever the waiting room signals a
 * change or an announcement, plus a clock message every clockPeriodMs. GuardedTcpServer gates
 * connections: handleRequest asks it before answering and reports back afterwards, and acceptPages
 * tells it which sockets were upgraded. Nothing listens and no clock runs until start succeeds.
 */
#include "room/web/RoomWebServer.h"

#include "announce/Announce.h"
#include "room/RoomVoice.h"
#include "room/WaitingRoom.h"
#include "room/web/GuardedTcpServer.h"

#include <QDateTime>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QWebSocket>
#include <algorithm>
#include <utility>

namespace room {

namespace {

using Status = QHttpServerResponder::StatusCode;

const QString eventsPath = QStringLiteral("/events");
const QString clipsPrefix = QStringLiteral("/clips/");
const QString clipSuffix = QStringLiteral(".wav");

struct Asset {
    const char* path;
    const char* resource;
    const char* type;
};

// Everything the page may ask for besides the clips: a fixed list, nothing found by its name.
const Asset assets[] = {
    {"/salle.js", ":/web/salle.js", "text/javascript; charset=utf-8"},
    {"/salle.css", ":/web/salle.css", "text/css; charset=utf-8"},
    {"/fonts/tahoma.ttf", ":/web/fonts/tahoma.ttf", "font/ttf"},
    {"/fonts/carlito-bold.ttf", ":/web/fonts/carlito-bold.ttf", "font/ttf"},
    {"/fonts/arabic.ttf", ":/web/fonts/arabic.ttf", "font/ttf"},
    {"/emblem.png", ":/images/emblem50x56.png", "image/png"},
};

// Reads a Qt resource whole; one that cannot be opened yields an empty body.
QByteArray resource(const char* name) {
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

RoomWebServer::RoomWebServer(WaitingRoom& waitingRoom, const RoomVoice& roomVoice,
                             const Options& chosen, QObject* parent)
    : QAbstractHttpServer(parent), room(waitingRoom), voice(roomVoice), options(chosen),
      listener(new GuardedTcpServer(
          {chosen.maxPages, chosen.perAddress, chosen.idleMs, chosen.requestMs, maxUnsentBytes},
          this)) {
    // This set of embedded clip names is the only list the /clips/ requests are checked against;
    // any other name is answered 404.
    for (const QString& name : announce::embeddedClipNames())
        clipNames.insert(name);
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &RoomWebServer::acceptPages);
    connect(&room, &WaitingRoom::announcing, this, &RoomWebServer::announcing);
    connect(&room, &WaitingRoom::recentChanged, this, [this] { sendToPages(state()); });
    connect(&room, &WaitingRoom::waiting, this, [this] { sendToPages(state()); });
    // The interval is set here, but the timer starts only in start, after listening succeeds.
    clock.setInterval(options.clockPeriodMs);
    connect(&clock, &QTimer::timeout, this, [this] { sendToPages(clockMessage(now())); });
}

RoomWebServer::~RoomWebServer() {
    // A page deleted while linked reports its disconnection, which would drop it from the list
    // being walked.
    for (QWebSocket* page : std::exchange(pages, {}))
        delete page;
}

quint16 RoomWebServer::start(QString* error) {
    // On failure the listener is not bound and the clock stays stopped; the reason names the
    // address, the port and the socket's error.
    if (!listener->listen(options.address, options.port)) {
        if (error)
            *error = QStringLiteral("Écran web : impossible d'écouter sur %1, port %2 : %3")
                         .arg(options.address.toString())
                         .arg(options.port)
                         .arg(listener->errorString());
        return 0;
    }
    // Binding only after listen succeeds hands the already listening guarded server to
    // QAbstractHttpServer, which routes its requests to handleRequest.
    bind(listener);
    clock.start();
    return listener->serverPort();
}

void RoomWebServer::setNotice(const QString& text) {
    // An unchanged notice sends nothing, so repeated reports of the same condition do not resend
    // the state to every page.
    if (text == notice)
        return;
    notice = text;
    sendToPages(state());
}

int RoomWebServer::requestConnections() const {
    return listener->requestConnections();
}

QByteArray RoomWebServer::state(const std::optional<PageAnnouncement>& announcement) const {
    return stateMessage(RoomView{room.current(), room.recent(), notice, options.voice,
                                 options.recentRows, options.labName},
                        now(), announcement);
}

void RoomWebServer::announcing(const RoomCall& call) {
    std::optional<PageAnnouncement> announcement;
    // The sequence rises only for spoken announcements and starts at 1. With voice off, the state
    // is still sent so that pages show the call, only without clips.
    if (options.voice)
        announcement = PageAnnouncement{++announcements, voice.clipNames(call), voice.leadInMs()};
    sendToPages(state(announcement));
}

bool RoomWebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Returning true even when the guard refuses marks the request as handled, so nothing else
    // answers it; a refused socket gets no reply here.
    if (!listener->mayAnswer(socket))
        return true;
    answer(request, socket);
    // answered is reported after every path through answer, including the WebSocket case, where
    // answer wrote nothing.
    listener->answered(socket);
    return true;
}

void RoomWebServer::answer(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    // Any method other than GET gets 405 with an Allow header before the URL is looked at.
    if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write(QByteArrayLiteral("Méthode non permise\n"),
                        {{"Content-Type", "text/plain; charset=utf-8"}, {"Allow", "GET"}},
                        Status::MethodNotAllowed);
        return;
    }
    // The encoded length is measured, so percent escapes count three bytes each: 700 escaped
    // characters make 2100 bytes and get 414.
    if (request.url().toEncoded().size() > maxUrlBytes) {
        responder.write(Status::UriTooLong);
        return;
    }
    // The path is fully decoded, so "/clips/%61.wav" is compared as "/clips/a.wav"; every check
    // below sees this form.
    const QString path = request.url().path(QUrl::FullyDecoded);
    // Taken here without an answer, a WebSocket's opening request goes on to the server's
    // WebSocket side, which answers it.
    if (path == eventsPath &&
        request.value(QByteArrayLiteral("upgrade")).compare("websocket", Qt::CaseInsensitive) == 0)
        return;
    if (path == QLatin1String("/")) {
        // The template is read once, on the first request for /, and kept from then on. The state
        // is written in fresh each time, and no-store keeps browsers from reusing an old copy.
        static const QByteArray page = resource(":/web/index.html");
        responder.write(pageWithState(page, state()),
                        {{"Content-Type", "text/html; charset=utf-8"},
                         {"Cache-Control", "no-store"},
                         {"Content-Security-Policy", "default-src 'self'"},
                         {"X-Content-Type-Options", "nosniff"}});
        return;
    }
    // Only exact matches against the table are served; no part of the path ever becomes a file
    // name.
    for (const Asset& asset : assets)
        if (path == QLatin1String(asset.path)) {
            responder.write(resource(asset.resource), {{"Content-Type", asset.type},
                                                       {"Cache-Control", "no-cache"},
                                                       {"X-Content-Type-Options", "nosniff"}});
            return;
        }
    if (path.startsWith(clipsPrefix) && path.endsWith(clipSuffix)) {
        // Example: "/clips/bonjour.wav" has 18 characters, a 7-character prefix and a 4-character
        // suffix, so mid(7, 7) gives "bonjour".
        const QString name =
            path.mid(clipsPrefix.size(), path.size() - clipsPrefix.size() - clipSuffix.size());
        if (clipNames.contains(name)) {
            const QByteArrayView clip = voice.clip(name);
            // fromRawData does not copy, so the response is written straight from the bytes of the
            // view that voice returned.
            responder.write(QByteArray::fromRawData(clip.data(), clip.size()),
                            {{"Content-Type", "audio/wav"},
                             {"Cache-Control", "no-cache"},
                             {"X-Content-Type-Options", "nosniff"}});
            return;
        }
    }
    // Reached by any unknown path and by a clip name outside the set.
    responder.write(QByteArrayLiteral("Introuvable\n"),
                    {{"Content-Type", "text/plain; charset=utf-8"}}, Status::NotFound);
}

void RoomWebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(Status::NotFound);
}

void RoomWebServer::acceptPages() {
    while (hasPendingWebSocketConnections()) {
        QWebSocket* page = nextPendingWebSocketConnection().release();
        // Every upgraded socket is reported to the guard before the checks below, rejected ones
        // included.
        listener->markUpgraded(page->peerAddress(), page->peerPort());
        // pageCount counts only accepted pages: with maxPages 50, the 51st socket is closed with a
        // policy-violation code. A wrong path gets the same close and the same reason.
        if (page->requestUrl().path() != eventsPath || pageCount() >= options.maxPages) {
            page->close(QWebSocketProtocol::CloseCodePolicyViolated,
                        QStringLiteral("Trop d'écrans connectés"));
            page->deleteLater();
            continue;
        }
        // A page says nothing; what it might send is kept small.
        page->setMaxAllowedIncomingFrameSize(1024);
        page->setMaxAllowedIncomingMessageSize(1024);
        // Apart from the drops in sendToPages, this handler is the only way out of pages.
        connect(page, &QWebSocket::disconnected, this, [this, page] { dropPage(page); });
        pages.push_back(page);
        // A new page gets the full state at once instead of waiting for the next change; an
        // announcement already under way is not sent to it.
        page->sendTextMessage(QString::fromUtf8(state()));
    }
}

void RoomWebServer::dropPage(QWebSocket* page) {
    // A page that is no longer in the list returns early, because dropPage can be reached again
    // for a page it has already removed.
    const auto found = std::find(pages.begin(), pages.end(), page);
    if (found == pages.end())
        return;
    pages.erase(found);
    page->abort();
    page->deleteLater();
}

void RoomWebServer::sendToPages(const QByteArray& message) {
    const QString text = QString::fromUtf8(message);
    // The loop walks a copy, since dropPage erases from pages while the loop runs.
    for (QWebSocket* page : std::vector<QWebSocket*>(pages)) {
        // A page whose socket already holds more than 256 KiB of unsent data is dropped instead of
        // being given more, so a stalled browser's backlog stops growing.
        if (page->bytesToWrite() > maxUnsentBytes) {
            dropPage(page);
            continue;
        }
        page->sendTextMessage(text);
    }
}

} // namespace room
