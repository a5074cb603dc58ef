#pragma once

#include "store/CallRecords.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

namespace store {

class Connection;
class Query;

// The optional table of calls TIRVO_APPELS: one row per call, recall and un-validation made by
// any station, so that the day's waiting times and workload can be told afterwards. A lab that
// has not created it gets no row written and no error.
class CallsTable {
public:
    explicit CallsTable(Connection& connection);
    ~CallsTable();
    CallsTable(const CallsTable&) = delete;
    CallsTable& operator=(const CallsTable&) = delete;

    // The script that creates the table with the index the statistics read by, and the one that
    // removes it.
    static QString definition();
    static QString removal();
    // The day's visits are read by DAT_VIS: an index of ours on the call list when it has none
    // on that column (a year of visits is read in a few milliseconds instead of a whole scan).
    static QString dateIndexDefinition();
    static QString dateIndexRemoval();
    // What the rooms need of the calls table: one `alter table … add` a line, each to be run only
    // where its column is missing, so that a table of an older release is brought up to date.
    static QStringList roomColumns();
    // The rooms' sign of life (TIRVO_SALLES), and its removal.
    static QString roomsDefinition();
    static QString roomsRemoval();
    // A room that has not said it is alive for this long is taken as gone.
    static constexpr int roomAliveSeconds = 10;

    // Whether the database has the table. Once found, asked again only after a reconnection or
    // a failed write; while it is absent, asked every time.
    bool exists();
    // Whether the table has the rooms' columns, as exists() last found it.
    bool hasRoomColumns() const { return withRooms; }

    // Records one call in a short transaction of its own. Never throws: a failure returns false,
    // and only the first failure of a series (until a write succeeds again) is reported to the
    // handler, so a broken table costs one message, not one per call. Nothing is written, and
    // true is returned, when the table does not exist.
    bool write(const CallRecord& call);
    void setFailureHandler(std::function<void(const QString&)> handler);

    // The id of the last row this station wrote for that call (written within the last minute).
    // Throws DbError.
    qint64 lastWritten(const CallRecord& call);
    // The rooms' answer for a row. Throws DbError.
    RoomAnswer roomAnswer(qint64 id);
    // The desk stops waiting for a room: true when no room had started the call (it will not
    // now); false when one did meanwhile (read its answer). Throws DbError.
    bool abandon(qint64 id);
    // Whether the room named (empty: any) is alive. Throws DbError.
    RoomPresence roomPresence(const QString& room);

    // The call-list rows whose DAT_VIS falls on the date (with an analysis type), and the calls
    // made that day. Throws DbError.
    DayRecords readDay(QDate date);

private:
    void reportFailure(const QString& detail);

    Connection& connection;
    std::unique_ptr<Query> lookUp;
    std::unique_ptr<Query> insertCall;
    std::unique_ptr<Query> insertRoomCall;
    std::unique_ptr<Query> lastRow;
    std::unique_ptr<Query> answer;
    std::unique_ptr<Query> giveUp;
    std::unique_ptr<Query> presence;
    std::unique_ptr<Query> roomsLookUp;
    std::unique_ptr<Query> dayVisits;
    std::unique_ptr<Query> dayCalls;
    // The attachment the table was looked up on, by address only: a reconnection looks again.
    const void* checkedAttachment = nullptr;
    bool present = false;
    // The table has the rooms' columns (a table of an older release has not).
    bool withRooms = false;
    bool failing = false;
    std::function<void(const QString&)> failureHandler;
};

} // namespace store
