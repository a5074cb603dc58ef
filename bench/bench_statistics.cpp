// Prints how long the statistics of a busy day take on an embedded database whose calls table
// holds a year of calls (2,000 a day) and whose call list holds a year of visits (400 a day):
// - the floor: the window's two queries run and fetched through the bare client library;
// - the rows read through the store layer, and the figures computed from them, no window;
// - the statistics window opened on that day: queries, figures, charts, tables, first paint.
// Medians of interleaved rounds. Usage: bench_statistics [rounds]

#include "BareAttachment.h"
#include "BenchSupport.h"
#include "CallListWriter.h"
#include "stats/DayStatistics.h"
#include "store/CallsTable.h"
#include "store/Connection.h"
#include "ui/StatisticsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <firebird/Interface.h>

namespace {

const QDate benchDay(2026, 3, 2);

// The day: 400 visits registered a minute apart from 07:30, five analyses each, every analysis
// called once by one of three desks. The year before it: 400 visits of two analyses and 2,000
// calls a day. Made inside the server so that setting up stays quick.
const char* const fillScript = R"(execute block as
declare d integer = 0;
declare v integer;
declare t integer;
declare registered timestamp;
declare called timestamp;
declare code varchar(13);
begin
  while (d <= 365) do begin
    v = 1;
    while (v <= 400) do begin
      registered = dateadd(v minute to dateadd(-d day to timestamp '2026-03-02 07:30:00'));
      code = lpad(d, 3, '0') || '/2026' || lpad(v, 5, '0');
      t = 0;
      while (t < iif(d = 0, 5, 2)) do begin
        insert into LISTE_TIRVO values (next value for GEN_LISTE_TIRVO, :code, :v, 'Lefèvre',
          'Hélène', dateadd(-:d day to date '2026-03-02'), :registered, 'F',
          iif(:d = 0, null, 'True'), 0, 'ANALYSE ' || :t, 0);
        t = t + 1;
      end
      t = 0;
      while (t < 5) do begin
        called = dateadd(600 + mod(v, 7) * 120 + t * 60 second to registered);
        insert into TIRVO_APPELS (MOMENT, POSTE, COD_RECH, NUM_PAS, TYPE_PARA, NATURE)
          values (:called, 'Accueil ' || (mod(:v, 3) + 1), :code, :v, 'ANALYSE ' || :t,
          iif(:d > 0 and :t > 1, 'RAPPEL', 'APPEL'));
        t = t + 1;
      end
      v = v + 1;
    end
    d = d + 1;
  end
end)";

void makeDatabase(const QString& path) {
    store::Connection connection;
    connection.setDatabase(path);
    connection.create();
    CallListWriter(connection).createTable();
    connection.executeScript(store::CallsTable::definition());
    connection.executeScript(store::CallsTable::dateIndexDefinition());
    connection.executeImmediate(QString::fromUtf8(fillScript));
}

// Runs one query through the client library alone and fetches every row.
int bareFetch(Firebird::IAttachment* attachment, Firebird::ThrowStatusWrapper* status,
              const char* sql) {
    Firebird::ITransaction* transaction = attachment->startTransaction(status, 0, nullptr);
    Firebird::IStatement* statement = attachment->prepare(status, transaction, 0, sql, 3, 0);
    Firebird::IMessageMetadata* output = statement->getOutputMetadata(status);
    std::vector<unsigned char> buffer(output->getMessageLength(status));
    Firebird::IResultSet* cursor =
        statement->openCursor(status, transaction, nullptr, nullptr, output, 0);
    int rows = 0;
    while (cursor->fetchNext(status, buffer.data()) == Firebird::IStatus::RESULT_OK)
        ++rows;
    cursor->close(status);
    output->release();
    statement->free(status);
    transaction->commit(status);
    return rows;
}

// The floor runs on an attachment of its own, made before the clock starts.
double floorMilliseconds(const QString& database) {
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper status(master->getStatus());
    Firebird::IAttachment* attachment = attachBare(master, &status, database);
    QElapsedTimer clock;
    clock.start();
    const int visits =
        bareFetch(attachment, &status,
                  "select COD_RECH, NUM_PAS, TYPE_PARA, TEMP_PAS, VALIDE from LISTE_TIRVO where "
                  "DAT_VIS >= '2026-03-02' and DAT_VIS < '2026-03-03' and TYPE_PARA <> ''");
    const int calls = bareFetch(attachment, &status,
                                "select MOMENT, POSTE, COD_RECH, NUM_PAS, TYPE_PARA, NATURE from "
                                "TIRVO_APPELS where MOMENT >= '2026-03-02' and MOMENT < "
                                "'2026-03-03' order by MOMENT, ID_APPEL");
    const double elapsed = clock.nsecsElapsed() / 1e6;
    attachment->detach(&status);
    status.dispose();
    if (visits != 2000 || calls != 2000)
        std::printf("unexpected rows: %d visits, %d calls\n", visits, calls);
    return elapsed;
}

// The rows read through the store layer, and the figures computed from them.
std::pair<double, double> storeAndFiguresMilliseconds(store::Connection& connection) {
    QElapsedTimer clock;
    clock.start();
    store::CallsTable table(connection);
    const store::DayRecords rows = table.readDay(benchDay);
    const double read = clock.nsecsElapsed() / 1e6;
    clock.restart();
    const stats::DayStatistics day =
        stats::computeDay(benchDay, rows, QDateTime(benchDay, QTime(18, 0)));
    const double computed = clock.nsecsElapsed() / 1e6;
    if (day.calls != 2000)
        std::printf("unexpected calls: %d\n", day.calls);
    return {read, computed};
}

double windowMilliseconds(store::Connection& connection) {
    QElapsedTimer clock;
    clock.start();
    auto* window = new StatisticsWindow(connection, benchDay);
    window->show();
    window->grab();
    const double elapsed = clock.nsecsElapsed() / 1e6;
    if (!window->message().isEmpty())
        std::printf("%s\n", qPrintable(window->message()));
    delete window;
    return elapsed;
}

void measure(store::Connection& connection, int rounds, const char* title) {
    // One opening first, so that every round finds the database's pages in the cache alike.
    windowMilliseconds(connection);
    std::vector<double> floors, reads, figures, windows;
    for (int round = 0; round < rounds; ++round) {
        floors.push_back(floorMilliseconds(connection.database()));
        const auto [read, computed] = storeAndFiguresMilliseconds(connection);
        reads.push_back(read);
        figures.push_back(computed);
        windows.push_back(windowMilliseconds(connection));
    }
    std::printf("%s, medians of %d rounds:\n", title, rounds);
    std::printf("  floor (two queries, bare client library): %6.1f ms\n", median(floors));
    std::printf("  rows through the store layer:             %6.1f ms\n", median(reads));
    std::printf("  figures computed from the rows:           %6.1f ms\n", median(figures));
    std::printf("  statistics window opened and drawn:       %6.1f ms (target < 100)\n",
                median(windows));
}

void dropDateIndex(const QString& path) {
    store::Connection connection;
    connection.setDatabase(path);
    connection.open();
    connection.executeScript(store::CallsTable::dateIndexRemoval());
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenWithoutScreen();
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(9, std::atoi(argv[1])) : 11;

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.fdb"));
    QElapsedTimer setUp;
    setUp.start();
    makeDatabase(path);
    std::printf("set-up: a year of 400 visits and 2,000 calls a day in %.1f s\n",
                setUp.nsecsElapsed() / 1e9);

    store::Connection connection;
    connection.setDatabase(path);
    connection.open();
    std::printf("day of 400 visits (2,000 rows) and 2,000 calls; 730,000 calls and 292,000 "
                "call-list rows before it\n");
    measure(connection, rounds, "call list indexed on DAT_VIS (as calllist create-calls does)");
    connection.close();
    dropDateIndex(path);
    connection.open();
    measure(connection, rounds, "call list without an index on DAT_VIS");
    return 0;
}
