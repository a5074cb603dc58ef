/*
 * Builds a TileBoard outside any window for tests. The constructor connects to the fixture
 * database, prepares the waiting or served statements, sizes two TileControl areas and hands them
 * with the statements to the board in a Parts record. ticketsOnBoard and shownAnalyses read back
 * what the areas show through StationFixture's shared helpers. analysesOf first clicks a patient
 * tile so that its analyses appear.
 */
#include "BoardFixture.h"

#include "StationFixture.h"
#include "platform/widgets/TileSlots.h"
#include "store/CallListStatements.h"

using namespace store;

BoardFixture::BoardFixture(const TestDatabase& db, BoardKind kind, bool oneStatement,
                           std::optional<qint64> messagesEveryMs) {
    db.connect(connection);
    const bool waiting = kind == BoardKind::Waiting;
    patients = statements::prepared(connection, waiting ? statements::waitingPatients()
                                                        : statements::servedPatients());
    analyses = statements::prepared(connection, waiting ? statements::waitingAnalysesOfVisit()
                                                        : statements::servedAnalysesOfVisit());
    boardAnalyses = statements::prepared(connection, waiting ? statements::boardWaitingAnalyses()
                                                             : statements::boardServedAnalyses());
    // Only the waiting board's patient statement is bound to the fixture's date and opened here;
    // the served one is left unopened.
    if (waiting) {
        patients->bindDate(0, date.date());
        patients->open();
    }
    TileBoard::applyAreaSettings(&patientTiles, QSize(150, 60));
    TileBoard::applyAreaSettings(&analysisTiles, QSize(140, 63));
    patientTiles.resize(730, 550);
    analysisTiles.resize(141, 479);
    TileBoard::Parts parts;
    parts.kind = kind;
    parts.patientTiles = &patientTiles;
    parts.patientGroup = patientTiles.addGroup(QStringLiteral("patientGroup"));
    parts.analysisTiles = &analysisTiles;
    parts.patients = patients.get();
    parts.analyses = analyses.get();
    // Without oneStatement the board gets no board-wide statement and reads analyses through the
    // per-visit one.
    parts.boardAnalyses = oneStatement ? boardAnalyses.get() : nullptr;
    parts.workingDate = [this] { return date; };
    parts.analysisClicked = [](Tile*) {};
    if (messagesEveryMs)
        parts.messagesEveryMs = *messagesEveryMs;
    board = std::make_unique<TileBoard>(parts);
}

QStringList BoardFixture::ticketsOnBoard() const {
    return tickets(patientTiles);
}

QStringList BoardFixture::analysesOf(const QString& visit) {
    for (int i = 0; i < patientTiles.tileCount(); ++i) {
        if (patientTiles.tile(i)->text(tileSlot::visitCode) == visit) {
            patientTiles.click(patientTiles.tile(i));
            return shownAnalyses();
        }
    }
    // Returned instead of throwing, so that a comparison in the test fails and shows that no tile
    // carried the visit code.
    return {QStringLiteral("no tile")};
}

QStringList BoardFixture::shownAnalyses() const {
    return ::shownAnalyses(analysisTiles);
}
