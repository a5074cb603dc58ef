#pragma once

#include "DemoVisits.h"

#include <memory>

namespace store {
class Connection;
class Query;
} // namespace store

// Writes the call list as the registration program does: it creates the table and adds rows.
class CallListWriter {
public:
    explicit CallListWriter(store::Connection& connection);
    ~CallListWriter();
    CallListWriter(const CallListWriter&) = delete;
    CallListWriter& operator=(const CallListWriter&) = delete;

    // The table, its sequence and its indexes, as one script.
    static QString tableDefinition();
    void createTable();
    void insert(const CallListRow& row);
    // Visits already registered on a date, so that new tickets continue the day's numbering.
    int visitCount(QDate date);

private:
    store::Connection& connection;
    std::unique_ptr<store::Query> insertRow;
    std::unique_ptr<store::Query> countVisits;
};
