/*
 * Recognises the two trigger commands and carries them out. Each command acts on the call-list
 * trigger and also on the calls table's trigger when that table exists. One line is printed for
 * each trigger touched.
 */
#include "TriggerCommands.h"

#include "store/CallsTable.h"
#include "store/ChangeTrigger.h"
#include "store/Connection.h"

#include <cstdio>

bool isTriggerCommand(const QString& command) {
    return command == QLatin1String("trigger-install") ||
           command == QLatin1String("trigger-remove");
}

int runTriggerCommand(const QString& command, store::Connection& connection) {
    // The calls table's own trigger goes with it, for the waiting-room screen.
    const bool calls = connection.isOpen() && store::CallsTable(connection).exists();
    if (command == QLatin1String("trigger-install")) {
        store::callListTrigger.install(connection);
        std::printf("déclencheur %s installé\n", store::callListTrigger.name);
        if (calls) {
            store::callsTableTrigger.install(connection);
            std::printf("déclencheur %s installé\n", store::callsTableTrigger.name);
        }
    } else {
        store::callListTrigger.remove(connection);
        std::printf("déclencheur %s retiré\n", store::callListTrigger.name);
        if (calls) {
            store::callsTableTrigger.remove(connection);
            std::printf("déclencheur %s retiré\n", store::callsTableTrigger.name);
        }
    }
    // The result is 0 whenever the function returns.
    return 0;
}
