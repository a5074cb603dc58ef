#include "store/CallsTable.h"

#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Firebird.h"
#include "store/Query.h"
#include "store/TableScript.h"

namespace store {

namespace {

QDateTime dayStart(QDate date) {
    return QDateTime(date, QTime(0, 0));
}

} // namespace

QString kindCode(CallKind kind) {
    switch (kind) {
    case CallKind::Call:
        return QStringLiteral("APPEL");
    case CallKind::Recall:
        return QStringLiteral("RAPPEL");
    case CallKind::Unvalidation:
        return QStringLiteral("DEVALIDATION");
    }
    return QString();
}

std::optional<CallKind> kindFromCode(const QString& code) {
    for (CallKind kind : {CallKind::Call, CallKind::Recall, CallKind::Unvalidation})
        if (code.trimmed() == kindCode(kind))
            return kind;
    return std::nullopt;
}

CallsTable::CallsTable(Connection& database)
    : connection(database),
      lookUp(std::make_unique<Query>(
          database, QStringList{QStringLiteral("select count(*) as FOUND from RDB$RELATIONS"),
                                QStringLiteral("where RDB$RELATION_NAME = 'TIRVO_APPELS'")})),
      insertCall(std::make_unique<Query>(
          database,
          QStringList{QStringLiteral("insert into TIRVO_APPELS (MOMENT, POSTE, COD_RECH, NUM_PAS, "
                                     "TYPE_PARA, NATURE)"),
                      QStringLiteral("values (current_timestamp, :POSTE, :COD_RECH, :NUM_PAS, "
                                     ":TYPE_PARA, :NATURE)")})),
      dayVisits(std::make_unique<Query>(
          database,
          QStringList{
              QStringLiteral("select COD_RECH, NUM_PAS, TYPE_PARA, TEMP_PAS, VALIDE from "
                             "LISTE_TIRVO"),
              QStringLiteral("where DAT_VIS >= :DEBUT and DAT_VIS < :FIN and TYPE_PARA <> ''")})),
      dayCalls(std::make_unique<Query>(
          database,
          QStringList{
              QStringLiteral("select MOMENT, POSTE, COD_RECH, NUM_PAS, TYPE_PARA, NATURE from "
                             "TIRVO_APPELS"),
              QStringLiteral("where MOMENT >= :DEBUT and MOMENT < :FIN"),
              QStringLiteral("order by MOMENT, ID_APPEL")})) {}

CallsTable::~CallsTable() = default;

QString CallsTable::definition() {
    // Text columns are of character set NONE and wide enough in bytes for the widest key in
    // UTF-8: every key is stored with the bytes it arrived with, whatever the call list's
    // character set.
    return tableScript("calls_table.sql");
}

QString CallsTable::removal() {
    return tableScript("calls_table_drop.sql");
}

QString CallsTable::dateIndexDefinition() {
    return tableScript("calls_date_index.sql");
}

QString CallsTable::dateIndexRemoval() {
    return tableScript("calls_date_index_drop.sql");
}

bool CallsTable::exists() {
    if (!connection.isOpen())
        throw DbError("Base de données non connectée");
    // Asked again while absent, so that a table made while the stations run is filled from the
    // next call on: one indexed lookup of the system tables per call.
    if (checkedAttachment == fb::attachmentOf(connection) && present)
        return present;
    lookUp->open();
    lookUp->first();
    present = !lookUp->eof() && lookUp->fieldInteger("FOUND") > 0;
    lookUp->close();
    checkedAttachment = fb::attachmentOf(connection);
    return present;
}

bool CallsTable::write(const CallRecord& call) {
    try {
        if (!exists())
            return true;
        insertCall->bindText(0, call.station.left(60));
        insertCall->bindText(1, call.visitCode);
        insertCall->bindText(2, call.ticket);
        insertCall->bindText(3, call.analysisType);
        insertCall->bindText(4, kindCode(call.kind));
        insertCall->execute();
        failing = false;
        return true;
    } catch (const std::exception& error) {
        // The table may have been dropped or the link lost: look again at the next write.
        checkedAttachment = nullptr;
        reportFailure(QString::fromUtf8(error.what()));
        return false;
    }
}

void CallsTable::setFailureHandler(std::function<void(const QString&)> handler) {
    failureHandler = std::move(handler);
}

void CallsTable::reportFailure(const QString& detail) {
    if (failing)
        return;
    failing = true;
    if (failureHandler)
        failureHandler(QStringLiteral("L'appel n'a pas été inscrit dans le journal des appels. ") +
                       detail);
}

DayRecords CallsTable::readDay(QDate date) {
    DayRecords day;
    dayVisits->bindDateTime(0, dayStart(date));
    dayVisits->bindDateTime(1, dayStart(date.addDays(1)));
    dayVisits->open();
    day.visits.reserve(size_t(dayVisits->recordCount()));
    for (dayVisits->first(); !dayVisits->eof(); dayVisits->next()) {
        VisitRow row;
        row.visitCode = dayVisits->fieldKey("COD_RECH");
        row.ticket = dayVisits->fieldKey("NUM_PAS");
        row.analysisType = dayVisits->fieldKey("TYPE_PARA");
        if (!dayVisits->isNull("TEMP_PAS"))
            row.registered = dayVisits->fieldDateTime("TEMP_PAS");
        row.mark = dayVisits->fieldText("VALIDE");
        day.visits.push_back(std::move(row));
    }
    dayVisits->close();

    dayCalls->bindDateTime(0, dayStart(date));
    dayCalls->bindDateTime(1, dayStart(date.addDays(1)));
    dayCalls->open();
    day.calls.reserve(size_t(dayCalls->recordCount()));
    for (dayCalls->first(); !dayCalls->eof(); dayCalls->next()) {
        const std::optional<CallKind> kind = kindFromCode(dayCalls->fieldText("NATURE"));
        if (!kind)
            continue;
        CallRecord call;
        call.moment = dayCalls->fieldDateTime("MOMENT");
        call.station = dayCalls->fieldText("POSTE");
        call.visitCode = dayCalls->fieldKey("COD_RECH");
        call.ticket = dayCalls->fieldKey("NUM_PAS");
        call.analysisType = dayCalls->fieldKey("TYPE_PARA");
        call.kind = *kind;
        day.calls.push_back(std::move(call));
    }
    dayCalls->close();
    return day;
}

} // namespace store
