#pragma once

#include "store/Query.h"

#include <QByteArray>
#include <QDate>

namespace store {

class Connection;

// The cheap check of a database without the change trigger: one small statement over the rows
// of a date whose result changes whenever a board of that date would (a row added or removed, a
// served mark, a name, a type or a colour changed).
class ChangeCheck {
public:
    explicit ChangeCheck(Connection& connection);

    // The rows of the date summed up; compare two to know whether something changed.
    QByteArray fingerprint(QDate date);

    static QStringList text();
    // Asks the server whether the link still holds (no statement, no transaction); a broken link
    // throws DbError and leaves the connection closed.
    static void ping(Connection& connection);

private:
    Query query;
};

} // namespace store
