#pragma once

#include "store/CallRecords.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <array>
#include <optional>
#include <vector>

// The figures of one day computed from the call list and the calls table; plain functions over
// rows, so that they can be checked by hand.
namespace stats {

// Waits in seconds from registration (TEMP_PAS) to the first call.
struct WaitFigures {
    int patients = 0;
    std::optional<double> median;
    std::optional<double> ninetieth;
};

struct TypeFigures {
    QString analysisType;
    WaitFigures wait;
    // Calls of this type left out of the waits: no registration time, or one after the call.
    int apart = 0;
};

struct StationFigures {
    QString station;
    int calls = 0;
    int recalls = 0;
    int unvalidations = 0;
};

struct RecalledTicket {
    QString ticket;
    QString visitCode;
    int recalls = 0;
};

struct WaitingPoint {
    QTime time;
    int waiting = 0;
};

struct DayStatistics {
    QDate date;
    int registered = 0; // visits of the day
    int called = 0;     // visits of the day called at least once
    int waiting = 0;    // visits of the day with an analysis still waiting
    int calls = 0;
    int recalls = 0;
    int unvalidations = 0;
    WaitFigures wait;
    // Called visits left out of the waits, counted apart.
    int missingRegistration = 0;
    int registrationAfterCall = 0;
    std::vector<TypeFigures> perType;
    std::array<int, 24> callsPerHour{};
    // Visits registered and not yet called, every quarter of an hour.
    std::vector<WaitingPoint> waitingOverDay;
    std::vector<StationFigures> perStation;
    // Tickets recalled twice or more, most recalled first.
    std::vector<RecalledTicket> recalledTickets;
};

// The value below which the given fraction of the values lies, interpolated linearly between the
// two nearest ranks (rank fraction x (n - 1), counted from 0). Empty values give none.
std::optional<double> percentile(std::vector<double> values, double fraction);

// The moment of registration of a row: TEMP_PAS, or the visit's date with TEMP_PAS's time when
// the registration program stored a time of day alone (on the zero date 30/12/1899).
QDateTime registrationMoment(const QDateTime& stored, QDate day);

// now: the moment the figures are made; on the current day the waiting line runs up to it.
DayStatistics computeDay(QDate date, const store::DayRecords& records, const QDateTime& now);

} // namespace stats
