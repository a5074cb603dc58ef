/*
 * Drives the reception desk's calling workflow end to end, each test on a database of its own. A
 * StationFixture clicks a patient tile and then an analysis tile. The tests then check what the
 * patient display shows, which clips the player received, the VALIDE mark left on LISTE_TIRVO, the
 * status bar message and the lines of the call journal. Helpers in the anonymous namespace read
 * the journal and the TIRVO_APPELS calls table, and change a mark, each through a connection of
 * its own. A VoiceInTheRoom alive while the station is built moves the voice from the desk's
 * player to the calls table. Failures come from closing the station's connection, throwing
 * SoundDeviceError from the player's duringPlay hook, adding refusing triggers, or blocking the
 * journal's folder.
 */
#include "ScopedVariable.h"
#include "SmallDisk.h"
#include "StationFixture.h"
#include "StationTestMain.h"
#include "board/CallWorkflow.h"
#include "board/LiveBoard.h"
#include "board/RoomHandoff.h"
#include "board/TileBoard.h"
#include "platform/services/ConnectionHealth.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"
#include "store/CallsTable.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "ui/StationStatusBar.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <optional>

namespace {

// Compared against the player's clips when a call or recall must have said nothing at all.
const QStringList noClips;

// Reads journal/appels.log under the database's folder as UTF-8. When the file cannot be opened it
// gives an empty string, so a following contains() check fails as an assertion rather than
// stopping the test.
QString journalOf(const TestDatabase& db) {
    QFile journal(QDir(db.folder()).filePath(QStringLiteral("journal/appels.log")));
    return journal.open(QIODevice::ReadOnly) ? QString::fromUtf8(journal.readAll()) : QString();
}

// Counts the calls table's rows through a connection of its own, apart from the station's, so the
// count still works after a test has closed the station's connection.
int callsTableRows(const TestDatabase& db) {
    store::Connection connection;
    db.connect(connection);
    store::Query count(connection, {QStringLiteral("select count(*) as N from TIRVO_APPELS")});
    count.open();
    return count.fieldInteger("N");
}

// A waiting analysis set to another value meanwhile, from a connection of its own.
void setMark(const TestDatabase& db, const QString& visit, const QString& type,
             const QString& mark) {
    store::Connection connection;
    db.connect(connection);
    // The three values are bound by position, in the order :V, :C and :T appear in the statement.
    store::Query update(connection, {QStringLiteral("update LISTE_TIRVO set VALIDE = :V where "
                                                    "COD_RECH = :C and TYPE_PARA = :T")});
    // isNull, not isEmpty, chooses SQL NULL. Passing QString() puts the analysis back to waiting,
    // as the review window does, while a non-null text such as "True" marks it taken.
    if (mark.isNull())
        update.bindNull(0);
    else
        update.bindText(0, mark);
    update.bindText(1, visit);
    update.bindText(2, type);
    update.execute();
}

// The calls table as create-calls makes it, and (`roomAlive`) a waiting room that says it is
// there; the tests answer for the room themselves.
void addCallsTable(const TestDatabase& db, bool roomAlive) {
    // The room columns are run one statement each, after the calls table they alter and before the
    // rooms table is made.
    db.execute(store::CallsTable::definition());
    for (const QString& column : store::CallsTable::roomColumns())
        db.execute(column);
    db.execute(store::CallsTable::roomsDefinition());
    // The room's VU is an hour after the current time, so the room's last sighting stays in the
    // future for the whole test.
    if (roomAlive)
        db.execute(QStringLiteral("insert into TIRVO_SALLES (NOM, VU, ATTENTE) values ('Salle', "
                                  "dateadd(1 hour to current_timestamp), 0)"));
}

// The calls table's rows as "NATURE NUM_PAS", in the order they were written.
QStringList callsTableContents(const TestDatabase& db) {
    store::Connection connection;
    db.connect(connection);
    // Ordering by ID_APPEL gives the write order, so a call and then a recall read back as "APPEL
    // 1", "RAPPEL 1".
    store::Query rows(connection, {QStringLiteral("select NATURE, NUM_PAS from TIRVO_APPELS "
                                                  "order by ID_APPEL")});
    QStringList contents;
    for (rows.open(); !rows.eof(); rows.next())
        contents << rows.fieldText("NATURE") + QLatin1Char(' ') + rows.fieldText("NUM_PAS");
    return contents;
}

// The stations made while it lives read a settings file that leaves the voice to the waiting
// room.
class VoiceInTheRoom {
public:
    // Writes appel/appel.ini with announce/where=room under the temporary folder, which is the
    // folder XDG_CONFIG_HOME names while this object lives.
    VoiceInTheRoom() {
        QDir().mkpath(config.filePath(QStringLiteral("appel")));
        QFile ini(config.filePath(QStringLiteral("appel/appel.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[announce]\nwhere=room\n");
    }

private:
    QTemporaryDir config;
    // Declared after config, so the temporary folder exists before the variable points at it.
    // Members are destroyed in reverse order, so the variable is restored before the folder is
    // removed.
    ScopedVariable home{"XDG_CONFIG_HOME", QFile::encodeName(config.path())};
};

} // namespace

// Each slot builds its own TestDatabase and StationFixture. Every _data slot feeds rows to the
// slot of the same name without the suffix.
class TestCalling : public QObject {
    Q_OBJECT
private slots:
    void ticketNumber_data();
    void ticketNumber();
    void callShowsSpeaksServesAndSelectsAgain();
    void callSelectsThePatientAgainWhileItWaits_data();
    void callSelectsThePatientAgainWhileItWaits();
    void ticketThatIsNoNumberIsShownOnlyThenValidated();
    void callWithTheDisplayClosed();
    void recall();
    void recallWithAnEmptyBoardDoesNothing();
    void validateNeedsTheDisplayAndACall();
    void clicksDuringACallAreDropped();
    void claimThatCannotRunCallsNobody();
    void failedValidationIsShownAndCanBeDoneLater();
    void announcementThatFailsGivesTheClaimBack_data();
    void announcementThatFailsGivesTheClaimBack();
    void releaseLeavesARowChangedMeanwhile();
    void recallWhoseSoundFailsSaysSo();
    void callLeftToTheRoom_data();
    void callLeftToTheRoom();
    void recallLeftToTheRoom();
    void reconnectionWaitsAreShort_data();
    void reconnectionWaitsAreShort();
    void closingTheDisplayClearsTheFlag();
    void callDuringABuildSelectsThePatientOnTheFinishedBoard();
    void journalThatCannotBeWrittenIsShownUntilItIsAgain_data();
    void journalThatCannotBeWrittenIsShownUntilItIsAgain();
    void refusalsStayUntilTheNextClick_data();
    void refusalsStayUntilTheNextClick();
};

// Rows cover both ends of int, a sign, leading zeros, and texts with anything besides digits.
// "smallest" is built from a long long literal, because 2147483648 alone does not fit in int, so
// negating it would not give an int.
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
    // An empty optional means the text is not a whole number in int range. For example
    // "2147483648", one past the largest int, gives none, while "007" gives 7.
    const std::optional<int> converted = CallWorkflow::ticketNumber(text);
    QCOMPARE(converted.has_value(), valid);
    if (valid)
        QCOMPARE(*converted, number);
}

// Patient 0 (ticket 1) has HÉMATO and BIOCHIMIE waiting. Calling HÉMATO with the display open
// shows, speaks and marks it, and leaves patient 0 selected with only BIOCHIMIE shown.
void TestCalling::callShowsSpeaksServesAndSelectsAgain() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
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
    QCOMPARE(station.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")),
             QStringLiteral("True"));
    QCOMPARE(station.selectedPatient(), 0);
    QCOMPARE(station.shownAnalyses(), QStringList{QStringLiteral("BIOCHIMIE")});
    // -1: once the call has ended and the board has selected the patient again, no patient stays
    // remembered.
    QCOMPARE(station.window->station().board().rememberedPatient(), -1);
    QVERIFY(station.message().isEmpty());

    // The journal has the call, with the station's name.
    QFile journal(QDir(db.folder()).filePath(QStringLiteral("journal/appels.log")));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(journal.readAll());
    // The journal line carries the station's name between pipes, then the kind of action, the
    // ticket, the analysis and the result.
    QVERIFY2(lines.contains(QStringLiteral(" | Accueil | appel | ticket 1 | HÉMATO | servi")),
             qPrintable(lines));
}

// After a call the board is built again and the patient clicked before is selected again while it
// has analyses waiting, else none is.
void TestCalling::callSelectsThePatientAgainWhileItWaits_data() {
    // An index of -1 in selected or remembered means none. Empty shownTicket or lastClips are not
    // checked, since the display is not opened.
    QTest::addColumn<int>("patient");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("shownTicket");
    QTest::addColumn<QStringList>("lastClips");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("remembered");
    // A second call without a patient click in between selects nothing.
    QTest::newRow("second call without a patient click")
        << 0 << QStringList{QStringLiteral("HÉMATO"), QStringLiteral("BIOCHIMIE")} << QString()
        << QStringList() << -1 << QStringList() << -1;
    // Patient 1 (ticket 007) loses its only waiting analysis, so the board closes up. Index 1 then
    // holds ticket A12, whose COAG is what the selection shows.
    QTest::newRow("last analysis of a middle patient")
        << 1 << QStringList{QStringLiteral("SÉROLOGIE")} << QStringLiteral("007")
        << clips({"TADKIRA", "FA7"}) << 1 << QStringList{QStringLiteral("COAG")} << -2;
    // The last patient's ticket 305 takes four clips. Once served, its tile goes and nothing is
    // selected.
    QTest::newRow("last analysis of the last patient")
        << 3 << QStringList{QStringLiteral("HÉMATO")} << QString()
        << clips({"TADKIRA", "FA300", "WA", "FA5"}) << -1 << QStringList() << -1;
}

void TestCalling::callSelectsThePatientAgainWhileItWaits() {
    QFETCH(int, patient);
    QFETCH(QStringList, calls);
    QFETCH(QString, shownTicket);
    QFETCH(QStringList, lastClips);
    QFETCH(int, selected);
    QFETCH(QStringList, shown);
    QFETCH(int, remembered);
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    StationFixture station(db);
    station.clickPatient(patient);
    for (const QString& type : calls) {
        station.player.clips.clear();
        QVERIFY(station.clickAnalysis(type));
        // Between two calls the patient is still selected.
        if (&type != &calls.last())
            QCOMPARE(station.selectedPatient(), patient);
    }
    if (!shownTicket.isEmpty())
        QCOMPARE(station.display->shownTicket(), shownTicket);
    if (!lastClips.isEmpty())
        QCOMPARE(station.player.clips, lastClips);
    QCOMPARE(station.selectedPatient(), selected);
    QCOMPARE(station.shownAnalyses(), shown);
    // Checks the selected tile by its ticket, since indexes shift when a served patient leaves the
    // board.
    if (selected >= 0)
        QCOMPARE(station.patientTiles().tile(selected)->text(tileSlot::ticket),
                 QStringLiteral("A12"));
    else
        QCOMPARE(station.patientTiles().tileCount(), 3);
    // -2: not looked at.
    if (remembered != -2)
        QCOMPARE(station.window->station().board().rememberedPatient(), remembered);
    QVERIFY(station.message().isEmpty());
}

// Ticket A12 is no number. The call shows it but neither speaks nor marks it, and the status bar
// explains why.
void TestCalling::ticketThatIsNoNumberIsShownOnlyThenValidated() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(2);
    QVERIFY(station.clickAnalysis(QStringLiteral("COAG")));
    QCOMPARE(station.display->shownTicket(), QStringLiteral("A12"));
    QCOMPARE(station.player.clips, noClips);
    QVERIFY(station.mark(QStringLiteral("02/03/2026003"), QStringLiteral("COAG")).isEmpty());
    QVERIFY(!station.message().isEmpty());
    // The board keeps patient 2 remembered while its call waits for "Valider Patient", which then
    // marks it served and drops its tile.
    QCOMPARE(station.window->station().board().rememberedPatient(), 2);

    station.validatePatient();
    QCOMPARE(station.mark(QStringLiteral("02/03/2026003"), QStringLiteral("COAG")),
             QStringLiteral("True"));
    QCOMPARE(station.patientTiles().tileCount(), 3);
    QCOMPARE(station.player.clips, noClips);
    QVERIFY(station.message().isEmpty());
}

// With the display closed the call is still spoken and marked. Opening the display afterwards
// shows the last call made, including the ticket's leading zeros.
void TestCalling::callWithTheDisplayClosed() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    StationFixture station(db);
    station.clickPatient(1);
    QVERIFY(station.clickAnalysis(QStringLiteral("SÉROLOGIE")));
    QCOMPARE(station.mark(QStringLiteral("02/03/2026002"), QStringLiteral("SÉROLOGIE")),
             QStringLiteral("True"));
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA7"}));
    QVERIFY(!station.display->isVisible());
    station.openDisplay();
    QVERIFY(station.display->isVisible());
    QCOMPARE(station.display->shownTicket(), QStringLiteral("007"));
    QCOMPARE(station.display->shownAnalysis(), QStringLiteral("SÉROLOGIE"));
}

// Recall in three states: display closed, display open before any call, and after a call.
void TestCalling::recall() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    StationFixture station(db);
    // Display closed: nothing, and the receptionist is told why.
    station.recall();
    QCOMPARE(station.player.clips, noClips);
    QVERIFY(station.boxes.isEmpty());
    QCOMPARE(station.message(), QStringLiteral("Rappel : l'écran des patients est fermé, rien "
                                               "n'est rappelé. Ouvrez-le avec « 2eme Ecran »."));
    // Display open before any call: the placeholders.
    station.openDisplay();
    station.recall();
    // Before any call the call state holds "0" for both ticket and analysis, and the recall speaks
    // that placeholder.
    QCOMPARE(station.display->shownTicket(), QStringLiteral("0"));
    QCOMPARE(station.display->shownAnalysis(), QStringLiteral("0"));
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA0"}));
    // After a call: the call again, nothing written, the board as it was.
    station.clickPatient(3);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    station.player.clips.clear();
    // The display label is overwritten, so the check after the recall proves the ticket is written
    // again from the call state.
    part<QLabel>(*station.display, "numberLabel")->setText(QStringLiteral("x"));
    station.recall();
    QCOMPARE(station.display->shownTicket(), QStringLiteral("305"));
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA300", "WA", "FA5"}));
    QCOMPARE(station.window->station().board().rememberedPatient(), -1);
    // The journal keeps the recall made, and none of those refused.
    const QString journal = journalOf(db);
    // Two recalls are journaled, the placeholder one and the one after the call. The recall
    // refused with the display closed wrote nothing.
    QCOMPARE(journal.count(QStringLiteral("| rappel |")), 2);
    QVERIFY2(journal.contains(QStringLiteral("| rappel | ticket 305 | HÉMATO | rappelé")),
             qPrintable(journal));
}

// With no row in the database the board has no patient, so a recall with the display open says
// nothing and explains why.
void TestCalling::recallWithAnEmptyBoardDoesNothing() {
    TestDatabase db({});
    StationFixture station(db);
    station.openDisplay();
    station.recall();
    QCOMPARE(station.player.clips, noClips);
    QCOMPARE(station.message(), QStringLiteral("Rappel : aucun patient en attente sur la liste, "
                                               "rien n'est rappelé."));
}

void TestCalling::validateNeedsTheDisplayAndACall() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    // This row's visit code and analysis type are both "0", the placeholder keys. A validation
    // that sent them would mark this row, and the check below sees it did not.
    db.execute(QStringLiteral("insert into LISTE_TIRVO values (9, '0', '9', 'Zéro', 'Clé', "
                              "'2026-03-01', null, 'M', null, 1, '0', 2)"));
    StationFixture station(db);
    station.validatePatient();
    QCOMPARE(station.boxes,
             QStringList{QStringLiteral("La fenêtre d'tirvo du Patients doit être ouverte")});
    // Display open, no call yet: the placeholder keys "0" and "0" are not sent.
    station.openDisplay();
    station.validatePatient();
    // Still one box: the second validation, with the display open, raises no box of its own.
    QCOMPARE(station.boxes.size(), 1);
    QVERIFY(station.mark(QStringLiteral("0"), QStringLiteral("0")).isEmpty());
    QVERIFY(station.message().isEmpty());
}

// A double click on an analysis must call once. The click that arrives while a call runs is
// dropped, not queued as a second claim.
void TestCalling::clicksDuringACallAreDropped() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    StationFixture station(db);
    station.clickPatient(0);
    // A double click: the second click waits in the queue while the first call runs.
    TileControl* area = &station.analysisTiles();
    // Only the selected patient's analysis group is visible, and other patients' groups can hold
    // their own HÉMATO tile. The visible group decides which tile is hit.
    Tile* tile = nullptr;
    for (int i = 0; i < area->tileCount(); ++i)
        if (area->tile(i)->group()->isVisible() &&
            area->tile(i)->text(tileSlot::analysisType) == QStringLiteral("HÉMATO"))
            tile = area->tile(i);
    QVERIFY(tile);
    const QPointF at = area->tileRect(tile).center();
    // The press and release are posted, not sent, so they wait in the queue until events are next
    // processed, while the call runs or at the processEvents below.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(area, new QMouseEvent(type, at, area->mapToGlobal(at),
                                                          Qt::LeftButton, Qt::LeftButton, {}));
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    QCoreApplication::processEvents();
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA1"}));
    QCOMPARE(station.selectedPatient(), 0);
    // Taken during the call, the second click would have claimed the analysis once more and
    // found it served: no such line.
    QVERIFY2(!journalOf(db).contains(QStringLiteral("déjà appelé")), qPrintable(journalOf(db)));
}

// A closed connection makes the claim fail before anything is shown or spoken. The call state
// keeps its "0" ticket and the journal records "non appelé".
void TestCalling::claimThatCannotRunCallsNobody() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(0);
    const QString shownBefore = station.display->shownTicket();
    // Closing the station's own connection stands for a database that no longer answers.
    station.window->station().connection().close();
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    // Nothing shown, nothing spoken, nothing served: the status bar says why.
    QCOMPARE(station.player.clips, noClips);
    QCOMPARE(station.display->shownTicket(), shownBefore);
    QVERIFY2(station.message().startsWith(QStringLiteral("Ticket 1, HÉMATO : patient NON appelé")),
             qPrintable(station.message()));
    QCOMPARE(station.callState().ticket, QStringLiteral("0"));
    QVERIFY(journalOf(db).contains(QStringLiteral("| appel | ticket 1 | HÉMATO | non appelé : ")));

    // The database answers again: the refresh reconnects and the same click calls the patient.
    station.refresh();
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    QCOMPARE(station.player.clips, clips({"TADKIRA", "FA1"}));
    QCOMPARE(station.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")),
             QStringLiteral("True"));
    QVERIFY(station.message().isEmpty());
}

// After a successful call the mark is reset from outside and the station loses its connection.
// "Valider Patient" fails visibly, then succeeds once a refresh has reconnected.
void TestCalling::failedValidationIsShownAndCanBeDoneLater() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    // The review window put the analysis back; the database is then out of reach.
    setMark(db, QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO"), QString());
    station.window->station().connection().close();
    station.validatePatient();
    QVERIFY(station.message().contains(QStringLiteral("NON marqué servi")));
    QVERIFY(station.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")).isEmpty());

    // The database answers again: the refresh reconnects, "Valider Patient" marks the call.
    station.refresh();
    station.validatePatient();
    QCOMPARE(station.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")),
             QStringLiteral("True"));
    QVERIFY(station.message().isEmpty());
}

// The announcement cannot be made or breaks off: the patient was not called, so the analysis
// waits again, the status bar says why, and the journal keeps the claim and its release.
void TestCalling::announcementThatFailsGivesTheClaimBack_data() {
    QTest::addColumn<int>("patient");
    QTest::addColumn<QString>("ticket");
    // Each play advances the counter from 0, so -1 never matches and the player never throws. The
    // refusal then comes from the announcer, as for ticket -3.
    QTest::addColumn<int>("failingClip"); // -1: none, the announcer itself fails
    QTest::addColumn<QString>("reason");
    QTest::newRow("no sound device")
        << 0 << "1" << 0
        << QStringLiteral("Pas de son : le périphérique audio « hdmi » ne s'ouvre "
                          "pas (No such device)");
    // Ticket 305 takes four clips, and the throw on the third stands for a device lost partway
    // through the voice.
    QTest::newRow("device gone mid-voice")
        << 3 << "305" << 2
        << QStringLiteral("Pas de son : le périphérique audio « hdmi » s'est "
                          "interrompu (No such device)");
    QTest::newRow("number it cannot say")
        << 4 << "-3" << -1 << QStringLiteral("ne peut pas être annoncé");
}

void TestCalling::announcementThatFailsGivesTheClaimBack() {
    QFETCH(int, patient);
    QFETCH(QString, ticket);
    QFETCH(int, failingClip);
    QFETCH(QString, reason);
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    db.execute(store::CallsTable::definition());
    // Adds a fifth waiting patient whose ticket -3 is a valid number the announcer cannot say. The
    // check below confirms its index on the board.
    db.execute(QStringLiteral("insert into LISTE_TIRVO values (9, '02/03/2026009', '-3', 'Moins', "
                              "'Trois', '2026-03-02', null, 'M', null, 1, 'HÉMATO', 2)"));
    StationFixture station(db);
    station.openDisplay();
    QCOMPARE(station.tickets().at(patient), ticket);
    const QString visit = station.patientTiles().tile(patient)->text(tileSlot::visitCode);
    int played = 0;
    // The counter is tested before it is incremented. With failingClip 0 the very first clip
    // throws, with 2 the third.
    station.player.duringPlay = [&] {
        if (played++ == failingClip)
            throw SoundDeviceError(reason.toStdString());
    };
    station.clickPatient(patient);
    // Board taken before the call, to show that a failed call leaves the same tickets on it.
    const QStringList board = station.tickets();
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));

    QVERIFY2(station.message().startsWith(
                 QStringLiteral("Ticket %1, HÉMATO : patient NON appelé").arg(ticket)),
             qPrintable(station.message()));
    QVERIFY2(station.message().contains(reason), qPrintable(station.message()));
    QVERIFY(station.mark(visit, QStringLiteral("HÉMATO")).isEmpty());
    QCOMPARE(station.tickets(), board);
    QVERIFY(station.shownAnalyses().contains(QStringLiteral("HÉMATO")));
    QCOMPARE(station.callState().ticket, QStringLiteral("0"));
    // The calls table exists here, yet a call that was never made adds no row to it; after the
    // successful retry there is one.
    QCOMPARE(callsTableRows(db), 0);
    const QString journal = journalOf(db);
    const QString prefix = QStringLiteral("| appel | ticket %1 | HÉMATO | ").arg(ticket);
    // The journal keeps both the claim ("en cours") and its release ("libéré"), and no line says
    // served.
    QVERIFY2(journal.contains(prefix + QStringLiteral("en cours\n")), qPrintable(journal));
    QVERIFY2(journal.contains(prefix + QStringLiteral("libéré : ")), qPrintable(journal));
    QVERIFY2(!journal.contains(prefix + QStringLiteral("servi")), qPrintable(journal));

    // Sound again: the same tile calls the patient, once.
    station.player.duringPlay = nullptr;
    // Ticket -3 can never be announced, so there is no retry to check.
    if (ticket == QStringLiteral("-3"))
        return;
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    QCOMPARE(station.mark(visit, QStringLiteral("HÉMATO")), QStringLiteral("True"));
    QCOMPARE(callsTableRows(db), 1);
    QVERIFY(journalOf(db).contains(prefix + QStringLiteral("servi")));
}

// With announce/where=room the station plays nothing and the calls table is the room's voice: a
// call is served only once its row is written, and not made at all while the room cannot hear
// of it.
void TestCalling::callLeftToTheRoom_data() {
    QTest::addColumn<int>("patient");
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<bool>("callsTable");
    QTest::addColumn<bool>("roomAlive");
    // SQL run as one statement on a connection of its own before the station starts: an extra
    // patient or a refusing trigger.
    QTest::addColumn<QString>("setup");   // more SQL before the station starts
    QTest::addColumn<QString>("message"); // what the status bar starts with; empty: handed over
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("shown"); // on the desk's display
    // Handed over: what the room answers (SQL; empty: nothing), and what the journal then says.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("outcome");
    // What the room's screen writes when it starts announcing: state ANNONCE, its name and the
    // moment.
    const QString started = QStringLiteral(
        "update TIRVO_APPELS set ETAT_SALLE = 'ANNONCE', NOM_SALLE = 'Salle', MOMENT_SALLE = "
        "current_timestamp");
    QTest::newRow("started by the room")
        << 0 << "1" << true << true << ""
        << ""
        << "en cours" << true << started << "servi (annoncé en salle)";
    QTest::newRow("room without sound")
        << 0 << "1" << true << true << ""
        << ""
        << "en cours" << true
        << "update TIRVO_APPELS set ETAT_SALLE = 'NON_ANNONCE', NOM_SALLE = 'Salle', MOTIF_SALLE "
           "= 'Pas de son : le périphérique audio ne s''ouvre pas'"
        << "libéré : L'écran de la salle ne l'a pas annoncé : Pas de son";
    // No answer is written, so the call is released only when the room's pickup time runs out.
    QTest::newRow("no room takes it") << 0 << "1" << true << true << ""
                                      << ""
                                      << "en cours" << true << ""
                                      << "libéré : Aucun écran de salle ne l'a pris en 8 s.";
    // Without the calls table the call is refused before anything is claimed or shown on the
    // desk's display.
    QTest::newRow("no calls table")
        << 0 << "1" << false << false << ""
        << "Ticket 1, HÉMATO : patient NON appelé. La table des appels TIRVO_APPELS n'existe pas"
        << "non appelé : La table des appels" << false << ""
        << "";
    QTest::newRow("no room alive")
        << 0 << "1" << true << false << ""
        << "Ticket 1, HÉMATO : patient NON appelé. Aucun écran de salle (appel-salle) n'est en "
           "ligne"
        << "non appelé : Aucun écran de salle" << false << ""
        << "";
    // The desk shows ticket -3 but the room cannot say a negative number, so the claim is released
    // and no row is left in the calls table.
    QTest::newRow("number the room cannot say")
        << 4 << "-3" << true << true
        << "insert into LISTE_TIRVO values (9, '02/03/2026009', '-3', 'Moins', 'Trois', "
           "'2026-03-02', null, 'M', null, 1, 'HÉMATO', 2)"
        << "Ticket -3, HÉMATO : patient NON appelé, il attend de nouveau. Ticket -3 : un "
           "numéro négatif"
        << "libéré : Ticket -3" << true << ""
        << "";
    // The trigger raises REFUSED for ticket 1's row, so the room never learns of the call and the
    // claim is given back.
    QTest::newRow("calls table refuses the row")
        << 0 << "1" << true << true
        << "create trigger REFUSE_CALLS for TIRVO_APPELS before insert as begin "
           "if (new.NUM_PAS = '1') then exception REFUSED; end"
        << "Ticket 1, HÉMATO : patient NON appelé, il attend de nouveau. L'écran de la salle "
           "n'en a rien su"
        << "libéré : L'écran de la salle n'en a rien su" << true << ""
        << "";
}

void TestCalling::callLeftToTheRoom() {
    QFETCH(int, patient);
    QFETCH(QString, ticket);
    QFETCH(bool, callsTable);
    QFETCH(bool, roomAlive);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(QString, journal);
    QFETCH(bool, shown);
    QFETCH(QString, answer);
    QFETCH(QString, outcome);
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    if (callsTable) {
        addCallsTable(db, roomAlive);
        // REFUSED is made only with the calls table, the one place a trigger can use it.
        db.execute(QStringLiteral("create exception REFUSED 'refusé'"));
    }
    if (!setup.isEmpty()) {
        store::Connection connection; // one statement, semicolons and all
        db.connect(connection);
        connection.executeImmediate(setup);
    }
    // Must exist before the StationFixture, which reads the room-voice settings while being built,
    // and live as long as it does.
    VoiceInTheRoom settings;
    StationFixture station(db);
    station.openDisplay();
    QCOMPARE(station.tickets().at(patient), ticket);
    const QString visit = station.patientTiles().tile(patient)->text(tileSlot::visitCode);
    station.clickPatient(patient);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));

    // Not a sound, the device never asked for.
    QCOMPARE(station.player.events, QStringList());
    // An empty expected message marks the rows where the call is handed to the room.
    const bool handedOver = message.isEmpty();
    QVERIFY2(handedOver ? station.message().isEmpty() : station.message().startsWith(message),
             qPrintable(station.message()));
    // Handed over, the claim holds the analysis until the room answers.
    QCOMPARE(station.mark(visit, QStringLiteral("HÉMATO")),
             handedOver ? QStringLiteral("True") : QString());
    QCOMPARE(station.display->shownTicket() == ticket, shown);
    if (callsTable)
        QCOMPARE(callsTableContents(db),
                 handedOver ? QStringList{QStringLiteral("APPEL ") + ticket} : QStringList());
    const auto journalSays = [&db, &ticket](const QString& result) {
        return journalOf(db).contains(
            QStringLiteral("| appel | ticket %1 | HÉMATO | %2").arg(ticket, result));
    };
    QVERIFY2(journalSays(journal), qPrintable(journalOf(db)));
    if (!handedOver)
        return;
    // The workflow waits for the room from the handover until an answer or the pickup timeout.
    QVERIFY(station.window->station().callWorkflow().waitingForRoom());
    if (!answer.isEmpty())
        db.execute(answer);
    // The timeout adds four seconds to the pickup time, so the row that gets no answer has time to
    // expire and be journaled.
    QTRY_VERIFY_WITH_TIMEOUT(journalSays(outcome), RoomHandoff::pickupMs + 4000);
    QVERIFY(!station.window->station().callWorkflow().waitingForRoom());
    const bool served = outcome.startsWith(QLatin1String("servi"));
    QCOMPARE(station.mark(visit, QStringLiteral("HÉMATO")),
             served ? QStringLiteral("True") : QString());
    if (!served) {
        // It waits again, and the board shows it.
        QTRY_VERIFY_WITH_TIMEOUT((station.clickPatient(patient),
                                  station.shownAnalyses().contains(QStringLiteral("HÉMATO"))),
                                 5000);
        QCOMPARE(station.callState().ticket, QStringLiteral("0"));
    }
}

// The room says the recall again, whether the desk's display is open or not.
void TestCalling::recallLeftToTheRoom() {
    // With the room's voice, a recall before any call is refused with a message. After the call it
    // adds a RAPPEL row beside the APPEL row, and the desk plays nothing.
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    addCallsTable(db, true);
    VoiceInTheRoom settings;
    StationFixture station(db);
    station.clickPatient(0);
    station.recall();
    QCOMPARE(station.message(), QStringLiteral("Rappel : ce poste n'a encore appelé personne."));
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    station.recall();
    QVERIFY2(station.message().isEmpty(), qPrintable(station.message()));
    QCOMPARE(callsTableContents(db),
             (QStringList{QStringLiteral("APPEL 1"), QStringLiteral("RAPPEL 1")}));
    QCOMPARE(station.player.events, QStringList());
    QVERIFY(journalOf(db).contains(QStringLiteral("| rappel | ticket 1 | HÉMATO | rappelé")));
}

// While the voice ran, the review window put the analysis back and another station called it:
// the failed call gives back nothing of that other call.
void TestCalling::releaseLeavesARowChangedMeanwhile() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    StationFixture station(db);
    station.clickPatient(0);
    // During the voice, a connection of its own first puts the analysis back and then marks it
    // taken again, as another station would. The throw then fails this station's call.
    station.player.duringPlay = [&] {
        setMark(db, QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO"), QString());
        setMark(db, QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO"),
                QStringLiteral("True"));
        throw SoundDeviceError("Pas de son");
    };
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    QVERIFY(station.message().contains(QStringLiteral("patient NON appelé")));
    // The failed call's release leaves the row as the other station left it, still "True".
    QCOMPARE(station.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")),
             QStringLiteral("True"));
}

void TestCalling::recallWhoseSoundFailsSaysSo() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(3);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    // Each play now throws, so the recall of ticket 305 is not heard and both the status bar and
    // the journal say so.
    station.player.duringPlay = [] { throw SoundDeviceError("Pas de son : « hdmi »"); };
    station.recall();
    QCOMPARE(station.message(),
             QStringLiteral("Rappel du ticket 305, HÉMATO : NON entendu. Pas de son : « hdmi »"));
    QVERIFY(journalOf(db).contains(QStringLiteral("| rappel | ticket 305 | HÉMATO | non entendu")));
}

void TestCalling::reconnectionWaitsAreShort_data() {
    QTest::addColumn<int>("attempt");
    QTest::addColumn<int>("waitMs");
    // The wait grows per attempt, 1000 then 2000 ms, and stays at 5000 ms from the third attempt
    // on, as the hundredth row checks.
    QTest::newRow("first") << 0 << 1000;
    QTest::newRow("second") << 1 << 2000;
    QTest::newRow("third") << 2 << 5000;
    QTest::newRow("fourth") << 3 << 5000;
    QTest::newRow("hundredth") << 99 << 5000;
}

void TestCalling::reconnectionWaitsAreShort() {
    QFETCH(int, attempt);
    QFETCH(int, waitMs);
    QCOMPARE(ConnectionHealth::waitMs(attempt), waitMs);
}

// The call state's displayOpen follows the display window both ways. While it is closed, a recall
// speaks nothing.
void TestCalling::closingTheDisplayClearsTheFlag() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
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
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    StationFixture station(db);
    // The board lets the message loop run before its build ends: the first patient is called
    // during the build.
    bool called = false;
    // A zero timer fires only when the message loop next runs, here while the refresh's build is
    // still going, so the call happens mid-build.
    QTimer::singleShot(0, [&] {
        QVERIFY(station.window->station().board().isBuilding());
        station.clickPatient(0);
        called = station.clickAnalysis(QStringLiteral("HÉMATO"));
    });
    station.refresh();
    QVERIFY(called);
    QVERIFY(!station.window->station().board().isBuilding());
    QCOMPARE(station.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")),
             QStringLiteral("True"));
    // Four tickets: patient 0 stays on the board because BIOCHIMIE still waits, and it is selected
    // again once the build has finished.
    QCOMPARE(station.tickets().size(), 4);
    QCOMPARE(station.selectedPatient(), 0);
    QCOMPARE(station.shownAnalyses(), QStringList{QStringLiteral("BIOCHIMIE")});
    QCOMPARE(station.window->station().board().rememberedPatient(), -1);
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
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    StationFixture station(db);
    const QString folder = QDir(db.folder()).filePath(QStringLiteral("journal"));
    // What refuses: a file taking the disk's free space, or a file in the folder's place.
    const QString blocker = diskFull ? folder + QStringLiteral("/filler") : folder;
    std::optional<SmallDisk> disk;
    if (diskFull) {
        QVERIFY(QDir().mkpath(folder));
        disk.emplace(folder);
        // SmallDisk reports whether it could mount. Without that the row is skipped, not failed.
        if (!disk->mounted)
            QSKIP("mounting a small file system needs root");
        QVERIFY(disk->fill(blocker));
    } else {
        // Opening for writing creates the empty file, and QFile closes it when it goes out of
        // scope.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto* indicator = part<QLabel>(*station.window, "journalIndicator");
    QVERIFY(indicator->isHidden());

    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    // The first call that cannot be journaled shows the indicator, and its tooltip begins with the
    // cause.
    QVERIFY(!indicator->isHidden());
    QVERIFY2(
        indicator->toolTip().startsWith(QStringLiteral("Journal des appels non écrit : ") + reason),
        qPrintable(indicator->toolTip()));
    QVERIFY(indicator->text().startsWith(QStringLiteral("Journal des appels non écrit")));
    // The rebuild that clears the message panel leaves it.
    station.refresh();
    QVERIFY(station.message().isEmpty());
    QVERIFY(!indicator->isHidden());

    // Removing the blocker frees the space or the folder's place, so the next call is journaled
    // and the indicator hides again.
    QVERIFY(QFile::remove(blocker));
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("BIOCHIMIE")));
    QVERIFY(indicator->isHidden());
}

void TestCalling::refusalsStayUntilTheNextClick_data() {
    QTest::addColumn<bool>("roomSpeaks");
    // Each: the patient and analysis clicked, and what the status bar says after. Patient 0
    // (ticket 1) keeps a waiting analysis through all of them, so it stays selected.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("the desk's voice")
        << false
        << QStringList{QStringLiteral("0 HÉMATO no sound"), QStringLiteral("0 BIOCHIMIE taken"),
                       QStringLiteral("2 COAG"), QStringLiteral("3 HÉMATO")}
        << QStringList{QStringLiteral("Ticket 1, HÉMATO : patient NON appelé, il attend de "
                                      "nouveau. Pas de son : le périphérique audio « hdmi » ne "
                                      "s'ouvre pas (No such device)"),
                       QStringLiteral("Ticket 1, BIOCHIMIE : déjà appelé par un autre poste"),
                       QStringLiteral("Ticket « A12 » : ce n'est pas un numéro, il n'est ni "
                                      "annoncé ni marqué servi"),
                       QStringLiteral("L'appel n'a pas été inscrit dans le journal des appels. ")};
    // With the room's voice, the same trigger means the room never learns of ticket 305's call, so
    // it is released.
    QTest::newRow("the room's voice")
        << true << QStringList{QStringLiteral("3 HÉMATO"), QStringLiteral("0 BIOCHIMIE taken")}
        << QStringList{QStringLiteral("Ticket 305, HÉMATO : patient NON appelé, il attend de "
                                      "nouveau. L'écran de la salle n'en a rien su"),
                       QStringLiteral("Ticket 1, BIOCHIMIE : déjà appelé par un autre poste")};
}

// A refused call is said on the status bar and stays there through the automatic refreshes
// that follow it (the release, another desk's change), with the patient still selected while it
// waits, until the receptionist's next click; the day's list keeps each, in order.
void TestCalling::refusalsStayUntilTheNextClick() {
    QFETCH(bool, roomSpeaks);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, messages);
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    addCallsTable(db, true);
    db.execute(QStringLiteral("create exception REFUSED 'refusé'"));
    {
        store::Connection connection;
        db.connect(connection);
        // Refuses every calls table row for ticket 305, both the one the desk's voice writes and
        // the one handed to the room.
        connection.executeImmediate(
            QStringLiteral("create trigger REFUSE_CALLS for TIRVO_APPELS before insert as begin "
                           "if (new.NUM_PAS = '305') then exception REFUSED; end"));
    }
    std::optional<VoiceInTheRoom> settings;
    if (roomSpeaks)
        settings.emplace();
    StationFixture station(db);
    station.openDisplay();
    auto* bar = part<StationStatusBar>(*station.window, "statusBar");
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QStringList step = steps[i].split(u' ');
        const int patient = step[0].toInt();
        const QString analysis = step[1];
        const QString visit = station.patientTiles().tile(patient)->text(tileSlot::visitCode);
        const QString ticket = station.tickets().at(patient);
        station.clickPatient(patient);
        // Reset on each step, so only a step flagged "no" plays with a throwing player.
        station.player.duringPlay = nullptr;
        if (step.contains(QStringLiteral("taken")))
            setMark(db, visit, analysis, QStringLiteral("True"));
        if (step.contains(QStringLiteral("no"))) {
            station.player.duringPlay = [] {
                throw SoundDeviceError("Pas de son : le périphérique audio « hdmi » ne s'ouvre "
                                       "pas (No such device)");
            };
        }
        QVERIFY(station.clickAnalysis(analysis));
        QVERIFY2(station.message().startsWith(messages[i]), qPrintable(station.message()));
        const QStringList shown = station.shownAnalyses();
        const QString said = station.message();
        // The automatic refreshes that follow (the release, another desk's change).
        station.window->station().live().requestRebuild();
        station.window->station().live().requestRebuild();
        QCOMPARE(station.message(), said);
        QVERIFY(bar->messageLasts());
        if (station.tickets().contains(ticket))
            QCOMPARE(station.shownAnalyses(), shown);
    }
    // In order; a refusal may say more than one thing (the calls table's own failure first).
    QStringList listed;
    for (const MessageLog::Entry& entry : bar->messages().entries())
        listed << entry.text;
    // Matches the expected messages as an ordered subsequence of the log. Extra entries in
    // between, such as the calls table's own failure logged before a refusal, are allowed.
    qsizetype next = 0;
    for (const QString& entry : listed)
        if (next < messages.size() && entry.startsWith(messages[next]))
            ++next;
    QVERIFY2(next == messages.size(), qPrintable(listed.join(u'\n')));
    // A click on the message lists them with their times, and leaves the message.
    const QString last = station.message();
    // Clicking the centre of the message panel opens the menu listing the log, each entry led by
    // its time.
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->panelRect(StationStatusBar::messagePanel).center());
    auto* list = bar->findChild<QMenu*>(QStringLiteral("messageList"));
    QVERIFY(list);
    QStringList entries;
    for (const QAction* action : list->actions())
        entries << action->text();
    // The entries follow the log in order, then a separator and the clear action, hence two more
    // than were logged.
    QCOMPARE(entries.size(), listed.size() + 2); // the separator, "Effacer le message"
    QVERIFY2(
        entries.first().contains(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  "))),
        qPrintable(entries.first()));
    QVERIFY(entries[listed.size() - 1].endsWith(listed.last()));
    QCOMPARE(entries.last(), QStringLiteral("Effacer le message"));
    list->close();
    QCOMPARE(station.message(), last);
    // The receptionist acts: the message goes, the list keeps it.
    station.clickPatient(1);
    QCOMPARE(station.message(), QString());
    QCOMPARE(bar->messages().entries().size(), size_t(listed.size()));
}

// TestCalling is declared with Q_OBJECT in this source file, so the moc output included after this
// line is what defines its meta-object.
STATION_TEST_MAIN(TestCalling)
#include "test_calling.moc"
