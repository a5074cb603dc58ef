/*
 * Tests the review window, which shows served call-list analyses by patient and can un-validate
 * one. Each test loads a fixture database and a started station (ReviewStation), shows a
 * ReviewWindow on it through ShownWindow, and drives it by clicking tiles on its patient and
 * analysis boards. Un-validation is checked in the VALIDE column of LISTE_TIRVO, on the window's
 * boards, on the main window's board and on the public display. Other tests cover the date the
 * window opens on, that a closed window keeps nothing, that input queued during un-validation is
 * dropped, and the layout and colours.
 */
#include "ShownReview.h"
#include "StationFixture.h"
#include "StationTestMain.h"
#include "TestDatabase.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"
#include "store/Query.h"
#include "ui/MainWindow.h"
#include "ui/RecentCallsStrip.h"
#include "ui/ReviewWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// The window is expected to open on this date, so it stands for the station's current day in these
// tests.
const QDate today(2026, 3, 2);
// The fixture most tests load.
const QStringList servedCalls = {QStringLiteral("served_calls.sql")};

// A fixture database and a station that went through its start on it.
struct ReviewStation {
    // Members are built in this order: the database, then the fixture on it, then main, which
    // refers to the window the fixture holds.
    TestDatabase db;
    StationFixture fixture;
    MainWindow& main;

    // The false and charSet go to TestDatabase unchanged. The single-byte test passes "NONE" as
    // character set.
    explicit ReviewStation(const QStringList& fixtures,
                           const QString& charSet = QStringLiteral("UTF8"))
        : db(fixtures, false, charSet), fixture(db), main(*fixture.window) {}

    // The served mark of one call-list row, read afresh.
    QString valide(int row) {
        // The query runs on the station's own connection, so it sees what the station's
        // un-validation wrote.
        store::Query query(
            main.station().connection(),
            {QStringLiteral("select VALIDE from LISTE_TIRVO where NUM_TIRVO = :NUM_TIRVO")});
        query.bindInteger(0, row);
        query.open();
        // A NULL column reads as the text "null", so tests compare one string either way. Put-back
        // rows read "null" and served ones read "True".
        return query.isNull("VALIDE") ? QStringLiteral("null") : query.fieldText("VALIDE");
    }
};

// A review window made the way the list button makes it, on the station.
ReviewWindow* reviewWindow(ReviewStation& station) {
    // Parented to the main window. destroyedWhenClosed checks that such a window is gone once
    // closed.
    return new ReviewWindow(station.main.station(), &station.main);
}

// The station's review window, shown.
struct ShownWindow : ShownReview {
    // The ShownReview base is built from the station's fixture. window is the shown ReviewWindow,
    // and these accessors read its current selection.
    explicit ShownWindow(ReviewStation& station) : ShownReview(station.fixture) {}

    // The last clicked analysis, the one the un-validation would put back: visit code and
    // analysis type; empty before any click.
    QString selectedVisit() const {
        // Without an analysis click, selectedAnalysis is empty and both accessors return an empty
        // string.
        const auto& keys = window->selectedAnalysis();
        return keys ? keys->visit.toString() : QString();
    }
    QString selectedType() const {
        const auto& keys = window->selectedAnalysis();
        return keys ? keys->analysisType.toString() : QString();
    }
};

// The analysis board keeps one group per patient and shows only the selected patient's, so this
// count should be 0 or 1.
int shownGroupCount(const TileControl& area) {
    int shown = 0;
    for (int g = 0; g < area.groupCount(); ++g)
        shown += area.group(g)->isVisible() ? 1 : 0;
    return shown;
}

// A linear search on the ticket slot. It returns null when no tile carries the ticket, so callers
// must check the result.
Tile* patientTile(const TileControl& area, const QString& ticket) {
    for (int i = 0; i < area.tileCount(); ++i)
        if (area.tile(i)->text(tileSlot::ticket) == ticket)
            return area.tile(i);
    return nullptr;
}

// Shows a patient's served analyses and clicks one of them by its type.
void pickAnalysis(const ShownWindow& window, const QString& ticket, const QString& type) {
    Tile* patient = patientTile(window.patients(), ticket);
    QVERIFY(patient);
    clickTile(window.patients(), patient);
    // The patient tile's keys hold the index of its analysis group, and that group holds only this
    // patient's analyses.
    const int shown = patient->userData().value<PatientTileKeys>().analysisGroup;
    const TileGroup* group = window.analyses().group(shown);
    for (int t = 0; t < group->tileCount(); ++t) {
        // The first tile whose type slot matches is clicked, so a patient with two tiles of one
        // type gets the first.
        if (group->tile(t)->text(tileSlot::analysisType) == type) {
            clickTile(window.analyses(), group->tile(t));
            return;
        }
    }
    QFAIL("no such analysis tile");
}

// The analyses the main board shows once the patient's tile is clicked; empty without a tile.
QStringList mainBoardAnalyses(ReviewStation& station, const QString& ticket) {
    // A patient without a tile on the main board has nothing shown there, so an empty list is
    // returned without any click.
    Tile* patient = patientTile(station.fixture.patientTiles(), ticket);
    if (!patient)
        return {};
    station.fixture.patientTiles().click(patient);
    return station.fixture.shownAnalyses();
}

} // namespace

class TestReview : public QObject {
    Q_OBJECT
private slots:
    void boardAfterABuild_data();
    void boardAfterABuild();
    void patientClickShowsItsAnalysesAndKeepsTheSelection();
    void unvalidate_data();
    void unvalidate();
    void unvalidateMatchesSingleByteKeysByTheirBytes();
    void unvalidateBeforeAnyClickSendsNothingButRebuildsBothBoards();
    void unvalidatedCallLeavesTheDisplay();
    void inputDuringUnvalidationIsDropped();
    void reopenedWindowStartsAfresh();
    void destroyedWhenClosed_data();
    void destroyedWhenClosed();
    void escapeDoesNotClose();
    void layoutOfTheReviewWindow();
};

// Each row sets the date shown and gives the expected patient tickets in order, plus the analyses
// of the first patient, whose group is shown after building.
void TestReview::boardAfterABuild_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("patients");
    QTest::addColumn<QStringList>("firstPatientAnalyses");
    QTest::newRow("today, on opening")
        << today << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}
        << QStringList{QStringLiteral("HÉMATO")};
    // On the ninth only ticket 3 shows, with two BIOCHIMIE analyses. The row's stored time of day
    // must not keep it off that day's board.
    QTest::newRow("a row with a time of day")
        << QDate(2026, 3, 9) << QStringList{QStringLiteral("3")}
        << QStringList{QStringLiteral("BIOCHIMIE"), QStringLiteral("BIOCHIMIE")};
    // A date whose rows are not served and a date with no rows both leave the boards empty.
    QTest::newRow("no served analysis") << QDate(2026, 2, 28) << QStringList{} << QStringList{};
    QTest::newRow("no row at all") << QDate(2025, 1, 1) << QStringList{} << QStringList{};
}

void TestReview::boardAfterABuild() {
    QFETCH(QDate, date);
    QFETCH(QStringList, patients);
    QFETCH(QStringList, firstPatientAnalyses);
    ReviewStation station(servedCalls);
    // The window opens on today, whatever the main window's working date.
    part<DateEdit>(station.main, "dateEdit")->setDate(QDate(2026, 3, 1));
    ShownWindow window(station);
    // The value is midnight of today, not the first of March just set on the main window.
    QCOMPARE(window.date()->value(), QDateTime(today, QTime(0, 0)));
    window.date()->setDate(date);

    QCOMPARE(tickets(window.patients()), patients);
    QCOMPARE(shownAnalyses(window.analyses()), firstPatientAnalyses);
    // Every patient has a group; only the first patient's is shown, and its tile has the focus.
    QCOMPARE(window.analyses().groupCount(), patients.size());
    if (patients.isEmpty()) {
        QCOMPARE(window.analyses().tileCount(), 0);
        QVERIFY(!window.patients().focusedTile());
        return;
    }
    QCOMPARE(window.patients().focusedTile(), window.patients().tile(0));
    QCOMPARE(shownGroupCount(window.analyses()), 1);
    QVERIFY(window.analyses().group(0)->isVisible());
}

// A patient click only shows that patient's analyses. The selection used by un-validation changes
// only on an analysis click and survives later patient clicks.
void TestReview::patientClickShowsItsAnalysesAndKeepsTheSelection() {
    ReviewStation station(servedCalls);
    ShownWindow window(station);
    QCOMPARE(window.selectedVisit(), QString());
    QCOMPARE(window.selectedType(), QString());

    clickTile(window.patients(), patientTile(window.patients(), QStringLiteral("2")));
    QCOMPARE(shownAnalyses(window.analyses()),
             (QStringList{QStringLiteral("SÉROLOGIE"), QStringLiteral("HÉMATO")}));
    QCOMPARE(window.selectedVisit(), QString());

    pickAnalysis(window, QStringLiteral("2"), QStringLiteral("SÉROLOGIE"));
    QCOMPARE(window.selectedVisit(), QStringLiteral("02/03/2026002"));
    QCOMPARE(window.selectedType(), QStringLiteral("SÉROLOGIE"));

    clickTile(window.patients(), patientTile(window.patients(), QStringLiteral("3")));
    // The analyses of a visit are not limited to the date shown.
    QCOMPARE(shownAnalyses(window.analyses()),
             (QStringList{QStringLiteral("BIOCHIMIE"), QStringLiteral("BIOCHIMIE")}));
    QCOMPARE(window.patients().focusedTile(), patientTile(window.patients(), QStringLiteral("3")));
    // Focus moved to patient 3, yet the selection is still the SÉROLOGIE analysis picked for
    // patient 2.
    QCOMPARE(window.selectedVisit(), QStringLiteral("02/03/2026002"));
    QCOMPARE(window.selectedType(), QStringLiteral("SÉROLOGIE"));
}

// rowsPutBack lists the NUM_TIRVO rows that must read null afterwards. shownAfter is the window's
// patient board right after the press, todayAfter the board once back on today, and mainBoardAfter
// the main board's analyses for the ticket.
void TestReview::unvalidate_data() {
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QDate>("shownWhenPressed");
    QTest::addColumn<QList<int>>("rowsPutBack");
    QTest::addColumn<QStringList>("shownAfter");
    QTest::addColumn<QStringList>("todayAfter");
    QTest::addColumn<QStringList>("mainBoardAfter");

    QTest::newRow("the patient's only served analysis: the patient leaves")
        << "1"
        << "HÉMATO" << today << QList<int>{1}
        << QStringList{QStringLiteral("2"), QStringLiteral("3")}
        << QStringList{QStringLiteral("2"), QStringLiteral("3")}
        << QStringList{QStringLiteral("HÉMATO"), QStringLiteral("BIOCHIMIE")};
    QTest::newRow("one of two served analyses: the patient stays")
        << "2"
        << "HÉMATO" << today << QList<int>{4}
        << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}
        << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}
        << QStringList{QStringLiteral("HÉMATO")};
    // Rows 5 and 6 share the visit and type, so both go back to null even though the window shows
    // the ninth. With them gone, the ninth shows no patient.
    QTest::newRow("every row with the keys, whatever its date")
        << "3"
        << "BIOCHIMIE" << QDate(2026, 3, 9) << QList<int>{5, 6} << QStringList{}
        << QStringList{QStringLiteral("1"), QStringLiteral("2")}
        << QStringList{QStringLiteral("BIOCHIMIE"), QStringLiteral("BIOCHIMIE")};
    // The analysis is picked on today, and the date is moved to the first before pressing. The
    // kept selection still puts row 3 back, and the first shows ticket 4.
    QTest::newRow("selection kept across a date change")
        << "2"
        << "SÉROLOGIE" << QDate(2026, 3, 1) << QList<int>{3} << QStringList{QStringLiteral("4")}
        << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}
        << QStringList{QStringLiteral("SÉROLOGIE")};
}

void TestReview::unvalidate() {
    QFETCH(QString, ticket);
    QFETCH(QString, type);
    QFETCH(QDate, shownWhenPressed);
    QFETCH(QList<int>, rowsPutBack);
    QFETCH(QStringList, shownAfter);
    QFETCH(QStringList, todayAfter);
    QFETCH(QStringList, mainBoardAfter);
    ReviewStation station(servedCalls);
    // Before un-validating, the analysis must be off the main board: either the patient has no
    // tile there or the tile lacks that type.
    QVERIFY(!patientTile(station.fixture.patientTiles(), ticket) ||
            !mainBoardAnalyses(station, ticket).contains(type));
    ShownWindow window(station);
    pickAnalysis(window, ticket, type);
    const QString visit = window.selectedVisit();
    window.date()->setDate(shownWhenPressed);

    QTest::mouseClick(window.unvalidateButton(), Qt::LeftButton);
    // Rows 2 and 8 are null in the fixture already. Every other row from 1 to 9 stays "True"
    // unless the row lists it.
    for (int row = 1; row <= 9; ++row)
        QCOMPARE(station.valide(row), rowsPutBack.contains(row) || row == 2 || row == 8
                                          ? QStringLiteral("null")
                                          : QStringLiteral("True"));
    QCOMPARE(tickets(window.patients()), shownAfter);
    // The press leaves the shown date and the selection as they were, so a second press would name
    // the same analysis.
    QCOMPARE(window.date()->date(), shownWhenPressed);
    QCOMPARE(window.selectedVisit(), visit);
    QCOMPARE(window.selectedType(), type);
    QCOMPARE(mainBoardAnalyses(station, ticket), mainBoardAfter);

    // Back to today, built afresh.
    window.date()->setDate(QDate());
    window.date()->setDate(today);
    QCOMPARE(tickets(window.patients()), todayAfter);
}

void TestReview::unvalidateMatchesSingleByteKeysByTheirBytes() {
    // Both analysis types read "HÉMATO"; only the bytes of the clicked one name its row.
    ReviewStation station({QStringLiteral("served_single_byte.sql")}, QStringLiteral("NONE"));
    ShownWindow window(station);
    QCOMPARE(shownAnalyses(window.analyses()),
             (QStringList{QStringLiteral("HÉMATO"), QStringLiteral("HÉMATO")}));
    // Twice the first shown tile is clicked and un-validated. Its row is chosen from its keys'
    // bytes, so the order of the two tiles does not matter.
    for (int first = 0; first < 2; ++first) {
        const auto keys = window.analyses().tile(0)->userData().value<AnalysisTileKeys>();
        const int row = keys.analysisType.bytes == QByteArray("H\xC9MATO") ? 1 : 2;
        clickTile(window.analyses(), window.analyses().tile(0));
        QCOMPARE(window.selectedType(), QStringLiteral("HÉMATO"));
        QTest::mouseClick(window.unvalidateButton(), Qt::LeftButton);
        QCOMPARE(station.valide(row), QStringLiteral("null"));
        // The other row is still served after the first pass and null after the second, once both
        // are put back.
        QCOMPARE(station.valide(3 - row),
                 first == 0 ? QStringLiteral("True") : QStringLiteral("null"));
    }
    // With both analyses put back, the only patient leaves the board.
    QCOMPARE(window.patients().tileCount(), 0);
}

// With no analysis selected, pressing writes nothing, yet it rebuilds the window's board and the
// main board from the database.
void TestReview::unvalidateBeforeAnyClickSendsNothingButRebuildsBothBoards() {
    ReviewStation station(servedCalls);
    ShownWindow window(station);
    // What other stations changed meanwhile shows once the button rebuilds both boards.
    station.db.execute(QStringLiteral(
        "update LISTE_TIRVO set VALIDE = 'True', DAT_VIS = '2026-03-02' where NUM_TIRVO = 8"));
    station.db.execute(QStringLiteral("insert into LISTE_TIRVO values (20, '02/03/2026020', '20', "
                                      "'Dupré', 'Noémie', '2026-03-02', null, 'F', null, 1, "
                                      "'COAG', 2)"));
    // The new unserved row is absent from the main board until the press rebuilds it.
    QVERIFY(!station.fixture.tickets().contains(QStringLiteral("20")));
    QTest::mouseClick(window.unvalidateButton(), Qt::LeftButton);
    // Ticket 5 shows up because row 8 was marked served for today directly in the database.
    QCOMPARE(tickets(window.patients()), (QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                                      QStringLiteral("3"), QStringLiteral("5")}));
    QVERIFY(station.fixture.tickets().contains(QStringLiteral("20")));
    QTest::mouseClick(window.unvalidateButton(), Qt::LeftButton);
    // The second press also sends nothing, so row 9 stays served.
    QCOMPARE(station.valide(9), QStringLiteral("True"));
    QCOMPARE(tickets(window.patients()), (QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                                      QStringLiteral("3"), QStringLiteral("5")}));
    QCOMPARE(window.selectedVisit(), QString());
    QCOMPARE(window.selectedType(), QString());
}

// The desk's public display shows a call no more once it is un-validated: neither as its number
// nor among the recent calls.
void TestReview::unvalidatedCallLeavesTheDisplay() {
    // A call is made the usual way from the main board, so the display shows ticket 305 with
    // HÉMATO, and the same call is added to the recent-calls strip.
    ReviewStation station({QStringLiteral("calling_morning.sql")});
    station.fixture.openDisplay();
    station.fixture.display->recentCallsStrip().show();
    station.fixture.clickPatient(3);
    QVERIFY(station.fixture.clickAnalysis(QStringLiteral("HÉMATO")));
    QCOMPARE(station.fixture.display->shownTicket(), QStringLiteral("305"));
    station.fixture.display->recentCallsStrip().addCall(QStringLiteral("305"),
                                                        QStringLiteral("HÉMATO"));
    ShownWindow window(station);
    pickAnalysis(window, QStringLiteral("305"), QStringLiteral("HÉMATO"));
    QTest::mouseClick(window.unvalidateButton(), Qt::LeftButton);
    // After the same analysis is un-validated in the review window, the display clears both its
    // ticket and its analysis, and the strip is emptied.
    QCOMPARE(station.fixture.display->shownTicket(), QString());
    QCOMPARE(station.fixture.display->shownAnalysis(), QString());
    QVERIFY(station.fixture.display->recentCallsStrip().tickets().isEmpty());
}

// Mouse input that arrives while the button's handler runs must be dropped rather than acted on
// afterwards.
void TestReview::inputDuringUnvalidationIsDropped() {
    ReviewStation station(servedCalls);
    QVERIFY(station.fixture.patientTiles().tileCount() >
            0); // its rebuild lets the message loop run
    ShownWindow window(station);
    pickAnalysis(window, QStringLiteral("2"), QStringLiteral("HÉMATO"));
    // Focus goes to the first patient, while ticket 2's HÉMATO analysis stays selected.
    clickTile(window.patients(), window.patients().tile(0));

    // A click on the second patient queued while the button's handler runs.
    const QPoint where = window.patients().tileRect(window.patients().tile(1)).center();
    // Press and release are posted, not sent, so they wait in the queue and are delivered only
    // when an event loop runs, such as the one the handler's rebuild runs.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            &window.patients(),
            new QMouseEvent(type, where, window.patients().mapToGlobal(where), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
    // click() runs the handler directly, and processEvents then delivers anything still queued.
    window.unvalidateButton()->click();
    QCoreApplication::processEvents();
    // Row 4 was put back, yet the focus and analysis board still belong to the first patient, so
    // the queued click on the second patient had no effect.
    QCOMPARE(station.valide(4), QStringLiteral("null"));
    QCOMPARE(window.patients().focusedTile(), window.patients().tile(0));
    QCOMPARE(shownAnalyses(window.analyses()), QStringList{QStringLiteral("HÉMATO")});
}

// A window closed with Retour must leave nothing behind: the next window starts on today with no
// selection.
void TestReview::reopenedWindowStartsAfresh() {
    ReviewStation station(servedCalls);
    {
        ShownWindow window(station);
        pickAnalysis(window, QStringLiteral("2"), QStringLiteral("HÉMATO"));
        window.date()->setDate(QDate(2026, 3, 1));
        QCOMPARE(window.selectedType(), QStringLiteral("HÉMATO"));
        QTest::mouseClick(window.returnButton(), Qt::LeftButton);
    }
    // The main window's date is moved off today to show that the new window does not take it.
    part<DateEdit>(station.main, "dateEdit")->setDate(QDate(2026, 3, 1));
    ShownWindow window(station);
    QCOMPARE(window.date()->value(), QDateTime(today, QTime(0, 0)));
    QCOMPARE(window.selectedVisit(), QString());
    QCOMPARE(window.selectedType(), QString());
    QCOMPARE(tickets(window.patients()),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Nothing was remembered from the closed window: the button still sends nothing.
    QTest::mouseClick(window.unvalidateButton(), Qt::LeftButton);
    // With no selection the press writes nothing, so row 4 keeps True.
    QCOMPARE(station.valide(4), QStringLiteral("True"));
    // Shown again while already on today, it still builds, and sees what was served meanwhile.
    station.db.execute(QStringLiteral(
        "update LISTE_TIRVO set VALIDE = 'True', DAT_VIS = '2026-03-02' where NUM_TIRVO = 8"));
    window->hide();
    window->show();
    QCOMPARE(tickets(window.patients()), (QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                                      QStringLiteral("3"), QStringLiteral("5")}));
}

// The rows close the window three ways: the tool button on a window run by exec(), close() as the
// close box would do, and the button on a window started through ReviewWindow::open.
void TestReview::destroyedWhenClosed_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Retour") << "Retour";
    QTest::newRow("close box") << "close box";
    QTest::newRow("Retour, through open()") << "open";
}

void TestReview::destroyedWhenClosed() {
    QFETCH(QString, how);
    ReviewStation station(servedCalls);
    QPointer<ReviewWindow> seen;
    bool modal = false;
    int patientsShown = 0;
    // exec() and open() run a modal loop, so the checks run from a zero-delay timer that fires
    // inside that loop, then close the window.
    QTimer::singleShot(0, [&] {
        // The window is found as the active modal widget. A null result means no ReviewWindow was
        // modal.
        seen = qobject_cast<ReviewWindow*>(QApplication::activeModalWidget());
        QVERIFY(seen);
        modal = seen->isModal() && seen->isVisible();
        patientsShown = part<TileControl>(*seen, "patientTiles")->tileCount();
        // close() stands for the title bar's close box. The other rows click the tool button named
        // closeButton.
        if (how == QStringLiteral("close box"))
            seen->close();
        else
            QTest::mouseClick(part<QToolButton>(*seen, "closeButton"), Qt::LeftButton);
    });
    if (how == QStringLiteral("open")) {
        ReviewWindow::open(station.main.station(), &station.main);
    } else {
        reviewWindow(station)->exec();
    }
    QVERIFY(modal);
    // The board was already built when the timer fired: three patients for today.
    QCOMPARE(patientsShown, 3);
    // Nothing here deletes the window, so a null QPointer shows it was destroyed after closing.
    QVERIFY(seen.isNull());
}

void TestReview::escapeDoesNotClose() {
    ReviewStation station(servedCalls);
    ShownWindow window(station);
    // The key is sent only once the window is exposed, so it reaches a window that can receive it.
    QVERIFY(QTest::qWaitForWindowExposed(window.window.data()));
    QTest::keyClick(window.window.data(), Qt::Key_Escape);
    QVERIFY(!window.window.isNull());
    QVERIFY(window->isVisible());
}

// Pins the window's size, fonts, geometries and colours to fixed values, then checks which parts
// move when it grows.
void TestReview::layoutOfTheReviewWindow() {
    ReviewStation station(servedCalls);
    ShownWindow window(station);
    QCOMPARE(window->windowTitle(), QStringLiteral("Liste TIRVO"));
    QCOMPARE(window->size(), QSize(856, 580));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Only the close box is offered, without minimize or maximize.
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(window->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(window->font().pixelSize(), 11);

    QCOMPARE(part<QWidget>(*window.window, "headerPanel")->geometry(), QRect(1, 1, 854, 49));
    QCOMPARE(window.returnButton()->geometry(), QRect(0, 0, 105, 49));
    QCOMPARE(window.returnButton()->text(), QStringLiteral("Retour"));
    QCOMPARE(part<QLabel>(*window.window, "dateCaption")->text(),
             QStringLiteral("Date de Travail"));
    QCOMPARE(window.unvalidateButton()->text(), QStringLiteral("dévalider D'tirvo"));
    QCOMPARE(window.unvalidateButton()->size(), QSize(187, 44));
    QCOMPARE(window.date()->width(), 132);
    // Patients end at x 678, the spacer covers 676 to 684, and the analysis column starts at 684.
    QCOMPARE(window.patients().geometry(), QRect(1, 50, 677, 531));
    QCOMPARE(window.analyses().geometry(), QRect(684, 50, 171, 529));
    QCOMPARE(part<QWidget>(*window.window, "analysisSpacer")->geometry(), QRect(676, 50, 8, 529));
    QCOMPARE(window.patients().itemSize(), QSize(150, 50));
    QCOMPARE(window.analyses().itemSize(), QSize(170, 80));
    // Both header buttons take no keyboard focus and share font, icon size and a non-null icon.
    for (QToolButton* button : {window.returnButton(), window.unvalidateButton()}) {
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->font().family(), QStringLiteral("Calibri"));
        QCOMPARE(button->font().pixelSize(), 16);
        QVERIFY(button->font().bold());
        QCOMPARE(button->iconSize(), QSize(32, 32));
        QVERIFY(!button->icon().isNull());
    }
    QCOMPARE(window.returnButton()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(part<QLabel>(*window.window, "dateCaption")->font().pixelSize(), 19);
    QCOMPARE(window.date()->editor()->alignment(), Qt::AlignCenter);
    QCOMPARE(window.date()->editor()->text(), QStringLiteral("02/03/2026"));
    QVERIFY(!window->selectedAnalysis());

    // The editor loses focus before the grab, so the colour read from it is the one it shows
    // without focus.
    window.date()->editor()->clearFocus();
    const QImage picture = window->grab().toImage();
    const QColor teal(0, 126, 153);
    QCOMPARE(picture.pixelColor(0, 0), teal);
    QCOMPARE(picture.pixelColor(450, 25), teal);                              // header band
    QCOMPARE(picture.pixelColor(680, 300), teal);                             // spacer
    QCOMPARE(picture.pixelColor(400, 500), QColor(Qt::white));                // patient area
    QCOMPARE(picture.pixelColor(770, 500), QColor(Qt::white));                // analysis column
    // The header origin 1, plus the button's offset 490 and 2 inside it, plus 3 pixels inward
    // gives (494, 6).
    QCOMPARE(picture.pixelColor(1 + 490 + 3, 1 + 2 + 3), QColor(70, 138, 2)); // button face
    QCOMPARE(picture.pixelColor(40, 60), QColor(255, 182, 193));              // first patient tile
    // The editor's point (3, 3) is mapped into window coordinates so it can be read from the same
    // grab.
    const QPoint inDate = window.date()->editor()->mapTo(window.window.data(), QPoint(3, 3));
    QCOMPARE(picture.pixelColor(inDate), QColor(255, 255, 221));

    // The header and the analysis column follow the window; the patient area keeps its place.
    window->resize(1000, 700);
    // 998 is the new width less 1 pixel on each side, just as 854 was for 856.
    QCOMPARE(part<QWidget>(*window.window, "headerPanel")->width(), 998);
    QCOMPARE(window.patients().geometry(), QRect(1, 50, 677, 531));
    // 1000 - 1 - 171 = 828, so the column keeps its width and a 1 pixel right margin. Its height
    // grows by the window's 120 pixels, from 529 to 649.
    QCOMPARE(window.analyses().geometry(), QRect(1000 - 1 - 171, 50, 171, 649));
}

STATION_TEST_MAIN(TestReview)
#include "test_review.moc"
