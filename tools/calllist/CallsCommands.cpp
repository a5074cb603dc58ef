#include "CallsCommands.h"

#include "store/CallsTable.h"
#include "store/Connection.h"

#include <cstdio>

bool isCallsCommand(const QString& command) {
    return command == QLatin1String("create-calls") || command == QLatin1String("drop-calls");
}

void createCallsTable(store::Connection& connection) {
    connection.executeScript(store::CallsTable::definition());
}

int runCallsCommand(const QString& command, store::Connection& connection) {
    connection.open();
    const bool present = store::CallsTable(connection).exists();
    if (command == QLatin1String("create-calls")) {
        if (present) {
            std::printf("La table des appels existe déjà.\n");
            return 0;
        }
        createCallsTable(connection);
        std::printf("Table des appels créée : les postes y inscrivent désormais leurs appels.\n");
        return 0;
    }
    if (!present) {
        std::printf("Il n'y a pas de table des appels.\n");
        return 0;
    }
    connection.executeScript(store::CallsTable::removal());
    std::printf("Table des appels supprimée.\n");
    return 0;
}
