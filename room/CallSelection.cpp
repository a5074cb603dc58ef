#include "room/CallSelection.h"

namespace room {

using store::RoomState;

QDateTime CallSelection::readFrom(QDate today) const {
    if (!lastRead.isValid())
        return QDateTime(today, QTime(0, 0));
    return lastRead.addMSecs(-lookBackMs);
}

bool CallSelection::forThisRoom(const RoomCall& call) const {
    if (!call.spoken())
        return false;
    if (call.voice == store::CallVoice::Desk && !rules.speakDeskCalls)
        return false;
    return call.room.isEmpty() || call.room == rules.name;
}

CallSelection::Taken CallSelection::take(const std::vector<RoomCall>& rows,
                                         const QDateTime& serverNow) {
    const bool first = !lastRead.isValid();
    Taken taken;
    for (RoomCall call : rows) {
        const auto [it, inserted] = seen.emplace(call.id, call.moment);
        if (!inserted) {
            if (it->second == call.moment)
                continue;
            // The same id at another moment: a row of a table made again.
            it->second = call.moment;
        }
        // A row dated ahead of the server (a writer's clock set wrong) counts from its reading;
        // `seen` keeps its own date, so that it is not taken again while reads still find it.
        if (serverNow.isValid() && call.moment > serverNow)
            call.moment = serverNow;
        taken.fresh.push_back(call);
        if (!forThisRoom(call))
            continue;
        // Unanswered rows are anyone's; a row this room answered and never finished is its own
        // to say again after a restart; any other answer belongs to another room.
        const bool open = call.state == RoomState::Unanswered ||
                          (first && call.answeredBy == rules.name &&
                           (call.state == RoomState::Queued || call.state == RoomState::Starting ||
                            call.state == RoomState::Announced));
        if (!open)
            continue;
        if (call.moment.msecsTo(serverNow) <= rules.maxDelayMs)
            taken.toSpeak.push_back(call);
        else if (call.voice == store::CallVoice::Room && call.state == RoomState::Unanswered)
            taken.late.push_back(call);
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
