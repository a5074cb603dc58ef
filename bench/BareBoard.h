#pragma once

#include <QDate>
#include <QString>
#include <memory>

// The board's statements run through the bare Firebird client library (not our store layer):
// each statement prepared once, run in its own read-only read-committed transaction, its rows
// fetched into memory. The floor against which the station's rebuild is measured.
class BareBoard {
public:
    explicit BareBoard(const QString& database);
    ~BareBoard();
    BareBoard(const BareBoard&) = delete;
    BareBoard& operator=(const BareBoard&) = delete;

    // The patients query and the one statement of the analyses of all visits; returns the rows.
    int twoStatements(QDate day);
    // The patients query and the per-visit analyses query for each patient row; returns the rows.
    int perVisit(QDate day);

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
};
