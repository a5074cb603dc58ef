#pragma once

#include "DemoVisits.h"
#include "store/CallRecords.h"
#include "store/Query.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <array>
#include <vector>

namespace store {
class Connection;
}

// The morning's work at two reception desks: each visit, in order of arrival, is called at the
// first free desk, one analysis after the other, until the given closing moment. A few calls are
// recalled, a few served analyses are put back on the waiting list.
class DemoDesks {
public:
    DemoDesks(const QDateTime& closing, quint32 seed);

    // Marks the rows of a visit that the desks serve before closing as served, and returns the
    // calls, recalls and un-validations made for them.
    std::vector<store::CallRecord> serve(std::vector<CallListRow>& rows, const QDateTime& arrival);

private:
    QDateTime closing;
    QRandomGenerator random;
    std::array<QDateTime, 2> freeAt;
    int visitsServed = 0;
};

// Adds calls of the past to the calls table, with their own moment rather than the server's
// time, as the demo and the benchmark need.
class PastCallWriter {
public:
    explicit PastCallWriter(store::Connection& connection);
    void insert(const store::CallRecord& call);

private:
    store::Query insertCall;
};
