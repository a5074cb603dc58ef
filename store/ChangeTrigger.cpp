#include "store/ChangeTrigger.h"

#include "store/ChangeEvents.h"
#include "store/Connection.h"
#include "store/Query.h"

namespace store::changeTrigger {

QString installText() {
    return QStringLiteral("create or alter trigger %1 for LISTE_TIRVO\n"
                          "active after insert or update or delete position 0\n"
                          "as\n"
                          "begin\n"
                          "  post_event '%2';\n"
                          "end")
        .arg(QLatin1String(name), QLatin1String(ChangeEvents::eventName));
}

QString removeText() {
    return QStringLiteral("drop trigger %1").arg(QLatin1String(name));
}

void install(Connection& connection) {
    // One statement: its body holds semicolons that a script would split.
    connection.executeImmediate(installText());
}

void remove(Connection& connection) {
    if (installed(connection))
        connection.executeImmediate(removeText());
}

bool installed(Connection& connection) {
    Query query(connection, {QStringLiteral("select count(*) as FOUND from RDB$TRIGGERS"),
                             QStringLiteral("where RDB$TRIGGER_NAME = :NAME and "
                                            "coalesce(RDB$TRIGGER_INACTIVE, 0) = 0")});
    query.bindText(0, QString::fromLatin1(name));
    query.open();
    query.first();
    return query.fieldInteger("FOUND") > 0;
}

} // namespace store::changeTrigger
