/*
 * Keeps a bounded, newest-first list: add first drops every entry with the call's ticket and
 * analysis, then puts the call on top and trims the tail to capacity.
 */
#include "room/RecentCalls.h"

#include <algorithm>

namespace room {

bool RecentCalls::remove(const RoomCall& call) {
    const auto same = [&call](const RoomCall& listed) {
        return listed.ticket == call.ticket && listed.analysis == call.analysis;
    };
    const auto before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), same), list.end());
    return list.size() != before;
}

bool RecentCalls::add(const RoomCall& call) {
    const bool removed = remove(call);
    // An un-validation only removes, so its result says whether a matching entry was there.
    if (call.kind == store::CallKind::Unvalidation)
        return removed;
    if (capacity <= 0)
        return false;
    list.insert(list.begin(), call);
    if (list.size() > size_t(capacity))
        list.resize(size_t(capacity));
    return true;
}

} // namespace room
