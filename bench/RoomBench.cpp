/*
 * Helpers for waiting-room benchmarks: a 90th percentile, a fresh database with both tables on the
 * test server, and a single committed call insert.
 */
#include "RoomBench.h"

#include "CallListWriter.h"
#include "CallsCommands.h"
#include "TestServer.h"
#include "store/Connection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>

double percentile90(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is 0.9·(n−1) rounded, so ten values give 8.1 + 0.5 = 8.6, truncated to 8: the
    // ninth smallest.
    return values[size_t(0.9 * double(values.size() - 1) + 0.5)];
}

QString newDatabase() {
    // The file name carries the current milliseconds, so each call gets a new database.
    const QString database = onTestServer(QStringLiteral("%1/room-%2.fdb")
                                              .arg(testServerFolder())
                                              .arg(QDateTime::currentMSecsSinceEpoch()));
    store::Connection connection;
    connection.setDatabase(database);
    connection.create();
    CallListWriter(connection).createTable();
    createCallsTable(connection);
    return database;
}

void insertCall(store::Connection& writer, int ticket) {
    writer.executeImmediate(QStringLiteral("insert into TIRVO_APPELS (POSTE, COD_RECH, NUM_PAS, "
                                           "TYPE_PARA, NATURE) values ('Accueil 1', 'V', '%1', "
                                           "'HÉMATO', 'APPEL')")
                                .arg(ticket));
}
