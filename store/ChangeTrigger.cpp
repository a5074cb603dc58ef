#include "store/ChangeTrigger.h"

#include "store/Connection.h"
#include "store/Query.h"

namespace store {

QString ChangeTrigger::installText() const {
    return QStringLiteral("create or alter trigger %1 for %2\n"
                          "active after %3 position 0\n"
                          "as\n"
                          "begin\n"
                          "  post_event '%4';\n"
                          "end")
        .arg(QLatin1String(name), QLatin1String(table), QLatin1String(when),
             QLatin1String(eventName));
}

void ChangeTrigger::install(Connection& connection) const {
    // One statement: its body holds semicolons that a script would split.
    connection.executeImmediate(installText());
}

void ChangeTrigger::remove(Connection& connection) const {
    if (installed(connection))
        connection.executeImmediate(QStringLiteral("drop trigger %1").arg(QLatin1String(name)));
}

bool ChangeTrigger::installed(Connection& connection) const {
    Query query(connection, {QStringLiteral("select count(*) as FOUND from RDB$TRIGGERS"),
                             QStringLiteral("where RDB$TRIGGER_NAME = :NAME and "
                                            "coalesce(RDB$TRIGGER_INACTIVE, 0) = 0")});
    query.bindText(0, QString::fromLatin1(name));
    query.open();
    query.first();
    return query.fieldInteger("FOUND") > 0;
}

} // namespace store
