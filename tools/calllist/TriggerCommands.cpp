#include "TriggerCommands.h"

#include "store/ChangeTrigger.h"

#include <cstdio>

bool isTriggerCommand(const QString& command) {
    return command == QLatin1String("trigger-install") ||
           command == QLatin1String("trigger-remove");
}

int runTriggerCommand(const QString& command, store::Connection& connection) {
    if (command == QLatin1String("trigger-install")) {
        store::changeTrigger::install(connection);
        std::printf("déclencheur %s installé\n", store::changeTrigger::name);
    } else {
        store::changeTrigger::remove(connection);
        std::printf("déclencheur %s retiré\n", store::changeTrigger::name);
    }
    return 0;
}
