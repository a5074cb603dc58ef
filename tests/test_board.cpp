#include "BoardFixture.h"
#include "CallListWriter.h"
#include "StationTestMain.h"
#include "TestDatabase.h"
#include "board/TileBoard.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"
#include "store/CallListStatements.h"
#include "store/Connection.h"
#include "store/Query.h"

#include <QTimer>
#include <set>

using namespace store;

namespace {

const QDate workingDay(2026, 3, 2);

using Board = BoardFixture;

// The registration program adds visits of the working day, one analysis each.
void feedVisits(const TestDatabase& db, int firstTicket, int count) {
    Connection connection;
    db.connect(connection);
    CallListWriter writer(connection);
    for (int ticket = firstTicket; ticket < firstTicket + count; ++ticket) {
        CallListRow row;
        row.COD_RECH = QStringLiteral("02/03/2026%1").arg(ticket, 3, 10, QLatin1Char('0'));
        row.NUM_PAS = QString::number(ticket);
        row.NOM_PAS = QStringLiteral("Arrivé");
        row.PRE_PAS = QStringLiteral("Récemment");
        row.DAT_VIS = QDateTime(workingDay, QTime(0, 0));
        row.TYPE_PARA = QStringLiteral("HÉMATO");
        row.COLOR = 255;
        row.COLOR_SEXE = 16436871;
        writer.insert(row);
    }
}

// Two rows of tiles that stand apart otherwise than by one row step (a tile's height and the
// spacing), or an empty text when every row follows the one above it so.
QString unevenRows(const TileControl& tiles) {
    std::set<int> tops;
    for (int i = 0; i < tiles.tileCount(); ++i)
        tops.insert(tiles.tileRect(tiles.tile(i)).top());
    // No row at all (before the first build): nothing to compare, and no end() to step past.
    if (tops.empty())
        return {};
    for (auto above = tops.begin(), below = std::next(above);
         above != tops.end() && below != tops.end(); ++above, ++below) {
        if (*below - *above != tiles.scrollStep())
            return QStringLiteral("row %1 at %2, row %3 at %4 (board scrolled by %5)")
                .arg(std::distance(tops.begin(), above))
                .arg(*above)
                .arg(std::distance(tops.begin(), below))
                .arg(*below)
                .arg(tiles.scrollPosition());
    }
    return {};
}

} // namespace

class TestBoard : public QObject {
    Q_OBJECT
private slots:
    void waitingBoardShowsEveryWaitingVisitOnce();
    void analysesOfEachPatientTile_data();
    void analysesOfEachPatientTile();
    void patientTileTexts();
    void servedBoardSelectsTheFirstPatient();
    void dateWithoutRowsGivesEmptyAreas();
    void emptiedDateShowsEmptyBoardAndTimeOfDayIsCut();
    void namesAndKeysInEveryCharacterSet_data();
    void namesAndKeysInEveryCharacterSet();
    void rebuildRequestedDuringABuildStartsOver();
    void patientClickWhileTheBoardGrows_data();
    void patientClickWhileTheBoardGrows();
    void analysesShownFromTheRowsTheBoardWasBuiltFrom_data();
    void analysesShownFromTheRowsTheBoardWasBuiltFrom();
    void rowsStayEvenThroughLiveRebuildsOfAScrolledBoard_data();
    void rowsStayEvenThroughLiveRebuildsOfAScrolledBoard();
};

void TestBoard::waitingBoardShowsEveryWaitingVisitOnce() {
    TestDatabase db({QStringLiteral("board_cases.sql")});
    Board board(db, BoardKind::Waiting);
    board.board->rebuild();
    QStringList tickets = board.ticketsOnBoard();
    tickets.sort();
    // Visit 010 once although it has two kinds of waiting mark; no tile for the empty visit
    // code, none for the visit whose date carries a time of day; the build never stops.
    QCOMPARE(tickets, (QStringList{QStringLiteral("10"), QStringLiteral("10"),
                                   QStringLiteral("2/1"), QStringLiteral("É 3")}));
    for (int g = 0; g < board.analysisTiles.groupCount(); ++g)
        QVERIFY(!board.analysisTiles.group(g)->isVisible());
}

void TestBoard::analysesOfEachPatientTile_data() {
    QTest::addColumn<QString>("visit");
    QTest::addColumn<QStringList>("types");
    QTest::newRow("both waiting marks, another date too")
        << "02/03/2026010"
        << QStringList{QStringLiteral("HÉMATO"), QStringLiteral("BIOCHIMIE"),
                       QStringLiteral("URINES")};
    QTest::newRow("ticket with a slash")
        << "02/03/2026020" << QStringList{QStringLiteral("HÉMATO")};
    QTest::newRow("ticket with a blank and an accent")
        << "02/03/2026030" << QStringList{QStringLiteral("BIOCHIMIE")};
    QTest::newRow("second visit with ticket 10")
        << "02/03/2026040" << QStringList{QStringLiteral("GROUPAGE"), QStringLiteral("COAG")};
}

void TestBoard::analysesOfEachPatientTile() {
    QFETCH(QString, visit);
    QFETCH(QStringList, types);
    TestDatabase db({QStringLiteral("board_cases.sql")});
    Board board(db, BoardKind::Waiting);
    board.board->rebuild();
    QStringList shown = board.analysesOf(visit);
    shown.sort();
    types.sort();
    QCOMPARE(shown, types);
}

void TestBoard::patientTileTexts() {
    TestDatabase db({QStringLiteral("board_cases.sql")});
    Board board(db, BoardKind::Waiting);
    TileControl spare;
    const QColor defaultFill =
        spare.addTile(spare.addGroup(QStringLiteral("spare")))->gradientBeginColor();
    board.board->rebuild();
    for (int i = 0; i < board.patientTiles.tileCount(); ++i) {
        const Tile* tile = board.patientTiles.tile(i);
        QCOMPARE(tile->size(), TileSize::Large);
        QCOMPARE(tile->text(tileSlot::ticketAgain), tile->text(tileSlot::ticket));
        QCOMPARE(tile->textSlot(0).pointSize, 24);
        QVERIFY(tile->textSlot(0).bold);
        QCOMPARE(tile->textSlot(1).pointSize, 6);
        QVERIFY(!tile->textSlot(2).ownFont);
        if (tile->text(tileSlot::visitCode) == QLatin1String("02/03/2026020")) {
            // A NULL colour: the board's default fill, not black under the black ticket.
            QCOMPARE(tile->gradientBeginColor(), defaultFill);
            QCOMPARE(tile->gradientEndColor(), defaultFill);
            QCOMPARE(tile->text(tileSlot::patientName), QStringLiteral("Noël Jérôme"));
        }
        if (tile->text(tileSlot::visitCode) == QLatin1String("02/03/2026030"))
            QCOMPARE(tile->text(tileSlot::patientName), QStringLiteral(" Zoé"));
        if (tile->text(tileSlot::visitCode) == QLatin1String("02/03/2026010"))
            QCOMPARE(tile->gradientBeginColor(), QColor(255, 182, 193));
    }
    board.analysesOf(QStringLiteral("02/03/2026020"));
    const Tile* analysis = board.analysisTiles.tile(board.analysisTiles.tileCount() - 1);
    QCOMPARE(analysis->textSlot(2).pointSize, 20);
    QCOMPARE(analysis->gradientBeginColor(), defaultFill);
}

void TestBoard::servedBoardSelectsTheFirstPatient() {
    TestDatabase db({QStringLiteral("board_cases.sql")});
    Board board(db, BoardKind::Served);
    board.board->rebuild();
    // The visit date with a time of day is on the served list.
    QCOMPARE(board.ticketsOnBoard(), (QStringList{QStringLiteral("10"), QStringLiteral("50")}));
    QCOMPARE(board.patientTiles.focusedTile(), board.patientTiles.tile(0));
    QCOMPARE(board.shownAnalyses(), QStringList{QStringLiteral("SÉROLOGIE")});
    QCOMPARE(board.analysisTiles.groupCount(), 2);
}

void TestBoard::dateWithoutRowsGivesEmptyAreas() {
    TestDatabase db({QStringLiteral("board_cases.sql")});
    for (BoardKind kind : {BoardKind::Waiting, BoardKind::Served}) {
        Board board(db, kind);
        board.board->rebuild();
        QVERIFY(board.patientTiles.tileCount() > 0);
        board.date = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        board.board->rebuild();
        QCOMPARE(board.patientTiles.tileCount(), 0);
        QCOMPARE(board.analysisTiles.groupCount(), 0);
        QCOMPARE(board.analysisTiles.tileCount(), 0);
    }
}

void TestBoard::emptiedDateShowsEmptyBoardAndTimeOfDayIsCut() {
    TestDatabase db({QStringLiteral("board_cases.sql")});
    Board board(db, BoardKind::Waiting);
    board.date = QDateTime(workingDay, QTime(10, 15));
    board.board->rebuild();
    QCOMPARE(board.patientTiles.tileCount(), 4);
    board.date = QDateTime();
    board.board->rebuild();
    QCOMPARE(board.patientTiles.tileCount(), 0);
    QCOMPARE(board.analysisTiles.groupCount(), 0);
}

void TestBoard::namesAndKeysInEveryCharacterSet_data() {
    QTest::addColumn<QString>("charSet");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("analysis");
    QTest::newRow("UTF8") << "UTF8"
                          << "'Lefèvre'"
                          << "'HÉMATO'";
    QTest::newRow("WIN1252") << "WIN1252"
                             << "'Lefèvre'"
                             << "'HÉMATO'";
    QTest::newRow("NONE with Windows-1252 bytes") << "NONE"
                                                  << "x'4C6566E8767265'"
                                                  << "x'48C94D41544F'";
}

void TestBoard::namesAndKeysInEveryCharacterSet() {
    QFETCH(QString, charSet);
    QFETCH(QString, surname);
    QFETCH(QString, analysis);
    TestDatabase db({}, false, charSet);
    db.execute(QStringLiteral("insert into LISTE_TIRVO values (1, '02/03/2026001', '1', %1, "
                              "'Zoé', '2026-03-02', null, 'F', null, 255, %2, 1)")
                   .arg(surname, analysis));
    Board board(db, BoardKind::Waiting);
    board.board->rebuild();
    QCOMPARE(board.patientTiles.tileCount(), 1);
    QCOMPARE(board.patientTiles.tile(0)->text(tileSlot::patientName),
             charSet == QLatin1String("NONE") ? QStringLiteral("Lefèvre Zoé")
                                              : QStringLiteral("Lefèvre Zoé"));
    QCOMPARE(board.analysesOf(QStringLiteral("02/03/2026001")),
             QStringList{QStringLiteral("HÉMATO")});

    // The keys the tile carries are bound back by the validation and match the row.
    const auto keys = board.analysisTiles.tile(0)->userData().value<AnalysisTileKeys>();
    const auto text = statements::markServed();
    Query update(board.connection, text.lines, text.settings);
    update.bindText(0, keys.visit);
    update.bindText(1, keys.analysisType);
    QCOMPARE(update.execute(), 1);
    board.board->rebuild();
    QCOMPARE(board.patientTiles.tileCount(), 0);
}

void TestBoard::rebuildRequestedDuringABuildStartsOver() {
    TestDatabase db({QStringLiteral("board_cases.sql"), QStringLiteral("small_morning.sql")});
    Board board(db, BoardKind::Waiting);
    // Two requests arrive while the first build lets the message loop run (F9 held down, the
    // calendar closed twice); the second one also changes the date.
    int requests = 0;
    QTimer::singleShot(0, [&] {
        ++requests;
        board.board->rebuild();
    });
    QTimer::singleShot(0, [&] {
        ++requests;
        board.date = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        board.board->rebuild();
    });
    board.board->rebuild();
    QCOMPARE(requests, 2);
    QVERIFY(!board.board->isBuilding());
    // The last request wins: the board of 2026-03-01, once.
    QCOMPARE(board.ticketsOnBoard(), QStringList{QStringLiteral("1")});
    QCOMPARE(board.analysisTiles.groupCount(), 1);
}

void TestBoard::patientClickWhileTheBoardGrows_data() {
    QTest::addColumn<qint64>("messagesEveryMs");
    QTest::addColumn<int>("tilesAtTheFirstMessages");
    // As a board that takes long to build: the message loop runs after every patient.
    QTest::newRow("after every patient") << qint64(0) << 1;
    // A board built within the board's own interval is drawn once, complete, before the build
    // ends: the click still comes during the build.
    QTest::newRow("the board's own interval") << qint64(-1) << 3;
}

void TestBoard::patientClickWhileTheBoardGrows() {
    QFETCH(qint64, messagesEveryMs);
    QFETCH(int, tilesAtTheFirstMessages);
    TestDatabase db({QStringLiteral("small_morning.sql")});
    Board board(db, BoardKind::Waiting, false,
                messagesEveryMs < 0 ? std::nullopt : std::optional(messagesEveryMs));
    QStringList seen;
    QTimer::singleShot(0, [&] {
        QVERIFY(board.board->isBuilding());
        QCOMPARE(board.patientTiles.tileCount(), tilesAtTheFirstMessages);
        board.patientTiles.click(board.patientTiles.tile(0));
        seen = board.shownAnalyses();
    });
    board.board->rebuild();
    seen.sort();
    QCOMPARE(seen, (QStringList{QStringLiteral("BIOCHIMIE"), QStringLiteral("HÉMATO")}));
    QCOMPARE(board.board->rememberedPatient(), 0);
}

void TestBoard::analysesShownFromTheRowsTheBoardWasBuiltFrom_data() {
    QTest::addColumn<bool>("oneStatement");
    QTest::newRow("board statement") << true;
    QTest::newRow("per-visit statement") << false;
}

// A patient's analysis tiles are made when it is first shown: from the rows of its build, whatever
// the statements read since (another visit's analyses, a run that failed half-way).
void TestBoard::analysesShownFromTheRowsTheBoardWasBuiltFrom() {
    QFETCH(bool, oneStatement);
    TestDatabase db({QStringLiteral("board_cases.sql")});
    Board board(db, BoardKind::Waiting, oneStatement);
    board.board->rebuild();
    board.boardAnalyses->close();
    board.analyses->close();
    board.analyses->bindText(0, QStringLiteral("02/03/2026040"));
    board.analyses->open();
    QCOMPARE(board.analysesOf(QStringLiteral("02/03/2026010")),
             (QStringList{QStringLiteral("HÉMATO"), QStringLiteral("BIOCHIMIE"),
                          QStringLiteral("URINES")}));
    QCOMPARE(board.analysesOf(QStringLiteral("02/03/2026040")),
             (QStringList{QStringLiteral("GROUPAGE"), QStringLiteral("COAG")}));
}

void TestBoard::rowsStayEvenThroughLiveRebuildsOfAScrolledBoard_data() {
    // Steps: f the feeder adds twelve visits (six rows), l a live rebuild, r a rebuild by the
    // refresh button, e scroll to the end, d and u one step down and up, c a click on the last
    // patient (which a live rebuild keeps selected).
    QTest::addColumn<QString>("history");
    QTest::newRow("grown by live rebuilds, scrolled to the end") << "rfefllfelfl";
    QTest::newRow("scrolled by steps between live rebuilds") << "ffrdddlfddlul";
    QTest::newRow("a patient selected, then a refresh") << "fffrecelflrel";
    QTest::newRow("at the top") << "ffflfl";
}

// The patient board is one list: however it was rebuilt and scrolled, every row stands one row
// step below the one above it, with no band between them.
void TestBoard::rowsStayEvenThroughLiveRebuildsOfAScrolledBoard() {
    QFETCH(QString, history);
    TestDatabase db({QStringLiteral("small_morning.sql")});
    db.execute(QStringLiteral("alter sequence GEN_LISTE_TIRVO restart with 100"));
    // The message loop runs after every patient, so the board is painted as it grows.
    Board board(db, BoardKind::Waiting, true, 0);
    board.patientTiles.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board.patientTiles));
    TileControl& tiles = board.patientTiles;
    int nextTicket = 100;
    for (const QChar step : history) {
        switch (step.unicode()) {
        case 'f':
            feedVisits(db, nextTicket, 12);
            nextTicket += 12;
            break;
        case 'l':
            board.board->rebuildKeepingView();
            break;
        case 'r':
            board.board->rebuild();
            break;
        case 'e':
            tiles.setScrollPosition(tiles.maxScrollPosition());
            break;
        case 'd':
        case 'u':
            tiles.setScrollPosition(tiles.scrollPosition() +
                                    (step == u'd' ? 1 : -1) * tiles.scrollStep());
            break;
        case 'c':
            tiles.click(tiles.tile(tiles.tileCount() - 1));
            break;
        }
        QCoreApplication::processEvents();
        const QString uneven = unevenRows(tiles);
        QVERIFY2(uneven.isEmpty(), qPrintable(QStringLiteral("after %1: %2").arg(step, uneven)));
    }
    // More than one screen of rows, and more than ten.
    QVERIFY(tiles.tileCount() > 2 * 10);
    QVERIFY(tiles.contentHeight() > tiles.height());
}

STATION_TEST_MAIN(TestBoard)
#include "test_board.moc"
