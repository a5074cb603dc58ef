#pragma once

#include "TestDatabase.h"
#include "board/TileBoard.h"
#include "platform/widgets/TileControl.h"
#include "store/Connection.h"
#include "store/Query.h"

#include <QDateTime>
#include <memory>
#include <optional>

// One window's board on a fixture database, without the window around it: its analyses read by
// the per-visit statement, or with oneStatement by the board's single statement; the message loop
// runs during a build as often as the board's own setting says, or as messagesEveryMs says.
struct BoardFixture {
    BoardFixture(const TestDatabase& db, BoardKind kind, bool oneStatement = false,
                 std::optional<qint64> messagesEveryMs = {});

    QStringList ticketsOnBoard() const;
    // The analysis types shown, after a click on the patient tile with that visit code.
    QStringList analysesOf(const QString& visit);
    QStringList shownAnalyses() const;

    store::Connection connection;
    std::unique_ptr<store::Query> patients;
    std::unique_ptr<store::Query> analyses;
    std::unique_ptr<store::Query> boardAnalyses;
    TileControl patientTiles;
    TileControl analysisTiles;
    std::unique_ptr<TileBoard> board;
    QDateTime date{QDate(2026, 3, 2), QTime(0, 0)};
};
