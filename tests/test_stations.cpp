/*
 * Runs two StationFixture windows against one TestDatabase and checks what each station sees of
 * the other's work. The tests cover: a patient served at one station leaves the other's board
 * after a refresh; a second claim of an analysis already served is refused with a message and no
 * sound; a legacy single-byte analysis type is served and put back through its own row. ticketsOn
 * reads the ticket slot of each patient tile. putBack runs the markWaiting statement through a
 * station's own connection. keysOfShownAnalysis finds the row keys held by a visible analysis
 * tile. The stations share only the database: a board shows another station's change after its
 * refresh, while a claim is checked against the database when it is clicked.
 */
#include "StationFixture.h"
#include "StationTestMain.h"
#include "board/TileBoard.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"
#include "store/CallListStatements.h"
#include "store/Query.h"

#include <QPushButton>

// Two stations on one database of the loopback Firebird server that the test script starts.
class TestStations : public QObject {
    Q_OBJECT
private slots:
    void servedAtOneStationLeavesTheOthersBoard();
    void bothStationsCallingTheSameAnalysis();
    void singleByteAnalysisTypeIsServedAndPutBackByItsOwnRow();
};

namespace {

// Gives the ticket texts of the patient tiles from index 0 to tileCount. The tests compare the
// whole list, so both the order and the count matter.
QStringList ticketsOn(const StationFixture& station) {
    QStringList tickets;
    for (int i = 0; i < station.patientTiles().tileCount(); ++i)
        tickets << station.patientTiles().tile(i)->text(tileSlot::ticket);
    return tickets;
}

// What the review window's un-validation sends, from a station's connection.
void putBack(StationFixture& station, const AnalysisTileKeys& keys) {
    // markWaiting supplies the statement's lines and settings. Parameter 0 takes the visit code
    // and parameter 1 the analysis type.
    const auto text = store::statements::markWaiting();
    store::Query update(station.window->station().connection(), text.lines, text.settings);
    // The keys are bound as DbText, with their stored bytes, so the row is matched exactly as
    // written; in the single-byte test this is what picks the legacy row.
    update.bindText(0, keys.visit);
    update.bindText(1, keys.analysisType);
    update.execute();
}

// Returns the keys held in the userData of the first visible tile whose analysis-type text
// matches, in tile order, or default keys when there is none. Hidden tiles are skipped.
AnalysisTileKeys keysOfShownAnalysis(const StationFixture& station, const QString& type) {
    const TileControl* area = &station.analysisTiles();
    for (int i = 0; i < area->tileCount(); ++i)
        if (area->tile(i)->group()->isVisible() &&
            area->tile(i)->text(tileSlot::analysisType) == type)
            return area->tile(i)->userData().value<AnalysisTileKeys>();
    return {};
}

} // namespace

void TestStations::servedAtOneStationLeavesTheOthersBoard() {
    TestDatabase db({QStringLiteral("calling_morning.sql")}, true);
    StationFixture a(db);
    StationFixture b(db);
    // Before any call, B shows all four tickets of the morning script.
    QCOMPARE(ticketsOn(b), (QStringList{QStringLiteral("1"), QStringLiteral("007"),
                                        QStringLiteral("A12"), QStringLiteral("305")}));

    // A selects the patient at index 1, ticket 007, and serves SÉROLOGIE, which takes 007 off A's
    // board at once.
    a.clickPatient(1);
    QVERIFY(a.clickAnalysis(QStringLiteral("SÉROLOGIE")));
    QCOMPARE(ticketsOn(a),
             (QStringList{QStringLiteral("1"), QStringLiteral("A12"), QStringLiteral("305")}));
    // B drops 007 only when it refreshes.
    b.refresh();
    QCOMPARE(ticketsOn(b),
             (QStringList{QStringLiteral("1"), QStringLiteral("A12"), QStringLiteral("305")}));

    // B puts the served analysis back by its visit code and type; after A refreshes, 007 is back
    // in its former place in the order.
    putBack(b, {store::DbText::fromString(QStringLiteral("02/03/2026002")),
                store::DbText::fromString(QStringLiteral("SÉROLOGIE"))});
    a.refresh();
    QCOMPARE(ticketsOn(a), (QStringList{QStringLiteral("1"), QStringLiteral("007"),
                                        QStringLiteral("A12"), QStringLiteral("305")}));
}

void TestStations::bothStationsCallingTheSameAnalysis() {
    TestDatabase db({QStringLiteral("calling_morning.sql")}, true);
    StationFixture a(db);
    StationFixture b(db);
    // Both stations select ticket 1 and show the same waiting analyses, and A claims HÉMATO first.
    a.clickPatient(0);
    b.clickPatient(0);
    QVERIFY(a.clickAnalysis(QStringLiteral("HÉMATO")));
    // B still shows the analysis that A has just served: its claim finds nothing waiting.
    QVERIFY(b.clickAnalysis(QStringLiteral("HÉMATO")));
    QVERIFY(a.message().isEmpty());
    QCOMPARE(b.message(), QStringLiteral("Ticket 1, HÉMATO : déjà appelé par un autre poste"));
    // Only A's player received the call clips; the refused claim played nothing.
    QCOMPARE(a.player.clips, clips({"TADKIRA", "FA1"}));
    QCOMPARE(b.player.clips, QStringList());
    // B's call state keeps the ticket "0" rather than moving to ticket 1.
    QCOMPARE(b.callState().ticket, QStringLiteral("0"));
    // The HÉMATO row is marked "True", while BIOCHIMIE still has no mark, which is read back as an
    // empty string.
    QCOMPARE(a.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")),
             QStringLiteral("True"));
    QCOMPARE(a.mark(QStringLiteral("02/03/2026001"), QStringLiteral("BIOCHIMIE")), QString());
    // The refused claim also drops HÉMATO from B's list without a refresh, leaving BIOCHIMIE
    // alone.
    QCOMPARE(b.shownAnalyses(), QStringList{QStringLiteral("BIOCHIMIE")});
}

void TestStations::singleByteAnalysisTypeIsServedAndPutBackByItsOwnRow() {
    TestDatabase db({}, true, QStringLiteral("NONE"));
    // A legacy row: 'HÉMATO' stored as Windows-1252 bytes in a column of character set NONE,
    // next to the same visit's UTF-8 'HÉMATO' written by a newer program.
    db.execute(QStringLiteral(
        "insert into LISTE_TIRVO values (1, '02/03/2026001', '1', x'4C6566E8767265', 'Zoé', "
        "'2026-03-02', null, 'F', null, 255, x'48C94D41544F', 1)"));
    // This second row differs from the first only in the bytes of the analysis type.
    db.execute(QStringLiteral(
        "insert into LISTE_TIRVO values (2, '02/03/2026001', '1', x'4C6566E8767265', 'Zoé', "
        "'2026-03-02', null, 'F', null, 255, x'48C3894D41544F', 1)"));
    StationFixture a(db);
    a.clickPatient(0);
    // Both rows show the same text, so each type was decoded by its own encoding.
    QCOMPARE(a.shownAnalyses(), (QStringList{QStringLiteral("HÉMATO"), QStringLiteral("HÉMATO")}));
    // The keys are taken before the click, because serving removes the tile.
    const AnalysisTileKeys legacy = keysOfShownAnalysis(a, QStringLiteral("HÉMATO"));
    QVERIFY(a.clickAnalysis(QStringLiteral("HÉMATO")));
    QVERIFY(a.message().isEmpty());
    QCOMPARE(a.player.clips, clips({"TADKIRA", "FA1"}));
    QCOMPARE(a.selectedPatient(), 0);
    // One HÉMATO tile is left, so the click served exactly one of the two rows, and the patient
    // stays selected because an analysis is still waiting.
    QCOMPARE(a.shownAnalyses(), QStringList{QStringLiteral("HÉMATO")});

    // Putting back with the keys taken earlier brings the tile count back to two. This only
    // happens if those keys named the row that was served: a put-back of the row still waiting
    // would change nothing.
    putBack(a, legacy);
    a.refresh();
    a.clickPatient(0);
    QCOMPARE(a.shownAnalyses(), (QStringList{QStringLiteral("HÉMATO"), QStringLiteral("HÉMATO")}));
}

STATION_TEST_MAIN(TestStations)
#include "test_stations.moc"
