/*
 * Writes and reads the calls table TIRVO_APPELS, checks the waiting rooms' table TIRVO_SALLES, and
 * reads a day's call-list rows for the statistics. Every statement is prepared once, in the
 * constructor, on the one connection. exists caches, per attachment, whether the calls table is
 * there and whether it has the room columns, and write chooses its insert from that. A desk that
 * leaves a call to a room writes it, finds its row with lastWritten, then reads roomAnswer or
 * gives the call up with abandon; roomPresence tells whether a room is alive. The static members
 * return the scripts that create or drop the tables and the index.
 */
#include "store/CallsTable.h"

#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Firebird.h"
#include "store/Query.h"
#include "store/TableScript.h"

namespace store {

namespace {

// Midnight of the date. readDay binds it together with the next day's midnight as a half-open
// range, so a row stamped exactly at the next midnight belongs to the next day.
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

QString roomStateCode(RoomState state) {
    switch (state) {
    case RoomState::Unanswered:
        // Unanswered has no code, and it matches an ETAT_SALLE that no room has filled in yet.
        return QString();
    case RoomState::Queued:
        return QStringLiteral("EN_FILE");
    case RoomState::Starting:
        return QStringLiteral("DEBUT");
    case RoomState::Announced:
        return QStringLiteral("ANNONCE");
    case RoomState::Heard:
        return QStringLiteral("ENTENDU");
    case RoomState::NotAnnounced:
        return QStringLiteral("NON_ANNONCE");
    case RoomState::Abandoned:
        return QStringLiteral("ABANDON");
    }
    return QString();
}

// Codes are compared after trimming, so a padded "ANNONCE   " still matches. Unanswered is left
// out of the loop; a null, empty or unknown code falls through to it.
RoomState roomStateFromCode(const QString& code) {
    for (RoomState state : {RoomState::Queued, RoomState::Starting, RoomState::Announced,
                            RoomState::Heard, RoomState::NotAnnounced, RoomState::Abandoned})
        if (code.trimmed() == roomStateCode(state))
            return state;
    return RoomState::Unanswered;
}

// Unlike a room state, an unknown code gives no kind, and readDay skips such rows.
std::optional<CallKind> kindFromCode(const QString& code) {
    for (CallKind kind : {CallKind::Call, CallKind::Recall, CallKind::Unvalidation})
        if (code.trimmed() == kindCode(kind))
            return kind;
    return std::nullopt;
}

// lookUp returns, in one row, whether TIRVO_APPELS exists (FOUND) and whether it has ETAT_SALLE
// (ROOMS). Both inserts stamp MOMENT with the server's current_timestamp. lastRow looks back one
// minute only. giveUp touches a row only while its room state is null, EN_FILE or DEBUT. presence
// counts rooms seen within roomAliveSeconds whose name matches, or any room when ANY_ROOM is 1.
CallsTable::CallsTable(Connection& database)
    : connection(database),
      lookUp(std::make_unique<Query>(
          database,
          QStringList{QStringLiteral("select count(*) as FOUND, (select count(*) from "
                                     "RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                                     "'TIRVO_APPELS' and RDB$FIELD_NAME = 'ETAT_SALLE') as ROOMS"),
                      QStringLiteral("from RDB$RELATIONS where RDB$RELATION_NAME = "
                                     "'TIRVO_APPELS'")})),
      insertCall(std::make_unique<Query>(
          database,
          QStringList{QStringLiteral("insert into TIRVO_APPELS (MOMENT, POSTE, COD_RECH, NUM_PAS, "
                                     "TYPE_PARA, NATURE)"),
                      QStringLiteral("values (current_timestamp, :POSTE, :COD_RECH, :NUM_PAS, "
                                     ":TYPE_PARA, :NATURE)")})),
      insertRoomCall(std::make_unique<Query>(
          database,
          QStringList{QStringLiteral("insert into TIRVO_APPELS (MOMENT, POSTE, COD_RECH, NUM_PAS, "
                                     "TYPE_PARA, NATURE, VOIX, SALLE)"),
                      QStringLiteral("values (current_timestamp, :POSTE, :COD_RECH, :NUM_PAS, "
                                     ":TYPE_PARA, :NATURE, :VOIX, :SALLE)")})),
      lastRow(std::make_unique<Query>(
          database,
          QStringList{QStringLiteral("select max(ID_APPEL) as ID from TIRVO_APPELS"),
                      QStringLiteral("where MOMENT >= dateadd(-1 minute to current_timestamp) "
                                     "and POSTE = :POSTE and COD_RECH = :COD_RECH and TYPE_PARA = "
                                     ":TYPE_PARA and NATURE = :NATURE")})),
      answer(std::make_unique<Query>(
          database, QStringList{QStringLiteral("select ETAT_SALLE, MOTIF_SALLE, NOM_SALLE, AVANT "
                                               "from TIRVO_APPELS"),
                                QStringLiteral("where ID_APPEL = :ID")})),
      giveUp(std::make_unique<Query>(
          database,
          QStringList{QStringLiteral("update TIRVO_APPELS set ETAT_SALLE = 'ABANDON'"),
                      QStringLiteral("where ID_APPEL = :ID and (ETAT_SALLE is null or ETAT_SALLE "
                                     "in ('EN_FILE', 'DEBUT'))")})),
      presence(std::make_unique<Query>(
          database,
          QStringList{QStringLiteral("select count(*) as ALIVE, max(ATTENTE) as WAITING from "
                                     "TIRVO_SALLES"),
                      QStringLiteral("where VU >= dateadd(-%1 second to current_timestamp) and "
                                     "(NOM = :NOM or :ANY_ROOM = 1)")
                          .arg(roomAliveSeconds)})),
      roomsLookUp(std::make_unique<Query>(
          database, QStringList{QStringLiteral("select count(*) as FOUND from RDB$RELATIONS"),
                                QStringLiteral("where RDB$RELATION_NAME = 'TIRVO_SALLES'")})),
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

// Keeps the lines that begin with "alter " in the first column, one statement each. Each is
// trimmed and its last character, the statement terminator, is dropped.
QStringList CallsTable::roomColumns() {
    QStringList statements;
    for (const QString& line : tableScript("calls_room_columns.sql").split(u'\n'))
        if (line.startsWith(QLatin1String("alter ")))
            statements << line.trimmed().chopped(1);
    return statements;
}

QString CallsTable::roomsDefinition() {
    return tableScript("rooms_table.sql");
}

QString CallsTable::roomsRemoval() {
    return tableScript("rooms_table_drop.sql");
}

bool CallsTable::exists() {
    // A reconnection gives a new attachment, so the cached answer from the old one is not reused.
    // present and withRooms are always refreshed together.
    if (!connection.isOpen())
        throw DbError("Base de données non connectée");
    // Asked again while absent, so that a table made while the stations run is filled from the
    // next call on: one indexed lookup of the system tables per call.
    if (checkedAttachment == fb::attachmentOf(connection) && present)
        return present;
    lookUp->open();
    lookUp->first();
    present = !lookUp->eof() && lookUp->fieldInteger("FOUND") > 0;
    withRooms = present && lookUp->fieldInteger("ROOMS") > 0;
    lookUp->close();
    checkedAttachment = fb::attachmentOf(connection);
    return present;
}

// A missing table counts as success: nothing is written and true is returned. Station and room are
// cut to 60 characters. Parameters 5 and 6 exist only in the room insert, so they are bound only
// when withRooms is set.
bool CallsTable::write(const CallRecord& call) {
    try {
        if (!exists())
            return true;
        Query& insert = withRooms ? *insertRoomCall : *insertCall;
        insert.bindText(0, call.station.left(60));
        insert.bindText(1, call.visitCode);
        insert.bindText(2, call.ticket);
        insert.bindText(3, call.analysisType);
        insert.bindText(4, kindCode(call.kind));
        if (withRooms) {
            if (call.voice == CallVoice::Unsaid)
                insert.bindNull(5);
            else
                insert.bindText(5, call.voice == CallVoice::Desk ? QStringLiteral("POSTE")
                                                                 : QStringLiteral("SALLE"));
            if (call.room.isEmpty())
                insert.bindNull(6);
            else
                insert.bindText(6, call.room.left(60));
        }
        insert.execute();
        // Clearing failing lets the next failure after a success be reported again.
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

// Only the first failure of a run reaches the handler, until a write succeeds. Even with no
// handler set, failing is still raised.
void CallsTable::reportFailure(const QString& detail) {
    if (failing)
        return;
    failing = true;
    if (failureHandler)
        failureHandler(QStringLiteral("L'appel n'a pas été inscrit dans le journal des appels. ") +
                       detail);
}

// Matches on station, visit, analysis and kind within the last minute; the ticket is not bound. It
// takes the highest ID, so two identical calls in that minute give the newer row. It must run soon
// after write. A missing or null max reads as 0 and throws.
qint64 CallsTable::lastWritten(const CallRecord& call) {
    lastRow->bindText(0, call.station.left(60));
    lastRow->bindText(1, call.visitCode);
    lastRow->bindText(2, call.analysisType);
    lastRow->bindText(3, kindCode(call.kind));
    lastRow->open();
    lastRow->first();
    const qint64 id = lastRow->eof() || lastRow->isNull("ID") ? 0 : lastRow->fieldInteger("ID");
    lastRow->close();
    if (id == 0)
        throw DbError("La ligne de l'appel n'a pas été retrouvée dans TIRVO_APPELS");
    return id;
}

RoomAnswer CallsTable::roomAnswer(qint64 id) {
    answer->bindInteger(0, id);
    answer->open();
    answer->first();
    RoomAnswer read;
    // A missing row is read as not announced, with a reason, so the desk stops waiting for it.
    if (answer->eof()) {
        answer->close();
        // The table was made again: no room will ever answer for that row.
        read.state = RoomState::NotAnnounced;
        read.reason = QStringLiteral("la ligne de l'appel a disparu de TIRVO_APPELS");
        return read;
    }
    read.state = roomStateFromCode(answer->fieldText("ETAT_SALLE"));
    read.reason = answer->fieldText("MOTIF_SALLE").trimmed();
    read.room = answer->fieldText("NOM_SALLE").trimmed();
    // A null AVANT becomes -1, meaning the place in the queue is not known.
    read.ahead = answer->isNull("AVANT") ? -1 : answer->fieldInteger("AVANT");
    answer->close();
    return read;
}

// True only when a row changed, meaning the call was still unanswered, queued or starting. Once a
// room has announced it, or its row is gone, this is false.
bool CallsTable::abandon(qint64 id) {
    giveUp->bindInteger(0, id);
    return giveUp->execute() > 0;
}

RoomPresence CallsTable::roomPresence(const QString& room) {
    RoomPresence found;
    roomsLookUp->open();
    roomsLookUp->first();
    found.tableThere = !roomsLookUp->eof() && roomsLookUp->fieldInteger("FOUND") > 0;
    roomsLookUp->close();
    // Without the rooms' table the presence query is not run, and alive stays false with waiting
    // 0.
    if (!found.tableThere)
        return found;
    presence->bindText(0, room.left(60));
    // An empty room name sets ANY_ROOM, so any room seen recently counts. waiting is the largest
    // ATTENTE among the matching alive rooms, or 0 when none is alive or the value is null.
    presence->bindInteger(1, room.isEmpty() ? 1 : 0);
    presence->open();
    presence->first();
    found.alive = !presence->eof() && presence->fieldInteger("ALIVE") > 0;
    found.waiting =
        found.alive && !presence->isNull("WAITING") ? presence->fieldInteger("WAITING") : 0;
    presence->close();
    return found;
}

DayRecords CallsTable::readDay(QDate date) {
    DayRecords day;
    dayVisits->bindDateTime(0, dayStart(date));
    dayVisits->bindDateTime(1, dayStart(date.addDays(1)));
    dayVisits->open();
    // recordCount only sizes the reservation; the loop reads until eof.
    day.visits.reserve(size_t(dayVisits->recordCount()));
    for (dayVisits->first(); !dayVisits->eof(); dayVisits->next()) {
        VisitRow row;
        row.visitCode = dayVisits->fieldKey("COD_RECH");
        row.ticket = dayVisits->fieldKey("NUM_PAS");
        row.analysisType = dayVisits->fieldKey("TYPE_PARA");
        // A null TEMP_PAS leaves registered as a null QDateTime, which the statistics count apart.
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
    // Calls come ordered by moment, then ID, so two calls stamped at the same instant keep the
    // order they were written in.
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
