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

// Who speaks a call: its own desk, a waiting room, or nobody said (an un-validation, or a row
// of an older station).
enum class CallVoice { Unsaid, Desk, Room };

// One row of the calls table. The moment is the server's time of the write.
struct CallRecord {
    QDateTime moment;
    QString station;
    DbText visitCode;
    DbText ticket;
    DbText analysisType;
    CallKind kind = CallKind::Call;
    CallVoice voice = CallVoice::Unsaid;
    // The waiting room the call is meant for (its room/name); empty: any.
    QString room;
};

// Where a call left to a waiting room stands (ETAT_SALLE): no room has answered yet, queued in
// one, about to start, started, heard to its end, not announced (with why), or given up by its
// desk before any room started it.
enum class RoomState { Unanswered, Queued, Starting, Announced, Heard, NotAnnounced, Abandoned };

QString roomStateCode(RoomState state);
RoomState roomStateFromCode(const QString& code);

// A room's answer for one row, as its desk reads it.
struct RoomAnswer {
    RoomState state = RoomState::Unanswered;
    QString reason; // why not announced (French)
    QString room;   // the room that answered
    int ahead = -1; // calls before it in that room's queue when it was queued; -1: not known
};

// Whether a waiting room is there: one answered within the last few seconds.
struct RoomPresence {
    bool tableThere = false; // the rooms' table exists (create-calls made it)
    bool alive = false;
    int waiting = 0; // calls in its queue at its last sign of life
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
