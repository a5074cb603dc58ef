#include "room/WaitingRoom.h"

#include "room/AnnouncementQueue.h"
#include "room/CallFollower.h"

#include <algorithm>

namespace room {

WaitingRoom::WaitingRoom(CallFollower& follower, AnnouncementQueue& voice, int recentCount,
                         QObject* parent)
    : QObject(parent), queue(voice), recentCalls(recentCount) {
    connect(&follower, &CallFollower::callsRead, this, &WaitingRoom::read);
    connect(&queue, &AnnouncementQueue::started, this, &WaitingRoom::started);
}

void WaitingRoom::read(const std::vector<RoomCall>& fresh, const std::vector<RoomCall>& toSpeak) {
    bool listChanged = false;
    for (const RoomCall& call : fresh) {
        const bool spoken = std::any_of(toSpeak.begin(), toSpeak.end(),
                                        [&call](const RoomCall& s) { return s.id == call.id; });
        if (!spoken)
            listChanged = recentCalls.add(call) || listChanged;
    }
    if (listChanged)
        emit recentChanged();
    for (const RoomCall& call : toSpeak)
        queue.add(call);
}

void WaitingRoom::started(const RoomCall& call) {
    // The number shown before goes to the list; the one now shown leaves it.
    bool listChanged = shown && recentCalls.add(*shown);
    listChanged = recentCalls.remove(call) || listChanged;
    if (listChanged)
        emit recentChanged();
    shown = call;
    emit announcing(call);
}

} // namespace room
