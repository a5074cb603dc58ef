/*
 * Runs the analyses statement for a date, keeps the rows it fetched and indexes their row numbers
 * by visit code, so that a patient's analyses are found by one lookup. rowsOf gives a shared empty
 * list for a code the statement did not return.
 */
#include "board/AnalysesByVisit.h"

#include "store/Query.h"

namespace {

std::string_view view(QByteArrayView bytes) {
    return {bytes.data(), size_t(bytes.size())};
}

} // namespace

void AnalysesByVisit::load(store::Query& query, QDate date) {
    query.close();
    query.bindDate(0, date);
    // The second parameter, the next day as the end of the range, is bound only when the statement
    // has one.
    if (query.params().size() > 1)
        query.bindDate(1, date.addDays(1));
    query.open();
    const store::Rows fetched = query.rows();
    const int visitColumn = fetched.column("COD_RECH");
    std::unordered_map<std::string_view, std::vector<int>> grouped;
    for (int row = 0; row < fetched.count(); ++row)
        grouped[view(fetched.sentBytes(row, visitColumn))].push_back(row);
    // The views point into the fetched rows: the groups go before the rows they view.
    byVisit = std::move(grouped);
    loaded = fetched;
}

const std::vector<int>& AnalysesByVisit::rowsOf(QByteArrayView sentVisit) const {
    static const std::vector<int> none;
    const auto found = byVisit.find(view(sentVisit));
    return found == byVisit.end() ? none : found->second;
}
