// The boards read the analyses of all their visits by one statement. These tests build every
// fixture's boards both ways, the one statement and the per-visit query of each patient, and
// require the same tiles: texts, colours, keys, groups and their visibility, and the same guard.

#include "BoardFixture.h"
#include "StationTestMain.h"
#include "TestDatabase.h"
#include "board/TileBoard.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"
#include "store/CallListStatements.h"
#include "store/Connection.h"
#include "store/Query.h"

using namespace store;

namespace {

// One window's board on a fixture database, built either way.
struct Board : BoardFixture {
    Board(const TestDatabase& db, BoardKind kind, bool oneStatement)
        : BoardFixture(db, kind, oneStatement) {}

    static QString describe(const Tile* tile) {
        QStringList parts;
        for (int slot = 0; slot < Tile::TextCount; ++slot)
            parts << tile->text(slot);
        parts << tile->gradientBeginColor().name() << tile->gradientEndColor().name();
        const QVariant data = tile->userData();
        if (data.canConvert<PatientTileKeys>()) {
            const auto keys = data.value<PatientTileKeys>();
            parts << QString::fromLatin1(keys.visit.bytes.toHex())
                  << QString::number(keys.analysisGroup);
        } else {
            const auto keys = data.value<AnalysisTileKeys>();
            parts << QString::fromLatin1(keys.visit.bytes.toHex())
                  << QString::fromLatin1(keys.analysisType.bytes.toHex())
                  << QString::number(keys.analysisType.charSet);
        }
        return parts.join(u'|');
    }

    // Every tile and group of both areas once every patient was shown (a patient's analysis tiles
    // are made when it is first shown).
    QStringList build(QDate day) {
        date = QDateTime(day, QTime(0, 0));
        board->rebuild();
        const int guard = board->lastVisitAnalysisCount();
        for (int i = 0; i < patientTiles.tileCount(); ++i)
            patientTiles.click(patientTiles.tile(i));
        QStringList lines{QStringLiteral("guard %1").arg(guard)};
        for (int i = 0; i < patientTiles.tileCount(); ++i)
            lines << QStringLiteral("patient ") + describe(patientTiles.tile(i));
        for (int g = 0; g < analysisTiles.groupCount(); ++g) {
            const TileGroup* group = analysisTiles.group(g);
            lines << QStringLiteral("group %1 %2").arg(group->name()).arg(group->isVisible());
            for (int i = 0; i < group->tileCount(); ++i)
                lines << QStringLiteral("  analysis ") + describe(group->tile(i));
        }
        return lines;
    }
};

} // namespace

class TestStoreBoards : public QObject {
    Q_OBJECT
private slots:
    void sameBoardBothWays_data();
    void sameBoardBothWays();
    void fixedLengthVisitCodes();
    void longNameAmongOrdinaryRows_data();
    void longNameAmongOrdinaryRows();
};

void TestStoreBoards::sameBoardBothWays_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("charSet");
    for (const char* fixture : {"small_morning.sql", "calling_morning.sql", "board_cases.sql",
                                "served_calls.sql", "board_statements.sql"}) {
        for (const char* charSet : {"UTF8", "WIN1252", "NONE"})
            QTest::addRow("%s %s", fixture, charSet) << fixture << charSet;
    }
    QTest::addRow("served_single_byte.sql NONE") << "served_single_byte.sql"
                                                 << "NONE";
}

void TestStoreBoards::sameBoardBothWays() {
    QFETCH(QString, fixture);
    QFETCH(QString, charSet);
    TestDatabase db({fixture}, false, charSet);
    const QList<QDate> days = {QDate(2026, 3, 2),  QDate(2026, 3, 1), QDate(2026, 2, 27),
                               QDate(2026, 2, 28), QDate(2026, 3, 5), QDate(2026, 3, 9)};
    int tilesSeen = 0;
    for (const BoardKind kind : {BoardKind::Waiting, BoardKind::Served}) {
        Board perVisit(db, kind, false);
        Board oneStatement(db, kind, true);
        for (const QDate day : days) {
            const QStringList expected = perVisit.build(day);
            QCOMPARE(oneStatement.build(day), expected);
            QCOMPARE(oneStatement.board->lastVisitAnalysisCount(),
                     perVisit.analyses->recordCount());
            QCOMPARE(perVisit.board->lastVisitAnalysisCount(), perVisit.analyses->recordCount());
            tilesSeen += int(expected.size());
        }
    }
    QVERIFY(tilesSeen > 0);
}

// A registration program that declares the visit code CHAR: the patients query keeps its blanks,
// the board statement trims them, and each patient must still find its analyses.
void TestStoreBoards::fixedLengthVisitCodes() {
    TestDatabase db({}, false, QStringLiteral("UTF8"), TestDatabase::CallList::Absent);
    QString table = TestDatabase::fixture(QStringLiteral("calllist_table.sql"));
    table.replace(QStringLiteral("COD_RECH varchar(13)"), QStringLiteral("COD_RECH char(16)"));
    QVERIFY(table.contains(QStringLiteral("char(16)")));
    db.execute(table);
    db.execute(TestDatabase::fixture(QStringLiteral("small_morning.sql")));
    for (const BoardKind kind : {BoardKind::Waiting, BoardKind::Served}) {
        Board perVisit(db, kind, false);
        Board oneStatement(db, kind, true);
        const QStringList expected = perVisit.build(QDate(2026, 3, 2));
        QVERIFY(expected.filter(QStringLiteral("  analysis ")).size() > 0);
        QCOMPARE(oneStatement.build(QDate(2026, 3, 2)), expected);
    }
}

// A name column of another character set or length than the registration program's usual one:
// one patient's 32,000-character name used to empty both boards ("string right truncation"). Every
// patient must stay on the boards, built either way, the long name on its tile, and that patient's
// analysis must still be served by the keys its tile holds.
void TestStoreBoards::longNameAmongOrdinaryRows_data() {
    QTest::addColumn<QString>("databaseCharSet");
    QTest::addColumn<QString>("nameType");
    QTest::addColumn<QString>("longName");  // SQL, evaluated by the server
    QTest::addColumn<QString>("shownName"); // as the waiting board's patients query reads it
    const QString pairs = QStringLiteral("éa").repeated(16000);
    QTest::newRow("WIN1252 name in a UTF8 database")
        << "UTF8"
        << "varchar(32000) character set WIN1252"
        << "lpad(cast('' as varchar(1) character set WIN1252), 32000, "
           "cast(x'E961' as varchar(2) character set WIN1252))"
        << pairs;
    QTest::newRow("WIN1252 database")
        << "WIN1252"
        << "varchar(32000)"
        << "lpad(cast('' as varchar(1) character set WIN1252), 32000, "
           "cast(x'E961' as varchar(2) character set WIN1252))"
        << pairs;
    QTest::newRow("WIN1252 char name") << "WIN1252"
                                       << "char(20000)"
                                       << "cast(x'E961' as varchar(2) character set WIN1252)"
                                       << QStringLiteral("éa").leftJustified(20000);
    QTest::newRow("NONE database")
        << "NONE"
        << "varchar(32000)"
        << "lpad(cast('' as varchar(1) character set NONE), 32000, x'E961')" << pairs;
    QTest::newRow("UTF8 name at its longest") << "UTF8"
                                              << "varchar(8191)"
                                              << "lpad('', 8191, 'é')" << QString(8191, u'é');
}

void TestStoreBoards::longNameAmongOrdinaryRows() {
    QFETCH(QString, databaseCharSet);
    QFETCH(QString, nameType);
    QFETCH(QString, longName);
    QFETCH(QString, shownName);
    TestDatabase db({}, false, databaseCharSet, TestDatabase::CallList::Absent);
    QString table = TestDatabase::fixture(QStringLiteral("calllist_table.sql"));
    table.replace(QStringLiteral("NOM_PAS varchar(30)"), QStringLiteral("NOM_PAS ") + nameType);
    QVERIFY(table.contains(nameType));
    db.execute(table);
    db.execute(TestDatabase::fixture(QStringLiteral("small_morning.sql")));
    db.execute(QStringLiteral("insert into LISTE_TIRVO values (7, '02/03/2026004', '4', %1, "
                              "'Zoé', '2026-03-02', null, 'F', null, 255, 'HÉMATO', 12695295); "
                              "insert into LISTE_TIRVO values (8, '02/03/2026004', '4', %1, "
                              "'Zoé', '2026-03-02', null, 'F', 'True', 65280, 'COAG', 12695295)")
                   .arg(longName));
    const QString longVisit = QStringLiteral("02/03/2026004");
    const auto tileOf = [&](const BoardFixture& board) -> const Tile* {
        for (int i = 0; i < board.patientTiles.tileCount(); ++i) {
            if (board.patientTiles.tile(i)->text(tileSlot::visitCode) == longVisit)
                return board.patientTiles.tile(i);
        }
        return nullptr;
    };

    AnalysisTileKeys served;
    for (const bool oneStatement : {true, false}) {
        // The waiting board's patients query runs as the board is set up.
        std::unique_ptr<BoardFixture> board;
        QVERIFY_THROWS_NO_EXCEPTION(
            board = std::make_unique<BoardFixture>(db, BoardKind::Waiting, oneStatement));
        BoardFixture& waiting = *board;
        QVERIFY_THROWS_NO_EXCEPTION(waiting.board->rebuild());
        QCOMPARE(waiting.ticketsOnBoard(), (QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                                        QStringLiteral("3"), QStringLiteral("4")}));
        const Tile* tile = tileOf(waiting);
        QVERIFY(tile);
        QVERIFY(tile->text(tileSlot::patientName) == shownName + QStringLiteral(" Zoé"));
        QCOMPARE(waiting.analysesOf(longVisit), QStringList{QStringLiteral("HÉMATO")});
        QCOMPARE(waiting.analysesOf(QStringLiteral("02/03/2026001")),
                 (QStringList{QStringLiteral("HÉMATO"), QStringLiteral("BIOCHIMIE")}));
        // The tile control draws the long name inside its tile.
        QVERIFY(!waiting.patientTiles.grab().isNull());
        const TileGroup* group =
            waiting.analysisTiles.group(tile->userData().value<PatientTileKeys>().analysisGroup);
        served = group->tile(0)->userData().value<AnalysisTileKeys>();
    }

    const auto claim = statements::claimWaiting();
    Connection connection;
    db.connect(connection);
    Query claimQuery(connection, claim.lines, claim.settings);
    claimQuery.bindText(0, served.visit);
    claimQuery.bindText(1, served.analysisType);
    QCOMPARE(claimQuery.execute(), 1);

    for (const bool oneStatement : {true, false}) {
        BoardFixture waiting(db, BoardKind::Waiting, oneStatement);
        QVERIFY_THROWS_NO_EXCEPTION(waiting.board->rebuild());
        QCOMPARE(waiting.ticketsOnBoard(),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        BoardFixture review(db, BoardKind::Served, oneStatement);
        QVERIFY_THROWS_NO_EXCEPTION(review.board->rebuild());
        QVERIFY(tileOf(review));
        // Rows this long fill pages of their own, and the one statement's order on the row key
        // differs then from storage order: only the analyses themselves are compared.
        QStringList analyses = review.analysesOf(longVisit);
        analyses.sort();
        QCOMPARE(analyses, (QStringList{QStringLiteral("COAG"), QStringLiteral("HÉMATO")}));
    }
}

STATION_TEST_MAIN(TestStoreBoards)
#include "test_store_boards.moc"
