#include "HeadlessBrowser.h"
#include "StationTestMain.h"
#include "TestDatabase.h"
#include "platform/services/WavePlayer.h"
#include "room/AnnouncementQueue.h"
#include "room/CallFollower.h"
#include "room/RoomVoice.h"
#include "room/WaitingRoom.h"
#include "room/web/RoomWebServer.h"
#include "store/Connection.h"

#include <QJsonArray>
#include <QProcess>
#include <memory>

using room::RoomCall;

namespace {

// Takes the clips at once: the room's voice is not what these tests look at.
class SilentPlayer : public WavePlayer {
public:
    void play(const QString&, QByteArrayView) override {}
};

QString text(const QJsonValue& value) {
    return value.toString();
}

} // namespace

// The room in a real browser: the page follows the calls table through the room, survives a
// reload and the room going away, and fetches the announcement's clips in order. Needs Debian's
// chromium (skipped without it) and the loopback Firebird server.
class TestRoomBrowser : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    store::Connection connection;
    SilentPlayer player;
    std::unique_ptr<room::RoomVoice> voice;
    std::unique_ptr<room::AnnouncementQueue> queue;
    std::unique_ptr<room::CallFollower> follower;
    std::unique_ptr<room::WaitingRoom> waiting;
    std::unique_ptr<room::RoomWebServer> server;
    std::unique_ptr<HeadlessBrowser> browser;
    quint16 port = 0;
    QStringList announced;

    void startServer() {
        room::RoomWebServer::Options options;
        options.port = port;
        options.voice = true;
        server = std::make_unique<room::RoomWebServer>(*waiting, *voice, options);
        port = server->start();
    }

    void writeCall(const QString& desk, const QString& ticket) {
        store::Connection writer;
        db->connect(writer);
        writer.executeImmediate(
            QStringLiteral("insert into TIRVO_APPELS (POSTE, COD_RECH, NUM_PAS, "
                           "TYPE_PARA, NATURE) values ('%1', 'V%2', '%2', "
                           "'HÉMATO', 'APPEL')")
                .arg(desk, ticket));
    }

    QString shown(const char* id) {
        return text(browser->evaluate(
            QStringLiteral("document.getElementById('%1').textContent").arg(QLatin1String(id))));
    }
    bool noticeShown() {
        return !browser->evaluate(QStringLiteral("document.getElementById('notice').hidden"))
                    .toBool();
    }

private slots:
    void initTestCase() {
        if (HeadlessBrowser::executable().isEmpty())
            QSKIP("chromium is not installed (scripts/install-deps.sh installs it)");
        db = std::make_unique<TestDatabase>(QStringList{}, true);
        QProcess tool;
        tool.start(QStringLiteral(CALLLIST_EXE), {QStringLiteral("create-calls"), db->location()});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        connection.setDatabase(db->location());
        connection.setAutoCommit(true);
        voice = std::make_unique<room::RoomVoice>(player, StationSettings(), true);
        queue = std::make_unique<room::AnnouncementQueue>(
            [this](const RoomCall& call) { voice->speak(call); });
        follower = std::make_unique<room::CallFollower>(connection);
        waiting = std::make_unique<room::WaitingRoom>(*follower, *queue, 6);
        connect(waiting.get(), &room::WaitingRoom::announcing,
                [this](const RoomCall& call) { announced << call.ticket; });
        follower->start();
        startServer();
        QVERIFY(port != 0);
        browser = std::make_unique<HeadlessBrowser>();
        QVERIFY2(browser->start({QStringLiteral("--autoplay-policy=no-user-gesture-required"),
                                 QStringLiteral("--window-size=1920,1080")}),
                 qPrintable(browser->error()));
        browser->command(QStringLiteral("Network.enable"));
        QVERIFY(browser->open(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    }

    void cleanupTestCase() {
        browser.reset();
        server.reset();
    }

    // The clips the page asks the room for are the announcement's, in its order, each once.
    void clipRequestsFollowTheAnnouncement() {
        QTRY_VERIFY(browser
                        ->evaluate(QStringLiteral("typeof voice === 'object' && "
                                                  "voice.context.state === 'running'"))
                        .toBool());
        browser->clearEvents();
        writeCall(QStringLiteral("Accueil 2"), QStringLiteral("305"));
        RoomCall call;
        call.ticket = QStringLiteral("305");
        call.desk = QStringLiteral("Accueil 2");
        QStringList expected;
        for (const QString& clip : voice->clipNames(call))
            if (!expected.contains(clip))
                expected << clip;
        QVERIFY(expected.size() > 3);
        QStringList requested;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                requested.clear();
                for (const QJsonObject& event :
                     browser->events(QStringLiteral("Network.requestWillBeSent"))) {
                    const QString url =
                        text(event[QStringLiteral("params")][QStringLiteral("request")]
                                  [QStringLiteral("url")]);
                    if (url.contains(QLatin1String("/clips/")))
                        requested
                            << url.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
                }
                return requested.size() >= expected.size();
            }(),
            10000);
        QCOMPARE(requested, expected);
    }

    // Three calls written to the calls table are shown in their order, with their desks.
    void showsTheCallsInOrder() {
        browser->evaluate(QStringLiteral(
            "window.seen = []; new MutationObserver(() => "
            "seen.push(document.getElementById('number').textContent))"
            ".observe(document.getElementById('number'), {childList: true, characterData: true, "
            "subtree: true}); true"));
        writeCall(QStringLiteral("Accueil 1"), QStringLiteral("11"));
        writeCall(QStringLiteral("Accueil 3"), QStringLiteral("12"));
        writeCall(QStringLiteral("Prélèvement"), QStringLiteral("13"));
        QTRY_COMPARE_WITH_TIMEOUT(shown("number"), QStringLiteral("13"), 15000);
        QCOMPARE(shown("desk"), QStringLiteral("Poste : Prélèvement"));
        QCOMPARE(shown("analysis"), QStringLiteral("HÉMATO"));
        const QJsonArray seen = browser->evaluate(QStringLiteral("seen")).toArray();
        QStringList order;
        // Redrawn with the same number when the list changes; the call before is not counted.
        for (const QJsonValue& ticket : seen)
            if (ticket.toString() != QLatin1String("305") &&
                (order.isEmpty() || order.last() != ticket.toString()))
                order << ticket.toString();
        QCOMPARE(order,
                 (QStringList{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")}));
        const QString recent = shown("recent");
        QVERIFY2(recent.indexOf(QLatin1String("12")) < recent.indexOf(QLatin1String("11")),
                 qPrintable(recent));
        QVERIFY(recent.contains(QLatin1String("Poste : Accueil 3")));
    }

    // A reload shows the room as it is, at once.
    void reloadShowsTheCurrentState() {
        browser->clearEvents();
        browser->command(QStringLiteral("Page.reload"));
        QTRY_VERIFY(!browser->events(QStringLiteral("Page.loadEventFired")).isEmpty());
        QCOMPARE(shown("number"), QStringLiteral("13"));
        QCOMPARE(shown("desk"), QStringLiteral("Poste : Prélèvement"));
        QVERIFY(!noticeShown());
    }

    // The room away: "Connexion perdue"; back: the page links again by itself and shows the
    // calls made meanwhile.
    void roomAwayAndBack() {
        server.reset();
        QTRY_VERIFY_WITH_TIMEOUT(noticeShown(), 10000);
        QCOMPARE(shown("notice"), QStringLiteral("Connexion perdue"));
        writeCall(QStringLiteral("Accueil 1"), QStringLiteral("14"));
        QTRY_VERIFY(announced.contains(QStringLiteral("14")));
        startServer();
        QVERIFY(port != 0);
        QTRY_VERIFY_WITH_TIMEOUT(!noticeShown(), 15000);
        QCOMPARE(shown("number"), QStringLiteral("14"));
    }
};

STATION_TEST_MAIN(TestRoomBrowser)
#include "test_room_browser.moc"
