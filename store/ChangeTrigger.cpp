#include "store/ChangeTrigger.h"

#include "store/ChangeEvents.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "store/TableScript.h"

namespace store {

namespace {

QString triggerText(const char* trigger, const char* table, const char* when, const char* event) {
    return tableScript("event_trigger.sql")
        .arg(QLatin1String(trigger), QLatin1String(table), QLatin1String(when),
             QLatin1String(event));
}

bool triggerInstalled(Connection& connection, const char* trigger) {
    Query query(connection, {QStringLiteral("select count(*) as FOUND from RDB$TRIGGERS"),
                             QStringLiteral("where RDB$TRIGGER_NAME = :NAME and "
                                            "coalesce(RDB$TRIGGER_INACTIVE, 0) = 0")});
    query.bindText(0, QString::fromLatin1(trigger));
    query.open();
    query.first();
    return query.fieldInteger("FOUND") > 0;
}

void dropTrigger(Connection& connection, const char* trigger) {
    if (triggerInstalled(connection, trigger))
        connection.executeImmediate(tableScript("trigger_drop.sql").arg(QLatin1String(trigger)));
}

} // namespace

namespace changeTrigger {

QString installText() {
    return triggerText(name, "LISTE_TIRVO", "insert or update or delete", ChangeEvents::eventName);
}

QString removeText() {
    return tableScript("trigger_drop.sql").arg(QLatin1String(name));
}

void install(Connection& connection) {
    // One statement: its body holds semicolons that a script would split.
    connection.executeImmediate(installText());
}

void remove(Connection& connection) {
    dropTrigger(connection, name);
}

bool installed(Connection& connection) {
    return triggerInstalled(connection, name);
}

} // namespace changeTrigger

namespace callsTrigger {

QString installText() {
    return triggerText(name, "TIRVO_APPELS", "insert", eventName);
}

void install(Connection& connection) {
    connection.executeImmediate(installText());
}

void remove(Connection& connection) {
    dropTrigger(connection, name);
}

bool installed(Connection& connection) {
    return triggerInstalled(connection, name);
}

} // namespace callsTrigger
} // namespace store
