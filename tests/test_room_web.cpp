#include "StationTestMain.h"
#include "WebAttack.h"
#include "announce/Announce.h"
#include "platform/services/WavePlayer.h"
#include "room/AnnouncementQueue.h"
#include "room/CallFollower.h"
#include "room/RoomVoice.h"
#include "room/WaitingRoom.h"
#include "room/web/RoomWebServer.h"
#include "store/Connection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTcpSocket>
#include <QWebSocket>
#include <memory>

using room::RoomCall;

namespace {

// Takes the clips as the sound device would, a little slowly, and keeps their names.
class ClipRecorder : public WavePlayer {
public:
    void play(const QString& clipName, QByteArrayView) override {
        QThread::msleep(5);
        const QMutexLocker lock(&mutex);
        names << clipName;
    }
    QStringList played() {
        const QMutexLocker lock(&mutex);
        return names;
    }

private:
    QMutex mutex;
    QStringList names;
};

RoomCall call(qint64 id, const QString& ticket, const QString& desk = QStringLiteral("Accueil 2")) {
    RoomCall c;
    c.id = id;
    c.ticket = ticket;
    c.analysis = QStringLiteral("HÉMATO");
    c.desk = desk;
    c.visitCode = QStringLiteral("V-DUPONT-1234");
    c.moment = QDateTime(QDate(2026, 3, 2), QTime(9, 15));
    return c;
}

struct Reply {
    int status = 0;
    QByteArray headers;
    QByteArray body;
};

// One request over a raw socket, the way a browser or an attacker writes it; the connection is
// closed by the client's request. The server runs on this thread: the wait turns its events.
Reply rawRequest(quint16 port, const QByteArray& method, const QByteArray& target) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(method + ' ' + target +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray all;
    Reply reply;
    // Headers, then the body's announced length.
    (void)QTest::qWaitFor(
        [&] {
            all += socket.readAll();
            const qsizetype end = all.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            const QByteArray head = all.left(end);
            const qsizetype at = head.toLower().indexOf("content-length:");
            const qsizetype length =
                at < 0
                    ? 0
                    : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            if (all.size() < end + 4 + length)
                return false;
            reply.status = head.mid(9, 3).toInt();
            reply.headers = head;
            reply.body = all.mid(end + 4, length);
            return true;
        },
        5000);
    return reply;
}

// The room's memory bound under attack. Under AddressSanitizer the process also holds the
// sanitizer's shadow memory and its quarantine of freed blocks, which an attack's churn fills
// (up to 354 MB seen): there the bound only catches growth without limit (the pipelined attack
// reached 962 MB without one), and the plain build holds the room to 150 MB.
#if defined(__SANITIZE_ADDRESS__)
constexpr double memoryBoundMb = 700;
#else
constexpr double memoryBoundMb = 150;
#endif

// The high-water mark of this process's resident memory since the last reset, in MB.
double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QJsonObject json(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A page's link: the messages it got.
struct Page {
    QWebSocket socket;
    QList<QJsonObject> messages;

    explicit Page(quint16 port) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { messages << json(text); });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/events").arg(port)));
    }
    QList<QJsonObject> announcements() const {
        QList<QJsonObject> list;
        for (const QJsonObject& message : messages)
            if (message.contains(QStringLiteral("announcement")))
                list << message;
        return list;
    }
};

} // namespace

// The room served over HTTP: what it answers to anything a client may send, its bounds, and the
// room's voice going on whatever the clients do. No database: the calls are given to the room as
// its follower hands them over.
class TestRoomWeb : public QObject {
    Q_OBJECT

    struct Room {
        store::Connection connection;
        ClipRecorder player;
        room::RoomVoice voice{player, StationSettings(), true};
        room::AnnouncementQueue queue{[this](const RoomCall& c) { voice.speak(c); }};
        room::CallFollower follower{connection};
        room::WaitingRoom waiting{follower, queue, 6};
        room::RoomWebServer server;
        quint16 port = 0;
        QStringList spoken;

        explicit Room(const room::RoomWebServer::Options& options)
            : server(waiting, voice, options) {
            port = server.start();
            QObject::connect(&queue, &room::AnnouncementQueue::finished,
                             [this](const RoomCall& c) { spoken << c.ticket; });
        }
        void read(const std::vector<RoomCall>& calls) { emit follower.callsRead(calls, calls); }
    };

    static room::RoomWebServer::Options options(int maxPages = 50, bool voice = false) {
        room::RoomWebServer::Options chosen;
        chosen.maxPages = maxPages;
        chosen.voice = voice;
        chosen.idleMs = 1000;
        chosen.requestMs = 500;
        return chosen;
    }

private slots:
    void answers_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("page") << QByteArray("GET") << QByteArray("/") << 200;
        QTest::newRow("page with a query") << QByteArray("GET") << QByteArray("/?tv=1") << 200;
        QTest::newRow("script") << QByteArray("GET") << QByteArray("/salle.js") << 200;
        QTest::newRow("font") << QByteArray("GET") << QByteArray("/fonts/arabic.ttf") << 200;
        QTest::newRow("emblem") << QByteArray("GET") << QByteArray("/emblem.png") << 200;
        QTest::newRow("clip") << QByteArray("GET") << QByteArray("/clips/TADKIRA.wav") << 200;
        QTest::newRow("post") << QByteArray("POST") << QByteArray("/") << 405;
        QTest::newRow("put") << QByteArray("PUT") << QByteArray("/salle.js") << 405;
        QTest::newRow("delete") << QByteArray("DELETE") << QByteArray("/clips/FA1.wav") << 405;
        QTest::newRow("head") << QByteArray("HEAD") << QByteArray("/") << 405;
        QTest::newRow("unknown") << QByteArray("GET") << QByteArray("/admin") << 404;
        QTest::newRow("resource name") << QByteArray("GET") << QByteArray("/index.html") << 404;
        QTest::newRow("no such clip") << QByteArray("GET") << QByteArray("/clips/NOPE.wav") << 404;
        QTest::newRow("clip without .wav") << QByteArray("GET") << QByteArray("/clips/FA1") << 404;
        QTest::newRow("dot-dot") << QByteArray("GET") << QByteArray("/../../etc/passwd") << 404;
        QTest::newRow("encoded dot-dot")
            << QByteArray("GET") << QByteArray("/%2e%2e/%2e%2e/etc/passwd") << 404;
        QTest::newRow("dot-dot in a clip")
            << QByteArray("GET") << QByteArray("/clips/..%2f..%2f..%2fetc%2fpasswd.wav") << 404;
        QTest::newRow("dot-dot to an asset")
            << QByteArray("GET") << QByteArray("/fonts/../../etc/passwd") << 404;
        QTest::newRow("resource path") << QByteArray("GET") << QByteArray("/:/web/salle.js") << 404;
        QTest::newRow("absolute file") << QByteArray("GET") << QByteArray("//etc/passwd") << 404;
        QTest::newRow("events without upgrade")
            << QByteArray("GET") << QByteArray("/events") << 404;
        QTest::newRow("long url") << QByteArray("GET") << "/" + QByteArray(8000, 'a') << 414;
    }
    void answers() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        Room room(options());
        QVERIFY(room.port != 0);
        const Reply reply = rawRequest(room.port, method, target);
        QCOMPARE(reply.status, status);
        QVERIFY(!reply.body.contains("root:"));
        if (status == 405)
            QVERIFY(reply.headers.contains("Allow: GET"));
    }

    // The page holds the room's state as the room shows it, and nothing of the patient: no visit
    // code; a desk's name cannot end the page's script early.
    void pageHoldsTheScreenOnly() {
        Room room(options());
        room.read({call(1, QStringLiteral("41")),
                   call(2, QStringLiteral("42"), QStringLiteral("A</script><b>x"))});
        QTRY_COMPARE(room.spoken.size(), 2);
        const Reply reply = rawRequest(room.port, "GET", "/");
        QCOMPARE(reply.status, 200);
        const QByteArray marker = "<script id=\"state\" type=\"application/json\">";
        const QByteArray state = reply.body.mid(reply.body.indexOf(marker) + marker.size());
        const QJsonObject shown =
            QJsonDocument::fromJson(state.left(state.indexOf("</script>"))).object();
        QCOMPARE(shown[QStringLiteral("current")][QStringLiteral("ticket")].toString(),
                 QStringLiteral("42"));
        QCOMPARE(shown[QStringLiteral("current")][QStringLiteral("desk")].toString(),
                 QStringLiteral("A</script><b>x"));
        // As on the room's screen: no time.
        QVERIFY(!shown[QStringLiteral("recent")][0].toObject().contains(QStringLiteral("time")));
        QVERIFY(!reply.body.contains("<b>x"));
        QVERIFY(!reply.body.contains("DUPONT"));
    }

    // Each announcement reaches the pages with the very clips the room plays, in the room's
    // order; the clips served are the room's.
    void pagesGetTheRoomsClips() {
        Room room(options(50, true));
        Page page(room.port);
        QTRY_COMPARE(page.messages.size(), 1);
        room.read({call(1, QStringLiteral("305")), call(2, QStringLiteral("1005")),
                   call(3, QStringLiteral("7"), QStringLiteral("Prélèvement"))});
        QTRY_COMPARE(room.spoken.size(), 3);
        QTRY_COMPARE(page.announcements().size(), 3);
        QStringList pageClips;
        QStringList tickets;
        for (const QJsonObject& message : page.announcements()) {
            tickets << message[QStringLiteral("current")][QStringLiteral("ticket")].toString();
            for (const QJsonValue& clip :
                 message[QStringLiteral("announcement")][QStringLiteral("clips")].toArray())
                pageClips << clip.toString();
        }
        QCOMPARE(tickets,
                 (QStringList{QStringLiteral("305"), QStringLiteral("1005"), QStringLiteral("7")}));
        QCOMPARE(pageClips, room.player.played());
        const Reply clip = rawRequest(room.port, "GET", "/clips/FA300.wav");
        QCOMPARE(clip.body, announce::voiceClip(QStringLiteral("FA300")).toByteArray());
    }

    // No more pages nor plain connections than allowed; a page that leaves makes room.
    void connectionsAreBounded() {
        Room room(options(2));
        auto first = std::make_unique<Page>(room.port);
        Page second(room.port);
        QTRY_COMPARE(room.server.pageCount(), 2);
        Page third(room.port);
        QTRY_COMPARE(third.socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(third.messages.size(), 0);
        first.reset();
        QTRY_COMPARE(room.server.pageCount(), 1);
        Page fourth(room.port);
        QTRY_COMPARE(fourth.messages.size(), 1);

        // Full, the oldest connection that asked nothing makes room for the newest.
        QTcpSocket idle[3];
        for (QTcpSocket& socket : idle) {
            socket.connectToHost(QHostAddress::LocalHost, room.port);
            QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
            QTRY_COMPARE(room.server.requestConnections(), std::min(int(&socket - idle) + 1, 2));
        }
        QTRY_COMPARE(idle[0].state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(idle[1].state(), QAbstractSocket::ConnectedState);
        QCOMPARE(idle[2].state(), QAbstractSocket::ConnectedState);
    }

    // One address holds no more than its share of the connections, pages included.
    void connectionsPerAddressAreBounded() {
        room::RoomWebServer::Options chosen = options();
        chosen.perAddress = 3;
        Room room(chosen);
        Page first(room.port);
        QTRY_COMPARE(room.server.pageCount(), 1);
        QTcpSocket plain[3];
        for (QTcpSocket& socket : plain)
            socket.connectToHost(QHostAddress::LocalHost, room.port);
        QTRY_COMPARE(plain[2].state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(plain[0].state(), QAbstractSocket::ConnectedState);
        QCOMPARE(plain[1].state(), QAbstractSocket::ConnectedState);
        QTcpSocket other;
        QVERIFY(other.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
        other.connectToHost(QHostAddress::LocalHost, room.port);
        QTRY_COMPARE(other.state(), QAbstractSocket::ConnectedState);
        QTest::qWait(100);
        QCOMPARE(other.state(), QAbstractSocket::ConnectedState);
    }

    // Whatever one client sends, the room keeps a small memory, answers another client's
    // requests, and its pages get the calls; the attacking connections are closed (or, reopened
    // without end, held to their address's share).
    void attacksAreBounded_data() {
        QTest::addColumn<WebAttack::Kind>("kind");
        QTest::addColumn<int>("connections");
        QTest::addColumn<QString>("from");
        QTest::newRow("pipelined requests never read")
            << WebAttack::Kind::PipelinedUnread << 2 << QStringLiteral("127.0.0.1");
        QTest::newRow("ping flood")
            << WebAttack::Kind::PingFlood << 2 << QStringLiteral("127.0.0.1");
        QTest::newRow("50 half-open connections from one address")
            << WebAttack::Kind::HalfOpen << 50 << QStringLiteral("127.0.0.2");
    }
    void attacksAreBounded() {
        QFETCH(WebAttack::Kind, kind);
        QFETCH(int, connections);
        QFETCH(QString, from);
        // No clock tick comes to drop a page that does not read: the bounds alone must.
        room::RoomWebServer::Options chosen = options(50);
        chosen.clockPeriodMs = 60000;
        Room room(chosen);
        Page page(room.port);
        QTRY_COMPARE(page.messages.size(), 1);
        resetPeakMemory();
        WebAttack attack(kind, room.port, connections, QHostAddress(from));
        attack.start();
        for (int i = 0; i < 8; ++i) {
            QTest::qWait(250);
            QCOMPARE(rawRequest(room.port, "GET", "/").status, 200);
            room.read({call(i + 1, QString::number(100 + i))});
            QTRY_COMPARE(page.messages.last()[QStringLiteral("current")][QStringLiteral("ticket")]
                             .toString(),
                         QString::number(100 + i));
        }
        // The attacker, reading nothing, may not see its connections closed: the room says.
        switch (kind) {
        case WebAttack::Kind::PipelinedUnread:
            QTRY_COMPARE_WITH_TIMEOUT(room.server.requestConnections(), 0, 5000);
            break;
        case WebAttack::Kind::PingFlood:
            QTRY_COMPARE_WITH_TIMEOUT(room.server.pageCount(), 1, 5000);
            break;
        case WebAttack::Kind::HalfOpen:
            // The attacker opens again what is swept, and the system accepts a connection before
            // the room can refuse it: what the room holds is what counts.
            QVERIFY(room.server.requestConnections() <= room::RoomWebServer::Options().perAddress);
            QVERIFY(attack.closedByServer() >= connections);
            break;
        }
        const double peak = peakMegabytes();
        QVERIFY2(peak < memoryBoundMb, qPrintable(QStringLiteral("%1 MB").arg(peak)));
        QCOMPARE(page.socket.state(), QAbstractSocket::ConnectedState);
    }

    // The room ends (its program quits) while pages are still linked: every page is closed, and
    // the server touches none after freeing it.
    void endsWithPagesLinked() {
        std::vector<std::unique_ptr<Page>> pages;
        {
            Room room(options());
            for (int i = 0; i < 3; ++i)
                pages.push_back(std::make_unique<Page>(room.port));
            QTRY_COMPARE(room.server.pageCount(), 3);
        }
        for (const auto& page : pages)
            QTRY_COMPARE(page->socket.state(), QAbstractSocket::UnconnectedState);
    }

    // Clients that send half a request, an endless one or nothing at all hold no one up: the
    // room speaks its calls, a page gets them, a request is answered, and the stalled
    // connections are closed after the idle time.
    void misbehavingClientsHoldNothingUp() {
        Room room(options(8, true));
        QTcpSocket halfRequest;
        QTcpSocket endless;
        QTcpSocket silent;
        QTcpSocket garbage;
        for (QTcpSocket* socket : {&halfRequest, &endless, &silent, &garbage})
            socket->connectToHost(QHostAddress::LocalHost, room.port);
        for (QTcpSocket* socket : {&halfRequest, &endless, &silent, &garbage})
            QTRY_COMPARE(socket->state(), QAbstractSocket::ConnectedState);
        halfRequest.write("GET / HTTP/1.1\r\nHost: 127.0.");
        endless.write("GET /" + QByteArray(1024 * 1024, 'a'));
        garbage.write(QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) +
                      QByteArray(500, '\xff') + "\r\n\r\n");
        Page page(room.port);
        QTRY_COMPARE(page.messages.size(), 1);
        room.read({call(1, QStringLiteral("11")), call(2, QStringLiteral("12"))});
        QTRY_COMPARE(room.spoken, (QStringList{QStringLiteral("11"), QStringLiteral("12")}));
        QTRY_COMPARE(page.announcements().size(), 2);
        QCOMPARE(rawRequest(room.port, "GET", "/salle.css").status, 200);
        for (QTcpSocket* socket : {&halfRequest, &endless, &silent, &garbage})
            QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 5000);
        QCOMPARE(page.socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(room.server.requestConnections(), 0);
    }
};

STATION_TEST_MAIN(TestRoomWeb)
#include "test_room_web.moc"
