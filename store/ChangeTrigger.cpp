#include "store/ChangeTrigger.h"

#include "store/ChangeEvents.h"
#include "store/Connection.h"
#include "store/Query.h"

namespace store {

namespace {

QString triggerText(const char* trigger, const char* table, const char* when, const char* event) {
    return QStringLiteral("create or alter trigger %1 for %2\n"
                          "active after %3 position 0\n"
                          "as\n"
                          "begin\n"
                          "  post_event '%4';\n"
                          "end")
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
        connection.executeImmediate(QStringLiteral("drop trigger %1").arg(QLatin1String(trigger)));
}

} // namespace

namespace changeTrigger {

QString installText() {
    return triggerText(name, "LISTE_TIRVO", "insert or update or delete", ChangeEvents::eventName);
}

QString removeText() {
    return QStringLiteral("drop trigger %1").arg(QLatin1String(name));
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
