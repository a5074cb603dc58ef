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

    // Whether the database has the table. Once found, asked again only after a reconnection or
    // a failed write; while it is absent, asked every time.
    bool exists();

    // Records one call in a short transaction of its own. Never throws: a failure returns false,
    // and only the first failure of a series (until a write succeeds again) is reported to the
    // handler, so a broken table costs one message, not one per call. Nothing is written, and
    // true is returned, when the table does not exist.
    bool write(const CallRecord& call);
    void setFailureHandler(std::function<void(const QString&)> handler);

    // The call-list rows whose DAT_VIS falls on the date (with an analysis type), and the calls
    // made that day. Throws DbError.
    DayRecords readDay(QDate date);

private:
    void reportFailure(const QString& detail);

    Connection& connection;
    std::unique_ptr<Query> lookUp;
    std::unique_ptr<Query> insertCall;
    std::unique_ptr<Query> dayVisits;
    std::unique_ptr<Query> dayCalls;
    // The attachment the table was looked up on, by address only: a reconnection looks again.
    const void* checkedAttachment = nullptr;
    bool present = false;
    bool failing = false;
    std::function<void(const QString&)> failureHandler;
};

} // namespace store
