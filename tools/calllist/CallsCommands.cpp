#include "CallsCommands.h"

#include "StationAccess.h"
#include "store/CallsTable.h"
#include "store/ChangeTrigger.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Query.h"

#include <cstdio>

namespace {

// How many indexes of the call list start with DAT_VIS, and how many of them are ours.
std::pair<int, int> dateIndexes(store::Connection& connection) {
    store::Query indexes(
        connection,
        {QStringLiteral("select count(*) as ANY_INDEX, sum(iif(i.RDB$INDEX_NAME = "
                        "'TIRVO_APPELS_DAT_VIS', 1, 0)) as OURS"),
         QStringLiteral("from RDB$INDICES i join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = "
                        "i.RDB$INDEX_NAME"),
         QStringLiteral("where i.RDB$RELATION_NAME = 'LISTE_TIRVO' and s.RDB$FIELD_NAME = "
                        "'DAT_VIS' and s.RDB$FIELD_POSITION = 0")});
    indexes.open();
    return {indexes.fieldInteger("ANY_INDEX"), indexes.fieldInteger("OURS")};
}

// Adds the index only when the call list has none on DAT_VIS. Another program holding the table
// may refuse it; the calls are recorded all the same, the statistics are only slower.
void addDateIndex(store::Connection& connection) {
    if (dateIndexes(connection).first > 0)
        return;
    try {
        connection.executeScript(store::CallsTable::dateIndexDefinition());
    } catch (const store::DbError& error) {
        std::printf("L'index de LISTE_TIRVO sur DAT_VIS n'a pas pu être créé : relancez "
                    "create-calls quand aucun poste n'est connecté. %s\n",
                    error.what());
    }
}

bool relationExists(store::Connection& connection, const char* name) {
    store::Query query(connection, {QStringLiteral("select count(*) as FOUND from RDB$RELATIONS "
                                                   "where RDB$RELATION_NAME = :NAME")});
    query.bindText(0, QString::fromLatin1(name));
    query.open();
    return query.fieldInteger("FOUND") > 0;
}

// Brings a calls table of any release to this one's: the rooms' columns it lacks and the rooms'
// table. Rows are kept as they are; returns how many things were added.
int addRoomParts(store::Connection& connection) {
    store::Query columns(connection,
                         {QStringLiteral("select count(*) as FOUND from RDB$RELATION_FIELDS where "
                                         "RDB$RELATION_NAME = 'TIRVO_APPELS' and "
                                         "RDB$FIELD_NAME = :NAME")});
    int added = 0;
    for (const QString& statement : store::CallsTable::roomColumns()) {
        columns.bindText(0, statement.section(u' ', 4, 4));
        columns.open();
        const bool there = columns.fieldInteger("FOUND") > 0;
        columns.close();
        if (there)
            continue;
        connection.executeImmediate(statement);
        ++added;
    }
    if (!relationExists(connection, "TIRVO_SALLES")) {
        connection.executeScript(store::CallsTable::roomsDefinition());
        ++added;
    }
    return added;
}

} // namespace

bool isCallsCommand(const QString& command) {
    return command == QLatin1String("create-calls") || command == QLatin1String("drop-calls");
}

void createCallsTable(store::Connection& connection) {
    connection.executeScript(store::CallsTable::definition());
    addRoomParts(connection);
    // The waiting-room screen hears each new call through it; dropping the table drops it.
    store::callsTableTrigger.install(connection);
    addDateIndex(connection);
    stationAccess::grantToStations(connection);
}

int runCallsCommand(const QString& command, store::Connection& connection) {
    connection.open();
    const bool present = store::CallsTable(connection).exists();
    if (command == QLatin1String("create-calls")) {
        if (present) {
            const int added = addRoomParts(connection);
            store::callsTableTrigger.install(connection);
            addDateIndex(connection);
            stationAccess::grantToStations(connection);
            if (added > 0)
                std::printf("Table des appels mise à jour pour les écrans de salle (appels "
                            "conservés).\n");
            else
                std::printf("La table des appels existe déjà.\n");
            return 0;
        }
        createCallsTable(connection);
        std::printf("Table des appels créée : chaque poste y inscrit ses appels dès son prochain "
                    "appel.\n");
        return 0;
    }
    if (dateIndexes(connection).second > 0)
        connection.executeScript(store::CallsTable::dateIndexRemoval());
    if (!present) {
        std::printf("Il n'y a pas de table des appels.\n");
        return 0;
    }
    connection.executeScript(store::CallsTable::removal());
    if (relationExists(connection, "TIRVO_SALLES"))
        connection.executeScript(store::CallsTable::roomsRemoval());
    std::printf("Table des appels supprimée.\n");
    return 0;
}
