#pragma once

#include "room/RoomCall.h"

#include <vector>

namespace room {

// The last calls the room shows, newest first. A recall of a listed call brings it back to the
// top; an un-validation takes that ticket's analysis off the list.
class RecentCalls {
public:
    explicit RecentCalls(int size) : capacity(size) {}

    // True when the list changed.
    bool add(const RoomCall& call);
    // Takes that ticket's analysis off the list; true when it was there.
    bool remove(const RoomCall& call);
    const std::vector<RoomCall>& calls() const { return list; }

private:
    int capacity;
    std::vector<RoomCall> list;
};

} // namespace room
