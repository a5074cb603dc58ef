/*
 * Drives the room's web page in a headless chromium against a live room: a call follower reading
 * the calls table, a waiting room, an announcement queue and a voice whose player discards the
 * clips, and the web server the page talks to. The slots run in the order declared and share one
 * browser and one room, so later tests lean on earlier state: "305" from the clip test is filtered
 * out of the next test's record, the reload expects ticket 13, and the away-and-back test restarts
 * the server on its old port. textsFitThePage builds its own room with an unopened connection,
 * feeds calls by emitting callsRead, and resizes the browser's viewport.
 */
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
#include <QJsonDocument>
#include <QProcess>
#include <memory>

using room::RoomCall;

namespace {

// Takes the clips at once: the room's voice is not what these tests look at.
class SilentPlayer : public WavePlayer {
public:
    void play(const QString&, QByteArrayView) override {}
};

// QJsonValue::toString gives an empty string for anything that is not a string, so a missing field
// reads as empty instead of failing.
QString text(const QJsonValue& value) {
    return value.toString();
}

const QString longDesk =
    QStringLiteral("Salle de prélèvements du rez-de-chaussée, bureau du fond à gauche 2");

// "HÉMATOLOGIE " is 12 characters, so 834 rounds reach 10,008 and left(10000) cuts the last word
// short.
QString tenThousand() {
    QString all;
    while (all.size() < 10000)
        all += QStringLiteral("HÉMATOLOGIE ");
    return all.left(10000);
}

// What the page draws, measured in it: the page wider or taller than the window, texts beyond
// their box without being at their smallest size with "…", and the texts cut (by id or class).
const char* const drawnTexts = R"(
(() => {
  const result = { overflow: [], cut: [] };
  const page = document.documentElement;
  if (page.scrollWidth > innerWidth || page.scrollHeight > innerHeight)
    result.overflow.push('page ' + page.scrollWidth + 'x' + page.scrollHeight);
  for (const e of document.querySelectorAll('#number, .line, #recent .ticket')) {
    if (!e.offsetParent || !e.textContent) continue;
    const box = e.getBoundingClientRect();
    const name = e.id || e.className;
    if (box.right > innerWidth + 1 || box.bottom > innerHeight + 1)
      result.overflow.push(name + ' outside the window');
    if (e.scrollWidth <= e.clientWidth) continue;
    result.cut.push(name);
    const drawn = e.style.fontSize;
    e.style.fontSize = '';
    const smallest = Math.max(12, parseFloat(getComputedStyle(e).fontSize) / 3);
    e.style.fontSize = drawn;
    if (getComputedStyle(e).textOverflow !== 'ellipsis' ||
        parseFloat(getComputedStyle(e).fontSize) > smallest + 0.5)
      result.overflow.push(name + ' clipped at ' + getComputedStyle(e).fontSize);
  }
  return result;
})()
)";

} // namespace

// The room in a real browser: the page follows the calls table through the room, survives a
// reload and the room going away, and fetches the announcement's clips in order. Needs Debian's
// chromium (skipped without it) and the loopback Firebird server.
class TestRoomBrowser : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    // Opened on the test database with autocommit in initTestCase and read by the follower;
    // writeCall writes through connections of its own.
    store::Connection connection;
    SilentPlayer player;
    std::unique_ptr<room::RoomVoice> voice;
    std::unique_ptr<room::AnnouncementQueue> queue;
    std::unique_ptr<room::CallFollower> follower;
    std::unique_ptr<room::WaitingRoom> waiting;
    std::unique_ptr<room::RoomWebServer> server;
    std::unique_ptr<HeadlessBrowser> browser;
    // Zero on the first start, then the port that start returned, so a restart listens at the
    // address the open page already uses; zero after start means it failed.
    quint16 port = 0;
    // Tickets the waiting room announced, filled from its announcing signal; roomAwayAndBack uses
    // it to know a call was taken in while no server ran.
    QStringList announced;

    void startServer() {
        room::RoomWebServer::Options options;
        options.port = port;
        options.voice = true;
        server = std::make_unique<room::RoomWebServer>(*waiting, *voice, options);
        port = server->start();
    }

    // Each call opens its own writer connection and inserts one APPEL row for analysis HÉMATO:
    // ("Accueil 2", "305") gives POSTE 'Accueil 2', COD_RECH 'V305', NUM_PAS '305'.
    void writeCall(const QString& desk, const QString& ticket) {
        store::Connection writer;
        db->connect(writer);
        writer.executeImmediate(
            QStringLiteral("insert into TIRVO_APPELS (POSTE, COD_RECH, NUM_PAS, "
                           "TYPE_PARA, NATURE) values ('%1', 'V%2', '%2', "
                           "'HÉMATO', 'APPEL')")
                .arg(desk, ticket));
    }

    // Reads the element's textContent through the browser; anything that is not a string comes
    // back empty.
    QString shown(const char* id) {
        return text(browser->evaluate(
            QStringLiteral("document.getElementById('%1').textContent").arg(QLatin1String(id))));
    }
    // The notice counts as shown when its hidden property is false.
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
        // The calls table is made by the CALLLIST_EXE tool's create-calls command, given up to 30
        // s, before the connection and the follower use the database.
        tool.start(QStringLiteral(CALLLIST_EXE), {QStringLiteral("create-calls"), db->location()});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        connection.setDatabase(db->location());
        connection.setAutoCommit(true);
        voice = std::make_unique<room::RoomVoice>(player, StationSettings(), true);
        // Each call the waiting room queues is spoken through the voice, whose player discards the
        // clips.
        queue = std::make_unique<room::AnnouncementQueue>(
            [this](const RoomCall& call) { voice->speak(call); });
        follower = std::make_unique<room::CallFollower>(connection);
        waiting = std::make_unique<room::WaitingRoom>(*follower, *queue, 6);
        // Records each announced ticket into announced.
        connect(waiting.get(), &room::WaitingRoom::announcing,
                [this](const RoomCall& call) { announced << call.ticket; });
        follower->start();
        startServer();
        QVERIFY(port != 0);
        browser = std::make_unique<HeadlessBrowser>();
        // The autoplay flag lets the page's audio context run without a user gesture, which the
        // clip test waits for; the window size fixes the layout the page draws in.
        QVERIFY2(browser->start({QStringLiteral("--autoplay-policy=no-user-gesture-required"),
                                 QStringLiteral("--window-size=1920,1080")}),
                 qPrintable(browser->error()));
        // Without Network.enable no requestWillBeSent events are recorded and the clip test would
        // see no requests.
        browser->command(QStringLiteral("Network.enable"));
        QVERIFY(browser->open(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    }

    void cleanupTestCase() {
        // The browser goes first, while the server it is linked to still exists.
        browser.reset();
        server.reset();
    }

    // The clips the page asks the room for are the announcement's, in its order, each once.
    void clipRequestsFollowTheAnnouncement() {
        // Waits until the page's voice object exists and its audio context runs before any call is
        // written.
        QTRY_VERIFY(browser
                        ->evaluate(QStringLiteral("typeof voice === 'object' && "
                                                  "voice.context.state === 'running'"))
                        .toBool());
        // Drops the requests from the page load, so only those made after the call count.
        browser->clearEvents();
        writeCall(QStringLiteral("Accueil 2"), QStringLiteral("305"));
        RoomCall call;
        call.ticket = QStringLiteral("305");
        call.desk = QStringLiteral("Accueil 2");
        // The clip names with repeats removed, keeping each first place: names a, b, a, c give a,
        // b, c, the page being expected to fetch each clip once.
        QStringList expected;
        for (const QString& clip : voice->clipNames(call))
            if (!expected.contains(clip))
                expected << clip;
        // More than three distinct clips, so the order comparison checks something.
        QVERIFY(expected.size() > 3);
        QStringList requested;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Rebuilt from every recorded event on each try; a clip's name is the last path
                // part up to its first dot, so ".../clips/a.wav" gives "a".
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
                // Stops waiting once as many requests as expected are seen; any extra or
                // out-of-order request then fails the comparison below.
                return requested.size() >= expected.size();
            }(),
            10000);
        QCOMPARE(requested, expected);
    }

    // Three calls written to the calls table are shown in their order, with their desks.
    void showsTheCallsInOrder() {
        // A MutationObserver on #number appends its text to window.seen at each change; the
        // trailing true gives evaluate a plain value to return.
        browser->evaluate(QStringLiteral(
            "window.seen = []; new MutationObserver(() => "
            "seen.push(document.getElementById('number').textContent))"
            ".observe(document.getElementById('number'), {childList: true, characterData: true, "
            "subtree: true}); true"));
        // Three calls written one after another, each to its own desk.
        writeCall(QStringLiteral("Accueil 1"), QStringLiteral("11"));
        writeCall(QStringLiteral("Accueil 3"), QStringLiteral("12"));
        writeCall(QStringLiteral("Prélèvement"), QStringLiteral("13"));
        QTRY_COMPARE_WITH_TIMEOUT(shown("number"), QStringLiteral("13"), 15000);
        QCOMPARE(shown("desk"), QStringLiteral("Poste : Prélèvement"));
        QCOMPARE(shown("analysis"), QStringLiteral("HÉMATO"));
        const QJsonArray seen = browser->evaluate(QStringLiteral("seen")).toArray();
        // Drops "305" and repeats in a row: seen 305, 11, 11, 12, 13 gives 11, 12, 13.
        QStringList order;
        // Redrawn with the same number when the list changes; the call before is not counted.
        for (const QJsonValue& ticket : seen)
            if (ticket.toString() != QLatin1String("305") &&
                (order.isEmpty() || order.last() != ticket.toString()))
                order << ticket.toString();
        QCOMPARE(order,
                 (QStringList{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")}));
        const QString recent = shown("recent");
        // The recent list shows newer calls first, so 12 comes before 11, and 12 keeps its desk.
        QVERIFY2(recent.indexOf(QLatin1String("12")) < recent.indexOf(QLatin1String("11")),
                 qPrintable(recent));
        QVERIFY(recent.contains(QLatin1String("Poste : Accueil 3")));
    }

    // A reload shows the room as it is, at once.
    void reloadShowsTheCurrentState() {
        // Events are cleared first so a load event from earlier cannot satisfy the wait.
        browser->clearEvents();
        browser->command(QStringLiteral("Page.reload"));
        QTRY_VERIFY(!browser->events(QStringLiteral("Page.loadEventFired")).isEmpty());
        // Compared right after the load event with no retry, so the state has to be drawn at load.
        QCOMPARE(shown("number"), QStringLiteral("13"));
        QCOMPARE(shown("desk"), QStringLiteral("Poste : Prélèvement"));
        QVERIFY(!noticeShown());
    }

    // The room away: "Connexion perdue"; back: the page links again by itself and shows the
    // calls made meanwhile.
    void roomAwayAndBack() {
        // Only the web server goes; the follower and waiting room keep reading and announcing
        // calls.
        server.reset();
        QTRY_VERIFY_WITH_TIMEOUT(noticeShown(), 10000);
        QCOMPARE(shown("notice"), QStringLiteral("Connexion perdue"));
        writeCall(QStringLiteral("Accueil 1"), QStringLiteral("14"));
        // Proves the room took in call 14 while the page could not see it.
        QTRY_VERIFY(announced.contains(QStringLiteral("14")));
        // Restarted on the old port, so the page can link back at the same address.
        startServer();
        QVERIFY(port != 0);
        QTRY_VERIFY_WITH_TIMEOUT(!noticeShown(), 15000);
        QCOMPARE(shown("number"), QStringLiteral("14"));
    }

    void textsFitThePage_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("analysis");
        QTest::addColumn<QString>("desk");
        // False for the long texts, which may be cut with "…" at their smallest size.
        QTest::addColumn<bool>("whole"); // every text drawn whole
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 800)}) {
            const QByteArray at =
                QByteArray::number(size.width()) + "x" + QByteArray::number(size.height()) + ": ";
            QTest::newRow((at + "68-character desk").constData())
                << size << QStringLiteral("12") << QStringLiteral("HÉMATO") << longDesk << false;
            QTest::newRow((at + "10,000 characters").constData())
                << size << QStringLiteral("12") << tenThousand() << tenThousand() << false;
            QTest::newRow((at + "line breaks").constData())
                << size << QStringLiteral("12") << QStringLiteral("HÉMATO\nBIO")
                << QStringLiteral("Accueil\n\n\n\n\n\n2") << true;
            QTest::newRow((at + "6-digit tickets").constData())
                << size << QStringLiteral("999999") << QStringLiteral("GLYCÉMIE")
                << QStringLiteral("Prélèvement 2") << true;
        }
    }

    // The page of a room given its calls directly: waiting before the first call, then six calls
    // of these texts; the page keeps to the window, tickets and the long desk under the number
    // are whole, and an un-validated current call sends the page back to waiting, unlisted.
    void textsFitThePage() {
        QFETCH(QSize, size);
        QFETCH(QString, ticket);
        QFETCH(QString, analysis);
        QFETCH(QString, desk);
        QFETCH(bool, whole);
        // Never opened and the follower never started, so calls come only from the emits below.
        store::Connection unopened;
        room::CallFollower calls(unopened);
        room::AnnouncementQueue silent([](const RoomCall&) {});
        room::WaitingRoom given(calls, silent, 6);
        room::RoomWebServer::Options options;
        options.labName = QStringLiteral("Laboratoire d'analyses médicales");
        room::RoomWebServer web(given, *voice, options);
        const quint16 webPort = web.start();
        QVERIFY(webPort != 0);
        // The viewport takes the row's size; the last test leaves it set.
        browser->command(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                         {{QStringLiteral("width"), size.width()},
                          {QStringLiteral("height"), size.height()},
                          {QStringLiteral("deviceScaleFactor"), 1},
                          {QStringLiteral("mobile"), false}});
        QVERIFY(browser->open(QStringLiteral("http://127.0.0.1:%1/").arg(webPort)));
        // One page linked to this server means the browser is on it and not on the main room's
        // page.
        QTRY_COMPARE(web.pageCount(), 1);
        // Waits for the page's fonts to load before measuring, so the sizes are those of the final
        // fonts.
        const auto measure = [this] {
            (void)browser->evaluate(QStringLiteral("document.fonts.ready.then(() => true)"));
            return browser->evaluate(QString::fromLatin1(drawnTexts)).toObject();
        };
        QVERIFY(!browser->evaluate(QStringLiteral("document.getElementById('waiting').hidden"))
                     .toBool());
        QCOMPARE(shown("labName"), QStringLiteral("Laboratoire d'analyses médicales"));

        // Six calls share ticket and desk; the analysis gets its index, e.g. HÉMATO0 to HÉMATO5,
        // so each is different.
        std::vector<RoomCall> made;
        for (int i = 0; i < 6; ++i) {
            RoomCall call;
            call.id = i + 1;
            call.ticket = ticket;
            call.analysis = analysis + QString::number(i);
            call.desk = desk;
            call.moment = QDateTime::currentDateTime();
            made.push_back(call);
        }
        // The same six calls passed both as read and as to be announced.
        emit calls.callsRead(made, made);
        // The silent queue drained means every call was taken through the room.
        QTRY_VERIFY(!silent.busy() && silent.waiting() == 0);
        QTRY_VERIFY(browser->evaluate(QStringLiteral("document.getElementById('waiting').hidden"))
                        .toBool());
        const QJsonObject drawn = measure();
        const QJsonArray overflow = drawn[QStringLiteral("overflow")].toArray();
        const QJsonArray cut = drawn[QStringLiteral("cut")].toArray();
        QVERIFY2(overflow.isEmpty(), QJsonDocument(overflow).toJson().constData());
        if (whole)
            QVERIFY2(cut.isEmpty(), QJsonDocument(cut).toJson().constData());
        // Number and ticket line are never cut, even in rows where other texts may be.
        QVERIFY2(!cut.contains(QStringLiteral("number")) &&
                     !cut.contains(QStringLiteral("ticket line")),
                 QJsonDocument(cut).toJson().constData());
        if (desk == longDesk)
            QVERIFY(!cut.contains(QStringLiteral("desk")));

        // The current call un-validated: waiting again, and not listed.
        RoomCall withdrawn = made.back();
        // A copy of the shown call with a new id, turned into an unvalidation and read with
        // nothing to announce.
        withdrawn.id = 7;
        withdrawn.kind = store::CallKind::Unvalidation;
        emit calls.callsRead({withdrawn}, {});
        QTRY_VERIFY(!browser->evaluate(QStringLiteral("document.getElementById('waiting').hidden"))
                         .toBool());
        // Five earlier calls stay listed; the sixth was the number and is not added after being
        // withdrawn.
        QCOMPARE(browser
                     ->evaluate(QStringLiteral("document.querySelectorAll('#recent .analysis')"
                                               ".length"))
                     .toInt(),
                 5);
    }
};

STATION_TEST_MAIN(TestRoomBrowser)
#include "test_room_browser.moc"
