#pragma once

#include "store/Rows.h"

#include <QByteArrayView>
#include <QDate>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace store {
class Query;
}

// The analysis rows of a whole board, read by one statement and grouped by their visit code, each
// group in the order the statement returned its rows.
class AnalysesByVisit {
public:
    // Runs the board's analyses statement for a date (the served one also takes the next day)
    // and groups its rows. A run that fails leaves the rows loaded before.
    void load(store::Query& query, QDate date);
    // The numbers of a visit's rows in rows(), none for a visit the statement did not return. The
    // visit is given by its code's bytes as the server sends them, which a patient row of the same
    // table sends alike.
    const std::vector<int>& rowsOf(QByteArrayView sentVisit) const;
    const store::Rows& rows() const { return loaded; }

private:
    store::Rows loaded;
    // Keyed by views of the codes in the loaded rows. Qt's byte-array hash costs a third of a
    // microsecond a key here; the standard one a fraction of that.
    std::unordered_map<std::string_view, std::vector<int>> byVisit;
};
