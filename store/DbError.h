#pragma once

#include <stdexcept>

namespace store {

// A database request failed; what() carries the client library's message.
struct DbError : std::runtime_error {
    // What kind of failure, where the caller acts on it.
    enum class Cause {
        Other,
        // Another transaction changed the row and committed while this one waited for it, or
        // the two waited on each other: a new transaction sees the row as it is now.
        Conflict,
        // Another transaction still holds the row: the lock wait ran out, or a no-wait
        // transaction met the lock.
        Locked,
    };

    using std::runtime_error::runtime_error;
    DbError(const std::string& text, Cause why) : std::runtime_error(text), cause(why) {}

    Cause cause = Cause::Other;
};

} // namespace store
