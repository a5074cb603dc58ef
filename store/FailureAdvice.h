#pragma once

#include <QString>

namespace store {

// The failures of the database a lab meets most, by what the station's user can do about them.
enum class DbFailure {
    Other,
    LoginRefused,
    NoPermission,
    ServerUnreachable,
    FileNotAccessible,
    LockConflict,
    UnknownTable,
    UnknownCharacterSet,
};

// What to do about a failure, in French; empty for Other.
QString adviceFor(DbFailure failure);

// The advice first, then the client library's own text, marked as such for support. Without
// advice, the library's text alone.
QString explainedFailure(DbFailure failure, const QString& libraryText);

} // namespace store
