#pragma once

namespace store {

// Settings kept on a statement, as the call-list statements declare them. Rows are always fetched
// into memory in full, so the record count is the whole number of rows in every case.
struct QuerySettings {
    // Off: fixed-length text keeps its trailing blanks.
    bool trimFixedChar = true;
    // A command notes the number of the transaction it ran in (one more exchange with the
    // server), so that a later statement can find the row versions it wrote.
    bool notesTransaction = false;
};

} // namespace store
