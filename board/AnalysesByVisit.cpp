#include "board/AnalysesByVisit.h"

#include "store/Query.h"

void AnalysesByVisit::load(store::Query& query, QDate date) {
    query.close();
    query.bindDate(0, date);
    if (query.params().size() > 1)
        query.bindDate(1, date.addDays(1));
    query.open();
    rows.clear();
    const int count = query.recordCount();
    for (int row = 0; row < count; ++row) {
        query.seek(row);
        rows[query.fieldKey("COD_RECH").bytes].push_back(row);
    }
}
