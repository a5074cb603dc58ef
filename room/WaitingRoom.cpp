/*
 * Keeps the screen's state from two streams: rows the follower reads, and starts reported by the
 * announcement queue. read numbers each row, records the read order of calls to be spoken, keeps
 * recent un-validations, and lists at once the calls not to be spoken. started then shows a call
 * unless an un-validation read after it withdrew it. The quiet timer, restarted at each start,
 * moves the shown call to the list after quietMs.
 */
#include "room/WaitingRoom.h"

#include "announce/Announce.h"
#include "room/AnnouncementQueue.h"
#include "room/CallFollower.h"

#include <algorithm>

namespace room {

namespace {

// Enough to cover the announcements that may still wait in the queue.
constexpr size_t keptUnvalidations = 64;
constexpr size_t keptWaiting = 1000;

// A ticket the room cannot say was never called out: it is neither shown nor listed.
bool sayable(const QString& ticket) {
    const std::optional<int> number = announce::ticketNumber(ticket);
    return number && *number >= 0 && *number <= announce::largestSpokenNumber;
}

bool sameCall(const RoomCall& a, const RoomCall& b) {
    return a.ticket == b.ticket && a.analysis == b.analysis;
}

} // namespace

WaitingRoom::WaitingRoom(CallFollower& follower, AnnouncementQueue& voice, int recentCount,
                         QObject* parent)
    : QObject(parent), queue(voice), recentCalls(recentCount) {
    connect(&follower, &CallFollower::callsRead, this, &WaitingRoom::read);
    connect(&queue, &AnnouncementQueue::started, this, &WaitingRoom::started);
    quiet.setSingleShot(true);
    quiet.setInterval(quietMs);
    connect(&quiet, &QTimer::timeout, this, &WaitingRoom::quietSpell);
}

void WaitingRoom::read(const std::vector<RoomCall>& fresh, const std::vector<RoomCall>& toSpeak) {
    bool listChanged = false;
    bool nowWaiting = false;
    for (const RoomCall& call : fresh) {
        const bool spoken = std::any_of(toSpeak.begin(), toSpeak.end(),
                                        [&call](const RoomCall& s) { return s.id == call.id; });
        // Rows come in id order, the order they were written in.
        const qint64 order = ++rowsRead;
        if (spoken)
            waitingOrder[call.id] = order;
        // The map is ordered by id, so with 1001 entries the smallest id is forgotten; if that
        // call later starts it counts as not withdrawn.
        if (waitingOrder.size() > keptWaiting)
            waitingOrder.erase(waitingOrder.begin());
        if (!call.spoken()) {
            unvalidations.push_back({call, order});
            if (unvalidations.size() > keptUnvalidations)
                unvalidations.erase(unvalidations.begin());
            // An un-validation of the call on screen clears it and stops the quiet timer, so the
            // screen goes back to waiting.
            if (shown && sameCall(*shown, call)) {
                shown.reset();
                quiet.stop();
                nowWaiting = true;
            }
        }
        // Calls to be spoken are listed only when they start. The others, an un-validation or a
        // sayable call, go straight to the list, where an un-validation removes its match.
        if (!spoken && (!call.spoken() || sayable(call.ticket)))
            listChanged = recentCalls.add(call) || listChanged;
    }
    if (listChanged)
        emit recentChanged();
    if (nowWaiting)
        emit waiting();
    for (const RoomCall& call : toSpeak)
        queue.add(call);
}

bool WaitingRoom::withdrawn(const RoomCall& call) const {
    const auto found = waitingOrder.find(call.id);
    if (found == waitingOrder.end())
        return false;
    const qint64 order = found->second;
    return std::any_of(unvalidations.begin(), unvalidations.end(),
                       [&call, order](const Unvalidation& u) {
                           // A call read as row 5 is withdrawn by an un-validation read as row 7,
                           // but not by one read as row 3.
                           return sameCall(u.call, call) && order < u.readOrder;
                       });
}

void WaitingRoom::started(const RoomCall& call) {
    const bool unvalidated = withdrawn(call);
    // Dropped at start whether or not the call is shown, so the map keeps only calls still
    // waiting.
    waitingOrder.erase(call.id);
    if (unvalidated || !sayable(call.ticket))
        return;
    // The number shown before goes to the list; the one now shown leaves it.
    bool listChanged = shown && recentCalls.add(*shown);
    listChanged = recentCalls.remove(call) || listChanged;
    if (listChanged)
        emit recentChanged();
    shown = call;
    quiet.start();
    emit announcing(call);
}

void WaitingRoom::quietSpell() {
    if (!shown)
        return;
    // The add result is not checked: once a call was shown, both signals are emitted.
    recentCalls.add(*shown);
    shown.reset();
    emit recentChanged();
    emit waiting();
}

} // namespace room
