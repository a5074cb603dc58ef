/*
 * Builds, installs, drops and detects a trigger that posts an event when its table changes. The
 * install text comes from the event_trigger.sql script, filled with the trigger's name, table,
 * statements and event. Dropping is done only when the trigger is found, and finding it reads the
 * system trigger table.
 */
#include "store/ChangeTrigger.h"

#include "store/Connection.h"
#include "store/Query.h"
#include "store/TableScript.h"

namespace store {

QString ChangeTrigger::installText() const {
    // Fills %1 to %4 of the script, in order, with the name, the table, the statements that post
    // and the event name.
    return tableScript("event_trigger.sql")
        .arg(QLatin1String(name), QLatin1String(table), QLatin1String(when),
             QLatin1String(eventName));
}

void ChangeTrigger::install(Connection& connection) const {
    // One statement: its body holds semicolons that a script would split.
    connection.executeImmediate(installText());
}

void ChangeTrigger::remove(Connection& connection) const {
    if (installed(connection))
        connection.executeImmediate(tableScript("trigger_drop.sql").arg(QLatin1String(name)));
}

bool ChangeTrigger::installed(Connection& connection) const {
    // Counts the triggers with that name whose inactive flag is 0 or NULL, so a trigger that
    // exists but is deactivated reads as absent.
    Query query(connection, {QStringLiteral("select count(*) as FOUND from RDB$TRIGGERS"),
                             QStringLiteral("where RDB$TRIGGER_NAME = :NAME and "
                                            "coalesce(RDB$TRIGGER_INACTIVE, 0) = 0")});
    query.bindText(0, QString::fromLatin1(name));
    query.open();
    query.first();
    return query.fieldInteger("FOUND") > 0;
}

} // namespace store
