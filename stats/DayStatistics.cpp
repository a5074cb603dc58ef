/*
 * Computes one day's figures from its visit rows and its call records. visitsOf groups the rows by
 * visit code and keeps the earliest registration of each visit and of each analysis type.
 * takeCalls counts calls per station and per hour and records first calls. takeWaits,
 * takeRecalledTickets and takeWaitingLine then read the finished visits, so the order in
 * computeDay matters: they need the first calls that takeCalls fills in. Every moment is a count
 * of seconds from the day's midnight.
 */
#include "stats/DayStatistics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace stats {

namespace {

constexpr qint64 quarterSeconds = 15 * 60;
constexpr qint64 daySeconds = 24 * 3600;

// Moments are counted in seconds of wall-clock time from the day's midnight: comparing and
// subtracting QDateTime values in local time converts them again each time, which a day of
// thousands of calls would feel.
using Moment = std::optional<qint64>;

Moment momentOf(const QDateTime& value, QDate day) {
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    // Example: 09:30:15 on the day gives 34215; the same time a day later gives 86400 + 34215 =
    // 120615, and a time on a day before is negative.
    return day.daysTo(value.date()) * daySeconds + value.time().msecsSinceStartOfDay() / 1000;
}

// An absent moment never wins: earlier(nullopt, 5) is 5 and earlier(3, 5) is 3; later works the
// same way with max.
Moment earlier(Moment a, Moment b) {
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

Moment later(Moment a, Moment b) {
    if (!a)
        return b;
    if (!b)
        return a;
    return std::max(*a, *b);
}

struct TypeState {
    Moment registered;
    Moment firstCall;
};

struct VisitState {
    QString ticket;
    Moment registered; // earliest registration of its rows
    Moment firstCall;
    bool waiting = false;
    int recalls = 0;
    std::map<QString, TypeState> types;
};

using Visits = std::map<QString, VisitState>;

Visits visitsOf(QDate date, const std::vector<store::VisitRow>& rows) {
    Visits visits;
    for (const store::VisitRow& row : rows) {
        // A visit code seen for the first time gets a fresh entry. The ticket of the last row
        // wins, and any row with a blank mark makes the visit waiting.
        VisitState& visit = visits[row.visitCode.toString()];
        // A registration stored with the date 1899-12-30 is placed on the requested day before it
        // becomes a moment.
        const Moment registered = momentOf(registrationMoment(row.registered, date), date);
        visit.ticket = row.ticket.toString();
        visit.registered = earlier(visit.registered, registered);
        visit.waiting = visit.waiting || row.mark.trimmed().isEmpty();
        TypeState& type = visit.types[row.analysisType.toString()];
        type.registered = earlier(type.registered, registered);
    }
    return visits;
}

StationFigures& stationOf(std::vector<StationFigures>& stations, const QString& name) {
    for (StationFigures& station : stations)
        if (station.station == name)
            return station;
    // stations.back() is returned so that the caller updates the entry in place; the reference is
    // valid only until the next push_back.
    stations.push_back({name});
    return stations.back();
}

// Counts the calls, and notes each visit's first call overall and per analysis type.
void takeCalls(DayStatistics& day, Visits& visits, const std::vector<store::CallRecord>& calls) {
    for (const store::CallRecord& call : calls) {
        // Every call, recall or unvalidation creates an entry for its station, even when its visit
        // is unknown.
        StationFigures& station = stationOf(day.perStation, call.station);
        const auto visit = visits.find(call.visitCode.toString());
        // Recalls and unvalidations are counted apart and never set a first call; only plain calls
        // reach the hourly counts and the waits.
        if (call.kind == store::CallKind::Recall) {
            ++day.recalls;
            ++station.recalls;
            if (visit != visits.end())
                ++visit->second.recalls;
            continue;
        }
        if (call.kind == store::CallKind::Unvalidation) {
            ++day.unvalidations;
            ++station.unvalidations;
            continue;
        }
        ++day.calls;
        ++station.calls;
        // clamp keeps the index within the 24 slots; an invalid moment's hour of -1 lands in slot
        // 0.
        ++day.callsPerHour[size_t(std::clamp(call.moment.time().hour(), 0, 23))];
        if (visit == visits.end())
            continue;
        const Moment moment = momentOf(call.moment, day.date);
        visit->second.firstCall = earlier(visit->second.firstCall, moment);
        const auto type = visit->second.types.find(call.analysisType.toString());
        // A call for a type the visit has no row of sets the visit's first call but no type's
        // first call.
        if (type != visit->second.types.end())
            type->second.firstCall = earlier(type->second.firstCall, moment);
    }
    std::sort(
        day.perStation.begin(), day.perStation.end(),
        [](const StationFigures& a, const StationFigures& b) { return a.station < b.station; });
}

WaitFigures waitFigures(const std::vector<double>& waits) {
    return {int(waits.size()), percentile(waits, 0.5), percentile(waits, 0.9)};
}

void takeWaits(DayStatistics& day, const Visits& visits) {
    std::vector<double> waits;
    std::map<QString, std::pair<std::vector<double>, int>> typeWaits;
    for (const auto& [code, visit] : visits) {
        // Waiting is counted for every visit, whether called or not.
        if (visit.waiting)
            ++day.waiting;
        if (!visit.firstCall)
            continue;
        ++day.called;
        // A called visit falls into exactly one of three cases. Example: registered at 08:00
        // (28800) and called at 08:25 (30300) gives a wait of 1500 seconds.
        if (!visit.registered)
            ++day.missingRegistration;
        else if (*visit.registered > *visit.firstCall)
            ++day.registrationAfterCall;
        else
            waits.push_back(double(*visit.firstCall - *visit.registered));
        for (const auto& [type, state] : visit.types) {
            if (!state.firstCall)
                continue;
            auto& [values, apart] = typeWaits[type];
            // Per type, a missing registration and a registration after the call are counted
            // together in apart.
            if (!state.registered || *state.registered > *state.firstCall)
                ++apart;
            else
                values.push_back(double(*state.firstCall - *state.registered));
        }
    }
    day.wait = waitFigures(waits);
    for (const auto& [type, entry] : typeWaits)
        day.perType.push_back({type, waitFigures(entry.first), entry.second});
}

void takeRecalledTickets(DayStatistics& day, const Visits& visits) {
    for (const auto& [code, visit] : visits)
        if (visit.recalls >= 2)
            day.recalledTickets.push_back({visit.ticket, code, visit.recalls});
    std::stable_sort(
        day.recalledTickets.begin(), day.recalledTickets.end(),
        [](const RecalledTicket& a, const RecalledTicket& b) { return a.recalls > b.recalls; });
}

// Visits whose wait is known or still running: registered, and not registered after their call.
void takeWaitingLine(DayStatistics& day, const Visits& visits, const QDateTime& now) {
    std::vector<std::pair<qint64, Moment>> spans;
    Moment last;
    for (const auto& [code, visit] : visits) {
        if (!visit.registered || (visit.firstCall && *visit.registered > *visit.firstCall))
            continue;
        spans.push_back({*visit.registered, visit.firstCall});
        last = later(last, later(visit.registered, visit.firstCall));
        // An uncalled visit stretches the line up to now, but only when now falls on the day
        // computed.
        if (!visit.firstCall && now.date() == day.date)
            last = later(last, momentOf(now, day.date));
    }
    if (spans.empty())
        return;
    const qint64 dayEnd = daySeconds - quarterSeconds;
    qint64 first = std::min_element(spans.begin(), spans.end())->first;
    // The first sample is rounded down to the hour: a first registration at 07:40 (27600) starts
    // the samples at 07:00 (25200).
    first = std::max<qint64>(0, first - first % 3600);
    // Adding 899 makes the last sample the first quarter at or after the latest moment. Example: a
    // last moment at 10:05 ends the samples at 10:15, and no sample goes past 23:45.
    const qint64 end = std::min(dayEnd, *last + quarterSeconds - 1);
    for (qint64 t = first; t <= end; t += quarterSeconds) {
        int waiting = 0;
        for (const auto& [registered, called] : spans)
            if (registered <= t && (!called || *called > t))
                ++waiting;
        day.waitingOverDay.push_back({QTime(0, 0).addSecs(int(t)), waiting});
    }
}

} // namespace

std::optional<double> percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    // Example: values 10, 20, 30, 40 with fraction 0.9 give rank 2.7, below 2 and above 3, so the
    // result is 30 + 0.7 × 10 = 37.
    const double rank = std::clamp(fraction, 0.0, 1.0) * double(values.size() - 1);
    const size_t below = size_t(std::floor(rank));
    // For fraction 1, below is the last index, so above is clamped to it and nothing past the end
    // is read.
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (rank - double(below)) * (values[above] - values[below]);
}

QDateTime registrationMoment(const QDateTime& stored, QDate day) {
    if (stored.isNull() || !stored.isValid())
        return QDateTime();
    // A stored date of 1899-12-30 carries only a time of day, which is put on the given day.
    if (stored.date() == QDate(1899, 12, 30))
        return QDateTime(day, stored.time());
    return stored;
}

DayStatistics computeDay(QDate date, const store::DayRecords& records, const QDateTime& now) {
    DayStatistics day;
    day.date = date;
    Visits visits = visitsOf(date, records.visits);
    day.registered = int(visits.size());
    takeCalls(day, visits, records.calls);
    takeWaits(day, visits);
    takeRecalledTickets(day, visits);
    takeWaitingLine(day, visits, now);
    return day;
}

} // namespace stats
