#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <vector>

namespace store {
class Query;
}

// The analysis rows of a whole board, read by one statement and grouped by the bytes of their
// visit code, each group in the order the statement returned its rows.
class AnalysesByVisit {
public:
    // Runs the board's analyses statement for a date (the served one also takes the next day)
    // and groups its rows.
    void load(store::Query& query, QDate date);
    // The numbers of a visit's rows in the query, none for a visit it did not return.
    std::vector<int> rowsOf(const QByteArray& visit) const { return rows.value(visit); }

private:
    QHash<QByteArray, std::vector<int>> rows;
};
