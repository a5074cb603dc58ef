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
        store::changeTrigger::install(connection);
        std::printf("déclencheur %s installé\n", store::changeTrigger::name);
        if (calls) {
            store::callsTrigger::install(connection);
            std::printf("déclencheur %s installé\n", store::callsTrigger::name);
        }
    } else {
        store::changeTrigger::remove(connection);
        std::printf("déclencheur %s retiré\n", store::changeTrigger::name);
        if (calls) {
            store::callsTrigger::remove(connection);
            std::printf("déclencheur %s retiré\n", store::callsTrigger::name);
        }
    }
    return 0;
}
