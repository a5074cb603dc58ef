#include "SmallDisk.h"
#include "StationFixture.h"
#include "StationTestMain.h"
#include "board/CallWorkflow.h"
#include "board/TileBoard.h"
#include "platform/widgets/TileControl.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <optional>

namespace {

const QStringList noClips;

QStringList clips(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}

} // namespace

class TestCalling : public QObject {
    Q_OBJECT
private slots:
    void ticketNumber_data();
    void ticketNumber();
    void callShowsSpeaksServesAndSelectsAgain();
    void secondCallWithoutPatientClickSelectsNothing();
    void lastAnalysisOfAMiddlePatientSelectsTheNext();
    void lastAnalysisOfTheLastPatientSelectsNothing();
    void ticketThatIsNoNumberIsShownOnlyThenValidated();
    void callWithTheDisplayClosed();
    void recall();
    void recallWithAnEmptyBoardDoesNothing();
    void validateNeedsTheDisplayAndACall();
    void clicksDuringACallAreDropped();
    void failedUpdateIsShownAndCanBeValidatedLater();
    void closingTheDisplayClearsTheFlag();
    void callDuringABuildSelectsThePatientOnTheFinishedBoard();
    void journalThatCannotBeWrittenIsShownUntilItIsAgain_data();
    void journalThatCannotBeWrittenIsShownUntilItIsAgain();
};

void TestCalling::ticketNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << "42" << true << 42;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("sign") << "-3" << true << -3;
    QTest::newRow("plus") << "+5" << true << 5;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("letters") << "A12" << false << 0;
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
}

void TestCalling::ticketNumber() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, number);
    const std::optional<int> converted = CallWorkflow::ticketNumber(text);
    QCOMPARE(converted.has_value(), valid);
    if (valid)
        QCOMPARE(*converted, number);
}

void TestCalling::callShowsSpeaksServesAndSelectsAgain() {
    TestDatabase db({"calling_morning.sql"});
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));

    QCOMPARE(station.display->shownTicket(), QStringLiteral("1"));
    QCOMPARE(station.display->shownAnalysis(), QStringLiteral("HÉMATO"));
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA1"}));
    QCOMPARE(station.callState().visit, QStringLiteral("02/03/2026001"));
    QCOMPARE(station.callState().analysis, QStringLiteral("HÉMATO"));
    QCOMPARE(station.callState().ticket, QStringLiteral("1"));
    QCOMPARE(station.mark("02/03/2026001", "HÉMATO"), QStringLiteral("True"));
    QCOMPARE(station.selectedPatient(), 0);
    QCOMPARE(station.shownAnalyses(), QStringList{"BIOCHIMIE"});
    QCOMPARE(station.window->board().rememberedPatient(), -1);
    QVERIFY(station.message().isEmpty());

    // The journal has the call, with the station's name.
    QFile journal(QDir(db.folder()).filePath(QStringLiteral("journal/appels.log")));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(journal.readAll());
    QVERIFY2(lines.contains(QStringLiteral(" | Accueil | appel | ticket 1 | HÉMATO | servi")),
             qPrintable(lines));
}

void TestCalling::secondCallWithoutPatientClickSelectsNothing() {
    TestDatabase db({"calling_morning.sql"});
    StationFixture station(db);
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    QCOMPARE(station.selectedPatient(), 0);
    QVERIFY(station.clickAnalysis(QStringLiteral("BIOCHIMIE")));
    QCOMPARE(station.selectedPatient(), -1);
    QVERIFY(station.shownAnalyses().isEmpty());
    QCOMPARE(station.patientTiles().tileCount(), 3);
}

void TestCalling::lastAnalysisOfAMiddlePatientSelectsTheNext() {
    TestDatabase db({"calling_morning.sql"});
    StationFixture station(db);
    station.clickPatient(1);
    QVERIFY(station.clickAnalysis(QStringLiteral("SÉROLOGIE")));
    QCOMPARE(station.display->shownTicket(), QStringLiteral("007"));
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA7"}));
    QCOMPARE(station.selectedPatient(), 1);
    QCOMPARE(station.patientTiles().tile(1)->text(0), QStringLiteral("A12"));
    QCOMPARE(station.shownAnalyses(), QStringList{"COAG"});
}

void TestCalling::lastAnalysisOfTheLastPatientSelectsNothing() {
    TestDatabase db({"calling_morning.sql"});
    StationFixture station(db);
    station.clickPatient(3);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA300", "WA", "FA5"}));
    QCOMPARE(station.patientTiles().tileCount(), 3);
    QCOMPARE(station.selectedPatient(), -1);
    QCOMPARE(station.window->board().rememberedPatient(), -1);
    QVERIFY(station.message().isEmpty());
}

void TestCalling::ticketThatIsNoNumberIsShownOnlyThenValidated() {
    TestDatabase db({"calling_morning.sql"});
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(2);
    QVERIFY(station.clickAnalysis(QStringLiteral("COAG")));
    QCOMPARE(station.display->shownTicket(), QStringLiteral("A12"));
    QCOMPARE(station.player.clips, noClips);
    QVERIFY(station.mark("02/03/2026003", "COAG").isEmpty());
    QVERIFY(!station.message().isEmpty());
    QCOMPARE(station.window->board().rememberedPatient(), 2);

    station.validatePatient();
    QCOMPARE(station.mark("02/03/2026003", "COAG"), QStringLiteral("True"));
    QCOMPARE(station.patientTiles().tileCount(), 3);
    QCOMPARE(station.player.clips, noClips);
    QVERIFY(station.message().isEmpty());
}

void TestCalling::callWithTheDisplayClosed() {
    TestDatabase db({"calling_morning.sql"});
    StationFixture station(db);
    station.clickPatient(1);
    QVERIFY(station.clickAnalysis(QStringLiteral("SÉROLOGIE")));
    QCOMPARE(station.mark("02/03/2026002", "SÉROLOGIE"), QStringLiteral("True"));
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA7"}));
    QVERIFY(!station.display->isVisible());
    station.openDisplay();
    QVERIFY(station.display->isVisible());
    QCOMPARE(station.display->shownTicket(), QStringLiteral("007"));
    QCOMPARE(station.display->shownAnalysis(), QStringLiteral("SÉROLOGIE"));
}

void TestCalling::recall() {
    TestDatabase db({"calling_morning.sql"});
    StationFixture station(db);
    // Display closed: nothing, no message.
    station.recall();
    QCOMPARE(station.player.clips, noClips);
    QVERIFY(station.boxes.isEmpty());
    // Display open before any call: the placeholders.
    station.openDisplay();
    station.recall();
    QCOMPARE(station.display->shownTicket(), QStringLiteral("0"));
    QCOMPARE(station.display->shownAnalysis(), QStringLiteral("0"));
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA0"}));
    // After a call: the call again, nothing written, the board as it was.
    station.clickPatient(3);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    station.player.clips.clear();
    part<QLabel>(*station.display, "Label1")->setText(QStringLiteral("x"));
    station.recall();
    QCOMPARE(station.display->shownTicket(), QStringLiteral("305"));
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA300", "WA", "FA5"}));
    QCOMPARE(station.window->board().rememberedPatient(), -1);
}

void TestCalling::recallWithAnEmptyBoardDoesNothing() {
    TestDatabase db({});
    StationFixture station(db);
    station.openDisplay();
    station.recall();
    QCOMPARE(station.player.clips, noClips);
}

void TestCalling::validateNeedsTheDisplayAndACall() {
    TestDatabase db({"calling_morning.sql"});
    db.execute(QStringLiteral("insert into LISTE_TIRVO values (9, '0', '9', 'Zéro', 'Clé', "
                              "'2026-03-01', null, 'M', null, 1, '0', 2)"));
    StationFixture station(db);
    station.validatePatient();
    QCOMPARE(station.boxes,
             QStringList{QStringLiteral("La fenêtre d'tirvo du Patients doit être ouverte")});
    // Display open, no call yet: the placeholder keys "0" and "0" are not sent.
    station.openDisplay();
    station.validatePatient();
    QCOMPARE(station.boxes.size(), 1);
    QVERIFY(station.mark("0", "0").isEmpty());
    QVERIFY(station.message().isEmpty());
}

void TestCalling::clicksDuringACallAreDropped() {
    TestDatabase db({"calling_morning.sql"});
    StationFixture station(db);
    station.clickPatient(0);
    // A double click: the second click waits in the queue while the first call runs.
    TileControl* area = &station.analysisTiles();
    Tile* tile = nullptr;
    for (int i = 0; i < area->tileCount(); ++i)
        if (area->tile(i)->group()->isVisible() && area->tile(i)->text(2) == "HÉMATO")
            tile = area->tile(i);
    QVERIFY(tile);
    const QPointF at = area->tileRect(tile).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(area, new QMouseEvent(type, at, area->mapToGlobal(at),
                                                          Qt::LeftButton, Qt::LeftButton, {}));
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    QCoreApplication::processEvents();
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA1"}));
    QCOMPARE(station.selectedPatient(), 0);
}

void TestCalling::failedUpdateIsShownAndCanBeValidatedLater() {
    TestDatabase db({"calling_morning.sql"});
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(0);
    station.window->connection().close();
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA1"}));
    QVERIFY(station.message().contains(QStringLiteral("NON marqué servi")));
    QVERIFY(station.mark("02/03/2026001", "HÉMATO").isEmpty());
    QCOMPARE(station.callState().visit, QStringLiteral("02/03/2026001"));

    // The database answers again: the refresh reconnects, "Valider Patient" marks the call.
    station.refresh();
    station.validatePatient();
    QCOMPARE(station.mark("02/03/2026001", "HÉMATO"), QStringLiteral("True"));
    QVERIFY(station.message().isEmpty());
}

void TestCalling::closingTheDisplayClearsTheFlag() {
    TestDatabase db({"calling_morning.sql"});
    StationFixture station(db);
    QVERIFY(!station.callState().displayOpen);
    station.openDisplay();
    QVERIFY(station.callState().displayOpen);
    station.display->close();
    QVERIFY(!station.display->isVisible());
    QVERIFY(!station.callState().displayOpen);
    station.recall();
    QCOMPARE(station.player.clips, noClips);
    station.openDisplay();
    QVERIFY(station.callState().displayOpen);
}

void TestCalling::callDuringABuildSelectsThePatientOnTheFinishedBoard() {
    TestDatabase db({"calling_morning.sql"});
    StationFixture station(db);
    // The board lets the message loop run before its build ends: the first patient is called
    // during the build.
    bool called = false;
    QTimer::singleShot(0, [&] {
        QVERIFY(station.window->board().isBuilding());
        station.clickPatient(0);
        called = station.clickAnalysis(QStringLiteral("HÉMATO"));
    });
    station.refresh();
    QVERIFY(called);
    QVERIFY(!station.window->board().isBuilding());
    QCOMPARE(station.mark("02/03/2026001", "HÉMATO"), QStringLiteral("True"));
    QCOMPARE(station.tickets().size(), 4);
    QCOMPARE(station.selectedPatient(), 0);
    QCOMPARE(station.shownAnalyses(), QStringList{"BIOCHIMIE"});
    QCOMPARE(station.window->board().rememberedPatient(), -1);
}

void TestCalling::journalThatCannotBeWrittenIsShownUntilItIsAgain_data() {
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("reason");
    // A file where the journal's folder goes refuses root too.
    QTest::newRow("folder refused") << false << "dossier ";
    QTest::newRow("disk full") << true << "disque plein";
}

void TestCalling::journalThatCannotBeWrittenIsShownUntilItIsAgain() {
    QFETCH(bool, diskFull);
    QFETCH(QString, reason);
    TestDatabase db({"calling_morning.sql"});
    StationFixture station(db);
    const QString folder = QDir(db.folder()).filePath(QStringLiteral("journal"));
    // What refuses: a file taking the disk's free space, or a file in the folder's place.
    const QString blocker = diskFull ? folder + QStringLiteral("/filler") : folder;
    std::optional<SmallDisk> disk;
    if (diskFull) {
        QVERIFY(QDir().mkpath(folder));
        disk.emplace(folder);
        if (!disk->mounted)
            QSKIP("mounting a small file system needs root");
        QVERIFY(disk->fill(blocker));
    } else {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto* indicator = part<QLabel>(*station.window, "journalIndicator");
    QVERIFY(indicator->isHidden());

    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    QVERIFY(!indicator->isHidden());
    QVERIFY2(
        indicator->toolTip().startsWith(QStringLiteral("Journal des appels non écrit : ") + reason),
        qPrintable(indicator->toolTip()));
    QVERIFY(indicator->text().startsWith(QStringLiteral("Journal des appels non écrit")));
    // The rebuild that clears the message panel leaves it.
    station.refresh();
    QVERIFY(station.message().isEmpty());
    QVERIFY(!indicator->isHidden());

    QVERIFY(QFile::remove(blocker));
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("BIOCHIMIE")));
    QVERIFY(indicator->isHidden());
}

STATION_TEST_MAIN(TestCalling)
#include "test_calling.moc"
