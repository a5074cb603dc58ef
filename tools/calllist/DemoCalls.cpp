/*
 * Simulates two reception desks calling the analyses of demo visits, and writes those calls into
 * TIRVO_APPELS. DemoDesks keeps, for each desk, the moment it becomes free, and draws every delay
 * from one random generator seeded at construction. Each serve call takes the desk that is free
 * first and moves that desk's clock through the visit's rows, then stores the new free moment.
 * PastCallWriter binds each CallRecord's own moment rather than letting the server stamp it.
 */
#include "DemoCalls.h"

#include <algorithm>

namespace {

const QStringList desks = {QStringLiteral("Accueil 1"), QStringLiteral("Accueil 2")};

store::CallRecord callOf(const CallListRow& row, const QString& desk, const QDateTime& moment,
                         store::CallKind kind) {
    return {moment,
            desk,
            store::DbText::fromString(row.COD_RECH),
            store::DbText::fromString(row.NUM_PAS),
            store::DbText::fromString(row.TYPE_PARA),
            kind,
            store::CallVoice::Unsaid,
            QString()};
}

} // namespace

DemoDesks::DemoDesks(const QDateTime& closingMoment, quint32 seed)
    : closing(closingMoment), random(seed) {}

std::vector<store::CallRecord> DemoDesks::serve(std::vector<CallListRow>& rows,
                                                const QDateTime& arrival) {
    std::vector<store::CallRecord> calls;
    // Desk 0 takes the visit when both desks are free at the same moment or neither has served
    // yet.
    const size_t desk = freeAt[0] <= freeAt[1] ? 0 : 1;
    // Nobody is called in the first two minutes after registering.
    const QDateTime earliest = arrival.addSecs(120 + random.bounded(120));
    // A desk that has not served yet starts at earliest. Otherwise the visit waits for whichever
    // comes later, the desk or earliest.
    QDateTime moment = freeAt[desk].isNull() ? earliest : std::max(freeAt[desk], earliest);
    // A visit that cannot start before closing gets no calls. Its rows stay unchanged and it is
    // not counted in visitsServed.
    if (moment > closing)
        return calls;
    ++visitsServed;
    for (CallListRow& row : rows) {
        if (moment > closing)
            break;
        row.VALIDE = QStringLiteral("True");
        calls.push_back(callOf(row, desks.at(int(desk)), moment, store::CallKind::Call));
        // About one call in ten is recalled, one in forty a second time.
        const int recalls = random.bounded(40) == 0 ? 2 : (random.bounded(10) == 0 ? 1 : 0);
        for (int r = 1; r <= recalls; ++r)
            calls.push_back(
                callOf(row, desks.at(int(desk)), moment.addSecs(25 * r), store::CallKind::Recall));
        // Each analysis takes 60 to 149 seconds plus 25 per recall, so the next call follows the
        // last recall. For example, one recall and a draw of 30 move the clock 115 seconds.
        moment = moment.addSecs(60 + random.bounded(90) + 25 * recalls);
    }
    // Now and then the last analysis served was not done after all: it waits again.
    if (visitsServed % 11 == 0 && rows.back().VALIDE == QLatin1String("True")) {
        rows.back().VALIDE.clear();
        calls.push_back(callOf(rows.back(), desks.at(int(desk)), moment.addSecs(30),
                               store::CallKind::Unvalidation));
    }
    // The desk becomes free at the moment reached after its last analysis; the un-validation's
    // extra 30 seconds do not delay it.
    freeAt[desk] = moment;
    return calls;
}

PastCallWriter::PastCallWriter(store::Connection& connection)
    : insertCall(connection,
                 {QStringLiteral("insert into TIRVO_APPELS (MOMENT, POSTE, COD_RECH, NUM_PAS, "
                                 "TYPE_PARA, NATURE)"),
                  QStringLiteral("values (:MOMENT, :POSTE, :COD_RECH, :NUM_PAS, :TYPE_PARA, "
                                 ":NATURE)")}) {}

// Parameters follow the insert's column order, with the kind stored as its code from kindCode.
void PastCallWriter::insert(const store::CallRecord& call) {
    insertCall.bindDateTime(0, call.moment);
    insertCall.bindText(1, call.station);
    insertCall.bindText(2, call.visitCode);
    insertCall.bindText(3, call.ticket);
    insertCall.bindText(4, call.analysisType);
    insertCall.bindText(5, store::kindCode(call.kind));
    insertCall.execute();
}
