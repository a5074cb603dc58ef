#pragma once

#include "store/DbText.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace store {

// What a row of the calls table records.
enum class CallKind { Call, Recall, Unvalidation };

// The text stored for a kind ("APPEL", "RAPPEL", "DEVALIDATION"), and back.
QString kindCode(CallKind kind);
std::optional<CallKind> kindFromCode(const QString& code);

// One row of the calls table. The moment is the server's time of the write.
struct CallRecord {
    QDateTime moment;
    QString station;
    DbText visitCode;
    DbText ticket;
    DbText analysisType;
    CallKind kind = CallKind::Call;
};

// One row of the call list of a day, as the statistics read it. The mark is VALIDE as stored.
struct VisitRow {
    DbText visitCode;
    DbText ticket;
    DbText analysisType;
    QDateTime registered; // TEMP_PAS; null when the row has none
    QString mark;
};

struct DayRecords {
    std::vector<VisitRow> visits;
    std::vector<CallRecord> calls; // in the order they were made
};

} // namespace store
