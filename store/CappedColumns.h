#pragma once

#include "store/Rows.h"

#include <QString>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IMessageMetadata;
} // namespace Firebird

namespace store {

// Text the UTF8 connection cannot carry whole. The server describes a column of another character
// set as UTF8 of 4 bytes a character, and no text it sends is longer than 8,191 characters: a
// WIN1252 VARCHAR(32000) holding a longer value fails the whole fetch ("string right truncation"),
// whatever the client asks for in its output message, because the value is converted to that
// description first. Such a column is read instead as its own bytes, through a cast to OCTETS in a
// select around the statement, and keeps its own character set, so that a key read from it is
// bound back exactly.
struct CappedColumn {
    size_t position = 0;
    unsigned ownCharSet = 0;
};

// The columns of a statement's output the server may cut: table columns described as UTF8 at the
// largest length it describes whose own character set is not UTF8. Asks the database for their
// own character sets, only when a column is described at that length.
std::vector<CappedColumn> findCappedColumns(Firebird::IAttachment* attachment,
                                            Firebird::ITransaction* transaction,
                                            Firebird::IMessageMetadata* output);

// A select around `statement` (positional text) that returns the same columns under the same
// names, the capped ones as their own bytes.
QString readingOwnBytes(const QString& statement, const std::vector<Column>& columns,
                        const std::vector<CappedColumn>& capped);

// The columns of the select around the statement, described so that they read as the stored
// statement's: a capped column keeps its own character set, and fixed-length text its blanks rule.
std::vector<Column> ownBytesColumns(std::vector<Column> wrapped, const std::vector<Column>& stored,
                                    const std::vector<CappedColumn>& capped);

} // namespace store
