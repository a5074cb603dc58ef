#include "CallListWriter.h"
#include "DelayProxy.h"
#include "ShownReview.h"
#include "StationFixture.h"
#include "StationTestMain.h"
#include "TestServer.h"
#include "board/LiveBoard.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TileControl.h"
#include "store/CallListStatements.h"
#include "store/ChangeTrigger.h"
#include "store/Connection.h"
#include "store/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

// Stations that follow the call list by themselves: two station windows and the feeder's writer
// on one database of the loopback Firebird server that the test script starts.
class TestLive : public QObject {
    Q_OBJECT
private slots:
    void feederVisitAppearsWithoutAKey_data();
    void feederVisitAppearsWithoutAKey();
    void servedElsewhereLeavesTheBoardAndTheSelectionStays();
    void reviewWindowFollowsToo();
    void rebuildAskedDuringACallWaitsForItsEnd();
    void checkWaitsWhileABoardIsBusy();
    void checkReadsOnAnAttachmentOfItsOwn();
    void analysisClickDuringAnAutomaticRebuild_data();
    void analysisClickDuringAnAutomaticRebuild();
    void patientAndAnalysisClicksThroughAutomaticRebuilds();
    void lostLinkGoesOfflineAndComesBackByItself_data();
    void lostLinkGoesOfflineAndComesBackByItself();
    void callAcrossAServerRestart_data();
    void callAcrossAServerRestart();
};

namespace {

// Far above the measured delay (a quarter of a second, see bench_live) so that a loaded machine
// does not fail the test: what is checked is that the board follows with no key pressed.
constexpr int eventDeadlineMs = 5000;
const QDate morning(2026, 3, 2);

// The fixture's morning, with the sequence the feeder numbers its rows with.
std::unique_ptr<TestDatabase> morningOnServer(bool withTrigger) {
    auto db =
        std::make_unique<TestDatabase>(QStringList{QStringLiteral("calling_morning.sql")}, true);
    db->execute(QStringLiteral("alter sequence GEN_LISTE_TIRVO restart with 100"));
    if (withTrigger) {
        store::Connection connection;
        db->connect(connection);
        store::callListTrigger.install(connection);
    }
    return db;
}

// The registration program adds one visit with one analysis.
void feedVisit(const TestDatabase& db, const QString& ticket) {
    store::Connection connection;
    db.connect(connection);
    CallListRow row;
    row.COD_RECH = QStringLiteral("02/03/20269") + ticket.rightJustified(2, u'0');
    row.NUM_PAS = ticket;
    row.NOM_PAS = QStringLiteral("Arrivé");
    row.PRE_PAS = QStringLiteral("Récemment");
    row.DAT_VIS = QDateTime(morning, QTime(0, 0));
    row.TYPE_PARA = QStringLiteral("HÉMATO");
    row.COLOR = 255;
    row.COLOR_SEXE = 16436871;
    CallListWriter(connection).insert(row);
}

// With the trigger installed a station must hear its events: none is a fault (or a server whose
// auxiliary port does not reach this process), not a reason to skip.
bool hearsEvents(StationFixture& station) {
    return station.window->station().live().usesEvents();
}
constexpr const char* noEvents =
    "the trigger is installed but the station hears no events (is the server's auxiliary port, "
    "RemoteAuxPort, reachable? scripts/firebird-server.sh sets it)";

} // namespace

void TestLive::feederVisitAppearsWithoutAKey_data() {
    QTest::addColumn<bool>("withTrigger");
    QTest::addColumn<int>("deadlineMs");
    QTest::newRow("events of the trigger") << true << eventDeadlineMs;
    // Without the trigger the check finds it within its period (and the rebuild's time).
    QTest::newRow("periodic check") << false << LiveBoard::checkPeriodMs + 3000;
}

void TestLive::feederVisitAppearsWithoutAKey() {
    QFETCH(bool, withTrigger);
    QFETCH(int, deadlineMs);
    const auto db = morningOnServer(withTrigger);
    StationFixture a(*db);
    StationFixture b(*db);
    QVERIFY2(hearsEvents(a) == withTrigger, withTrigger ? noEvents : "events without a trigger");

    feedVisit(*db, QStringLiteral("42"));
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(a.tickets().contains(QStringLiteral("42")), deadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(b.tickets().contains(QStringLiteral("42")), deadlineMs);
    QVERIFY(clock.elapsed() < deadlineMs);
    QCOMPARE(a.tickets(),
             (QStringList{QStringLiteral("1"), QStringLiteral("007"), QStringLiteral("A12"),
                          QStringLiteral("305"), QStringLiteral("42")}));
}

void TestLive::servedElsewhereLeavesTheBoardAndTheSelectionStays() {
    const auto db = morningOnServer(true);
    StationFixture a(*db);
    StationFixture b(*db);
    QVERIFY2(hearsEvents(a), noEvents);
    a.clickPatient(2);
    QCOMPARE(a.shownAnalyses(), QStringList{QStringLiteral("COAG")});
    const int rebuildsBefore = a.window->station().live().automaticRebuilds();

    b.clickPatient(1);
    QVERIFY(b.clickAnalysis(QStringLiteral("SÉROLOGIE")));
    QTRY_COMPARE_WITH_TIMEOUT(
        a.tickets(),
        (QStringList{QStringLiteral("1"), QStringLiteral("A12"), QStringLiteral("305")}),
        eventDeadlineMs);
    QVERIFY(a.window->station().live().automaticRebuilds() > rebuildsBefore);
    // Found again by its visit code: the patient moved up one place.
    QCOMPARE(a.selectedPatient(), 1);
    QCOMPARE(a.shownAnalyses(), QStringList{QStringLiteral("COAG")});
    QCOMPARE(a.window->station().board().rememberedPatient(), 1);
}

void TestLive::reviewWindowFollowsToo() {
    const auto db = morningOnServer(true);
    StationFixture a(*db);
    QVERIFY2(hearsEvents(a), noEvents);
    QStringList servedBefore;
    QStringList servedAfter;
    QTimer::singleShot(0, [&] {
        QWidget* review = QApplication::activeModalWidget();
        // The review window is closed whatever a check below finds, or exec() would never return.
        struct CloseOnExit {
            QWidget* window;
            ~CloseOnExit() {
                if (window)
                    window->close();
            }
        } closer{review};
        const ReviewParts parts{qobject_cast<ReviewWindow*>(review)};
        QVERIFY(parts.window);
        const TileControl& served = parts.patients();
        servedBefore = tickets(served);
        // Another station serves 007's analysis.
        store::Connection other;
        db->connect(other);
        const auto text = store::statements::markServed();
        store::Query update(other, text.lines, text.settings);
        update.bindText(0, QStringLiteral("02/03/2026002"));
        update.bindText(1, QStringLiteral("SÉROLOGIE"));
        update.execute();
        QTRY_VERIFY_WITH_TIMEOUT(!tickets(served).isEmpty(), eventDeadlineMs);
        servedAfter = tickets(served);
    });
    part<QToolButton>(*a.window, "reviewButton")->click();
    QCOMPARE(servedBefore, QStringList());
    QCOMPARE(servedAfter, QStringList{QStringLiteral("007")});
    QTRY_COMPARE_WITH_TIMEOUT(
        a.tickets(),
        (QStringList{QStringLiteral("1"), QStringLiteral("A12"), QStringLiteral("305")}),
        eventDeadlineMs);
}

void TestLive::rebuildAskedDuringACallWaitsForItsEnd() {
    const auto db = morningOnServer(false);
    StationFixture a(*db);
    a.clickPatient(0);
    bool rebuiltDuringTheCall = false;
    QStringList ticketsDuringTheCall;
    a.player.duringPlay = [&] {
        if (!ticketsDuringTheCall.isEmpty())
            return;
        feedVisit(*db, QStringLiteral("43"));
        QObject::connect(&a.window->station().live(), &LiveBoard::rebuilt, [&] {
            if (a.window->station().callWorkflow().busy())
                rebuiltDuringTheCall = true;
        });
        a.window->station().live().requestRebuild();
        QTest::qWait(2 * LiveBoard::deferMs);
        ticketsDuringTheCall = a.tickets();
    };
    QVERIFY(a.clickAnalysis(QStringLiteral("HÉMATO")));
    QCOMPARE(ticketsDuringTheCall, (QStringList{QStringLiteral("1"), QStringLiteral("007"),
                                                QStringLiteral("A12"), QStringLiteral("305")}));
    QVERIFY(!rebuiltDuringTheCall);
    // The call's own rebuild already shows the new visit; the deferred one follows it.
    QCOMPARE(a.tickets(),
             (QStringList{QStringLiteral("1"), QStringLiteral("007"), QStringLiteral("A12"),
                          QStringLiteral("305"), QStringLiteral("43")}));
    QTRY_VERIFY(!a.window->station().live().rebuildPending());
    QCOMPARE(a.shownAnalyses(), QStringList{QStringLiteral("BIOCHIMIE")});
}

void TestLive::checkWaitsWhileABoardIsBusy() {
    // No trigger: the periodic check, which reads the whole day, is what finds the change.
    const auto db = morningOnServer(false);
    store::Connection connection;
    db->connect(connection);
    LiveBoard live({&connection, {}, {}});
    bool busy = false;
    int checksOfTheDate = 0;
    int rebuilds = 0;
    live.follow({[&] {
                     ++checksOfTheDate;
                     return morning;
                 },
                 [&] { return busy; }, [&] { ++rebuilds; }});
    live.start();
    QVERIFY(!live.usesEvents());

    busy = true;
    checksOfTheDate = 0;
    feedVisit(*db, QStringLiteral("46"));
    QTest::qWait(LiveBoard::checkPeriodMs + 500);
    QCOMPARE(checksOfTheDate, 0);
    QCOMPARE(rebuilds, 0);
    // Once the board is free the check runs without waiting for the next period, and sees the
    // change made meanwhile.
    busy = false;
    QTRY_VERIFY_WITH_TIMEOUT(rebuilds == 1, 10 * LiveBoard::deferMs);
}

// The check reads every row of the day: on the window's attachment it held the window thread for
// the whole statement. The window's attachment only answers pings.
void TestLive::checkReadsOnAnAttachmentOfItsOwn() {
    const auto db = morningOnServer(false);
    store::Connection connection;
    db->connect(connection);
    LiveBoard live({&connection, {}, {}});
    int rebuilds = 0;
    live.follow({[] { return morning; }, [] { return false; }, [&] { ++rebuilds; }});
    live.start();
    QVERIFY(!live.usesEvents());
    feedVisit(*db, QStringLiteral("46"));
    QTRY_VERIFY_WITH_TIMEOUT(rebuilds == 1, LiveBoard::checkPeriodMs + 3000);
    QVERIFY(live.checksRun() >= 1);

    // The statements prepared on each attachment, as the server lists them (the name is split so
    // that this statement does not count itself).
    store::Query prepared(connection,
                          {QStringLiteral("select count(*) as N from MON$STATEMENTS where "
                                          "MON$SQL_TEXT containing 'ROWS' || '_SEEN' and "
                                          "MON$ATTACHMENT_ID = CURRENT_CONNECTION")});
    prepared.open();
    QCOMPARE(prepared.fieldText("N"), QStringLiteral("0"));
    store::Query elsewhere(connection,
                           {QStringLiteral("select count(*) as N from MON$STATEMENTS where "
                                           "MON$SQL_TEXT containing 'ROWS' || '_SEEN' and "
                                           "MON$ATTACHMENT_ID <> CURRENT_CONNECTION")});
    elsewhere.open();
    QCOMPARE(elsewhere.fieldText("N"), QStringLiteral("1"));
}

void TestLive::analysisClickDuringAnAutomaticRebuild_data() {
    QTest::addColumn<bool>("servedElsewhereFirst");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("message");
    // Found again by its keys on the new board: called once the rebuild is complete.
    QTest::newRow("still waiting") << false << QStringLiteral("True") << QString();
    // Gone from the new board: said plainly, nothing called here.
    QTest::newRow("served elsewhere meanwhile")
        << true << QStringLiteral("True")
        << QStringLiteral("Ticket 1, HÉMATO : n'est plus en attente après la mise à jour de la "
                          "liste, il n'est pas appelé");
}

// A click during an automatic rebuild is never lost without a word.
void TestLive::analysisClickDuringAnAutomaticRebuild() {
    QFETCH(bool, servedElsewhereFirst);
    QFETCH(QString, mark);
    QFETCH(QString, message);
    const auto db = morningOnServer(false);
    StationFixture a(*db);
    a.clickPatient(0);
    QCOMPARE(a.shownAnalyses(),
             (QStringList{QStringLiteral("HÉMATO"), QStringLiteral("BIOCHIMIE")}));
    if (servedElsewhereFirst)
        db->execute(QStringLiteral("update LISTE_TIRVO set VALIDE = 'True' where COD_RECH = "
                                   "'02/03/2026001' and TYPE_PARA = 'HÉMATO'"));
    feedVisit(*db, QStringLiteral("46"));
    bool clickedDuringTheRebuild = false;
    QTimer::singleShot(0, [&] {
        clickedDuringTheRebuild = a.window->station().board().isBuilding();
        QVERIFY(a.clickAnalysis(QStringLiteral("HÉMATO")));
    });
    a.window->station().live().requestRebuild();
    QVERIFY(clickedDuringTheRebuild);
    QVERIFY(a.tickets().contains(QStringLiteral("46")));
    if (message.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(a.player.clips.isEmpty(), false, eventDeadlineMs);
    else
        QTRY_COMPARE_WITH_TIMEOUT(a.message(), message, eventDeadlineMs);
    QCOMPARE(a.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")), mark);
    QCOMPARE(a.player.clips.isEmpty(), servedElsewhereFirst);
    QCOMPARE(a.callState().lastCall.has_value(), !servedElsewhereFirst);
}

// The receptionist clicks a patient, then one of its analyses, again and again, while the board
// rebuilds by itself under the clicks (the registration program adds a visit each time, another
// desk serves a patient above the one clicked): every call is for the patient clicked last, found
// by its visit wherever it moved, and a click never changes nothing without a word.
void TestLive::patientAndAnalysisClicksThroughAutomaticRebuilds() {
    const auto db = morningOnServer(false);
    StationFixture a(*db);
    LiveBoard& live = a.window->station().live();
    const QString haemato = QStringLiteral("HÉMATO");
    // Which clicks land in the automatic rebuild. "gone": the patient clicked was served
    // elsewhere meanwhile. "both": the analysis clicked after the patient in the same rebuild was
    // the column's of the patient before (ticket 1), so it is refused.
    const QStringList rounds = {
        QStringLiteral("patient"), QStringLiteral("analysis"), QStringLiteral("both"),
        QStringLiteral("gone"),    QStringLiteral("patient"),  QStringLiteral("analysis"),
        QStringLiteral("patient"), QStringLiteral("both"),     QStringLiteral("patient")};
    // Served by another desk during the rebuilds, one by one: 007, A12, 305.
    QStringList servedAbove = {QStringLiteral("02/03/2026002"), QStringLiteral("02/03/2026003"),
                               QStringLiteral("02/03/2026004")};
    int next = 50;
    feedVisit(*db, QString::number(next));
    live.requestRebuild();
    for (const QString& clicks : rounds) {
        const QString clicked = QString::number(next++);
        // Added during the last rebuild, perhaps after it read the list.
        if (!a.tickets().contains(clicked))
            live.requestRebuild();
        QVERIFY2(a.tickets().contains(clicked), qPrintable(clicked));
        const CallState before = a.callState();
        bool inTheRebuild = false;
        const auto meanwhile = [&] {
            inTheRebuild = a.window->station().board().isBuilding();
            feedVisit(*db, QString::number(next));
            if (!servedAbove.isEmpty())
                db->execute(QStringLiteral("update LISTE_TIRVO set VALIDE = 'True' where "
                                           "COD_RECH = '%1'")
                                .arg(servedAbove.takeFirst()));
        };
        // Served before the rebuild reads the list, still on the board the receptionist sees.
        if (clicks == QStringLiteral("gone"))
            db->execute(
                QStringLiteral("update LISTE_TIRVO set VALIDE = 'True' where NUM_PAS = '%1'")
                    .arg(clicked));
        if (clicks == QStringLiteral("analysis")) {
            a.clickPatient(int(a.tickets().indexOf(clicked)));
            QTimer::singleShot(0, [&] {
                meanwhile();
                QVERIFY(a.clickAnalysis(haemato));
            });
        } else {
            if (clicks == QStringLiteral("both"))
                a.clickPatient(0);
            QTimer::singleShot(0, [&] {
                meanwhile();
                a.clickPatient(int(a.tickets().indexOf(clicked)));
                if (clicks == QStringLiteral("both"))
                    QVERIFY(a.clickAnalysis(haemato));
            });
        }
        live.requestRebuild();
        QVERIFY2(inTheRebuild, qPrintable(clicks));
        if (clicks == QStringLiteral("gone")) {
            QCOMPARE(a.shownAnalyses(), QStringList());
            QCOMPARE(a.message(), QStringLiteral("Ticket %1 : n'est plus en attente après la mise "
                                                 "à jour de la liste")
                                      .arg(clicked));
            QCOMPARE(a.callState().ticket, before.ticket);
            continue;
        }
        if (clicks == QStringLiteral("both")) {
            QCOMPARE(a.message(), QStringLiteral("Ticket 1, HÉMATO : cliqué pendant la mise à jour "
                                                 "de la liste, après un autre patient ; il n'est "
                                                 "pas appelé"));
            QCOMPARE(a.callState().ticket, before.ticket);
        }
        if (clicks != QStringLiteral("analysis")) {
            QCOMPARE(a.shownAnalyses(), QStringList{haemato});
            QCOMPARE(a.tickets().at(a.selectedPatient()), clicked);
            QVERIFY(a.clickAnalysis(haemato));
        }
        QTRY_COMPARE_WITH_TIMEOUT(a.callState().ticket, clicked, eventDeadlineMs);
        QCOMPARE(a.mark(QStringLiteral("02/03/20269") + clicked, haemato), QStringLiteral("True"));
    }
    // Ticket 1 was never called.
    QCOMPARE(a.mark(QStringLiteral("02/03/2026001"), haemato), QString());
}

void TestLive::lostLinkGoesOfflineAndComesBackByItself_data() {
    QTest::addColumn<bool>("withTrigger");
    QTest::newRow("trigger") << true;
    QTest::newRow("periodic check") << false;
}

void TestLive::lostLinkGoesOfflineAndComesBackByItself() {
    QFETCH(bool, withTrigger);
    const auto db = morningOnServer(withTrigger);
    StationFixture a(*db);
    const bool events = a.window->station().live().usesEvents();
    auto* indicator = part<QLabel>(*a.window, "onlineIndicator");
    QCOMPARE(indicator->text(), QStringLiteral("● En ligne"));

    // The server drops the station's attachment, as a server that stops does.
    store::Connection admin;
    db->connect(admin);
    admin.executeImmediate(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                                          "CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0"));
    QTRY_VERIFY_WITH_TIMEOUT(!a.window->station().live().isOnline(),
                             LiveBoard::pingPeriodMs + 5000);
    QVERIFY(a.message().startsWith(QStringLiteral("Hors ligne depuis ")));
    QVERIFY(a.message().contains(QStringLiteral("nouvelle tentative…")));
    QCOMPARE(indicator->text(), QStringLiteral("● Hors ligne"));
    QCOMPARE(a.tickets(), (QStringList{QStringLiteral("1"), QStringLiteral("007"),
                                       QStringLiteral("A12"), QStringLiteral("305")}));

    feedVisit(*db, QStringLiteral("44"));
    QTRY_VERIFY_WITH_TIMEOUT(a.window->station().live().isOnline(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(
        a.tickets(),
        (QStringList{QStringLiteral("1"), QStringLiteral("007"), QStringLiteral("A12"),
                     QStringLiteral("305"), QStringLiteral("44")}),
        5000);
    QCOMPARE(indicator->text(), QStringLiteral("● En ligne"));
    QCOMPARE(a.window->station().live().usesEvents(), events);
    // Registered again: the next visit arrives without a key either.
    feedVisit(*db, QStringLiteral("45"));
    QTRY_VERIFY_WITH_TIMEOUT(a.tickets().contains(QStringLiteral("45")),
                             events ? eventDeadlineMs : LiveBoard::checkPeriodMs + 3000);
}

// The station reaches the server through a forwarder that is cut (the server down) and made
// again on the same port (the server back). Down, a call is neither shown nor spoken nor served;
// back, the very next click calls, whether the station had gone offline or not yet noticed.
void TestLive::callAcrossAServerRestart_data() {
    QTest::addColumn<bool>("wentOffline");
    QTest::newRow("offline already") << true;
    QTest::newRow("not noticed yet") << false;
}

void TestLive::callAcrossAServerRestart() {
    QFETCH(bool, wentOffline);
    using namespace std::chrono_literals;
    const auto db = morningOnServer(true);
    auto server = std::make_unique<DelayProxy>(testServerPort(), 0us);
    const unsigned short port = server->port();
    const QString through = onTestServer(db->location().section(u':', 1), port);
    StationFixture a(*db, morning, through);
    a.openDisplay();
    QCOMPARE(a.tickets(), (QStringList{QStringLiteral("1"), QStringLiteral("007"),
                                       QStringLiteral("A12"), QStringLiteral("305")}));

    server.reset();
    if (wentOffline) {
        QTRY_VERIFY_WITH_TIMEOUT(!a.window->station().live().isOnline(),
                                 LiveBoard::pingPeriodMs + 5000);
        const QString shown = a.display->shownTicket();
        a.clickPatient(0);
        QVERIFY(a.clickAnalysis(QStringLiteral("HÉMATO")));
        QVERIFY2(a.message().startsWith(QStringLiteral("Ticket 1, HÉMATO : patient NON appelé")),
                 qPrintable(a.message()));
        QVERIFY(a.player.clips.isEmpty());
        QCOMPARE(a.display->shownTicket(), shown);
        QVERIFY(a.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")).isEmpty());
    }

    server = std::make_unique<DelayProxy>(testServerPort(), 0us, port);
    QElapsedTimer clock;
    clock.start();
    a.clickPatient(0);
    QVERIFY(a.clickAnalysis(QStringLiteral("HÉMATO")));
    std::printf("call after the server came back: %lld ms\n", clock.elapsed());
    QVERIFY2(a.message().isEmpty(), qPrintable(a.message()));
    QCOMPARE(a.player.clips, clips({"TADKIRA", "FA1"}));
    QCOMPARE(a.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")),
             QStringLiteral("True"));
    QVERIFY(a.window->station().live().isOnline());
}

STATION_TEST_MAIN(TestLive)
#include "test_live.moc"
