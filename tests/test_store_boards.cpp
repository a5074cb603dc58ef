// The boards read the analyses of all their visits by one statement. These tests build every
// fixture's boards both ways, the one statement and the per-visit query of each patient, and
// require the same tiles: texts, colours, keys, groups and their visibility, and the same guard.

#include "BoardFixture.h"
#include "StationTestMain.h"
#include "TestDatabase.h"
#include "board/TileBoard.h"
#include "platform/widgets/TileControl.h"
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

STATION_TEST_MAIN(TestStoreBoards)
#include "test_store_boards.moc"
