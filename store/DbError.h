#pragma once

#include <stdexcept>

namespace store {

// A database request failed; what() carries the client library's message.
struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
    // Another transaction holds or changed the row: an update conflict, a deadlock or a lock
    // wait that ran out.
    DbError(const std::string& text, bool rowHeldElsewhere)
        : std::runtime_error(text), rowHeldElsewhere(rowHeldElsewhere) {}

    bool rowHeldElsewhere = false;
};

} // namespace store
