#include "room/CallSelection.h"

namespace room {

QDateTime CallSelection::readFrom(QDate today) const {
    if (!lastRead.isValid())
        return QDateTime(today, QTime(0, 0));
    return lastRead.addMSecs(-lookBackMs);
}

CallSelection::Taken CallSelection::take(const std::vector<RoomCall>& rows,
                                         const QDateTime& serverNow) {
    const bool first = !lastRead.isValid();
    Taken taken;
    for (RoomCall call : rows) {
        if (!seen.emplace(call.id, call.moment).second)
            continue;
        // A row dated ahead of the server (a writer's clock set wrong) counts from its reading;
        // `seen` keeps its own date, so that it is not taken again while reads still find it.
        if (serverNow.isValid() && call.moment > serverNow)
            call.moment = serverNow;
        taken.fresh.push_back(call);
        if (!first && call.spoken() && call.moment.msecsTo(serverNow) <= staleMs)
            taken.toSpeak.push_back(call);
    }
    // A row read once from an earlier moment than the next read's start is never read again.
    if (!serverNow.isValid())
        return taken;
    lastRead = serverNow;
    const QDateTime horizon = readFrom(QDate());
    for (auto it = seen.begin(); it != seen.end();)
        it = it->second < horizon ? seen.erase(it) : std::next(it);
    return taken;
}

} // namespace room
