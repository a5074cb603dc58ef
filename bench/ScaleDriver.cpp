// The scale benchmark's driver: a database on the loopback server, the feeder adding a visit every
// 0.2 s and ten station processes calling analyses, for a few minutes. Samples the server's
// processor time every second, then checks every station's final board against the database and
// that no analysis was called twice, and prints a table.

#include "BenchSupport.h"
#include "Scale.h"
#include "TestServer.h"
#include "store/Connection.h"
#include "store/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

namespace {

// The number of station processes started, numbered from 1.
constexpr int stationCount = 10;
// Passed as text to the feeder's --every option and echoed in the summary.
const QString feedEvery = QStringLiteral("0.2");

// Only checks that a TCP connection to the test server's port succeeds within two seconds.
bool serverAnswers() {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), testServerPort());
    return socket.waitForConnected(2000);
}

// The server's processes (the guardian's child, named "firebird").
QList<qint64> serverPids() {
    QList<qint64> pids;
    // Non-numeric entries give 0 from toLongLong and are skipped; a process is kept only when its
    // comm reads exactly "firebird".
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        if (entry.toLongLong() > 0 && comm.open(QIODevice::ReadOnly) &&
            comm.readAll().trimmed() == "firebird")
            pids.append(entry.toLongLong());
    }
    return pids;
}

double serverCpuSeconds(const QList<qint64>& pids) {
    double total = 0;
    // A process that has exited adds 0, since cpuSecondsOf cannot open its stat file.
    for (const qint64 pid : pids)
        total += cpuSecondsOf(pid);
    return total;
}

// One station's figures; reported stays false when no figures line was read.
struct StationFigures {
    bool reported = false;
    int calls = 0;
    int lost = 0;
    int samples = 0;
    double median = 0;
    double p90 = 0;
    // The highest processor time sampled while the station ran, in seconds.
    double cpuSeconds = 0;
    // Visit codes from the station's board line, unsorted.
    QStringList board;
};

// Everything the driver started, stopped when it goes, on failure too.
struct Children {
    std::unique_ptr<QProcess> feeder = std::make_unique<QProcess>();
    std::vector<std::unique_ptr<QProcess>> stations;
    // Stations are stopped before the feeder.
    ~Children() {
        for (auto& station : stations)
            stop(*station);
        stop(*feeder);
    }
    // The client library catches SIGTERM in the feeder: it is killed.
    static void stop(QProcess& process) {
        if (process.state() == QProcess::NotRunning)
            return;
        // Kills outright and waits up to five seconds for the exit.
        process.kill();
        process.waitForFinished(5000);
    }
};

bool runTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    // Forwarded channels make the tool's output appear on the driver's own.
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(program, arguments);
    // Success needs a finish within 60 s, a normal exit and exit code 0.
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

struct Run {
    QString database;
    QString logFolder;
    // Average and busiest one-second share of one core, in percent.
    double serverCpuPercent = 0;
    double serverPeakPercent = 0;
    int serverProcesses = 0;
    double seconds = 0;
};

void startChildren(Children& children, const QString& program, const QString& calllist,
                   const Run& run, int seconds) {
    // The feeder's standard output is discarded and its errors go to feeder.log; stations keep
    // standard output piped for readFigures.
    children.feeder->setStandardOutputFile(QProcess::nullDevice());
    children.feeder->setStandardErrorFile(run.logFolder + QStringLiteral("/feeder.log"));
    children.feeder->start(
        calllist, {QStringLiteral("feed"), run.database, QStringLiteral("--every"), feedEvery});
    for (int station = 1; station <= stationCount; ++station) {
        auto process = std::make_unique<QProcess>();
        process->setStandardErrorFile(run.logFolder +
                                      QStringLiteral("/station%1.log").arg(station));
        // Each station runs this same program with --station, its number, the database and the
        // seconds.
        process->start(program, {QStringLiteral("--station"), QString::number(station),
                                 run.database, QString::number(seconds)});
        children.stations.push_back(std::move(process));
    }
}

// Samples the server every second while the feeder runs; the stations' processor time too.
void sample(Children& children, Run& run, std::vector<StationFigures>& figures, int seconds) {
    // Server processes are found once, so any started later are not counted.
    const QList<qint64> pids = serverPids();
    run.serverProcesses = int(pids.size());
    const double start = serverCpuSeconds(pids);
    double previous = start;
    QElapsedTimer clock;
    clock.start();
    qint64 lastSample = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        QTest::qWait(1000);
        const double now = serverCpuSeconds(pids);
        // The interval is the real time since the last sample, as qWait may last longer than a
        // second; 0.3 s of processor time over 1.02 s gives about 29 %.
        const double interval = double(clock.elapsed() - lastSample) / 1000.0;
        lastSample = clock.elapsed();
        run.serverPeakPercent =
            std::max(run.serverPeakPercent, 100.0 * (now - previous) / interval);
        previous = now;
        for (size_t s = 0; s < children.stations.size(); ++s) {
            const double used = cpuSecondsOf(children.stations[s]->processId());
            // The maximum is kept because a finished station reads as 0.
            figures[s].cpuSeconds = std::max(figures[s].cpuSeconds, used);
        }
    }
    run.seconds = double(clock.elapsed()) / 1000.0;
    // The run's average divides all server processor time since the start by the elapsed seconds.
    run.serverCpuPercent = 100.0 * (previous - start) / run.seconds;
}

void readFigures(QProcess& process, StationFigures& figures) {
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QStringList words =
            QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A figures line reads "figures station calls lost samples median p90", so indices 2 to 6
        // hold the values.
        if (words.size() >= 7 && words.first() == QLatin1String("figures")) {
            figures.reported = true;
            figures.calls = words.at(2).toInt();
            figures.lost = words.at(3).toInt();
            figures.samples = words.at(4).toInt();
            figures.median = words.at(5).toDouble();
            figures.p90 = words.at(6).toDouble();
        } else if (words.size() >= 3 && words.first() == QLatin1String("board")) {
            // Codes follow "board", the station and the count, hence the slice from index 3.
            figures.board = words.mid(3);
        }
    }
}

} // namespace

namespace {

struct DatabaseFacts {
    QStringList waiting; // today's visits with a waiting analysis, sorted
    int callRows = 0;
    int calledTwice = 0;     // analyses with more than one call row
    int calledNotServed = 0; // call rows whose analysis is not marked served
};

QStringList column(store::Query& query, const char* field) {
    QStringList values;
    query.open();
    // Reads every row, trimming each value.
    for (query.first(); !query.eof(); query.next())
        values.append(query.fieldText(field).trimmed());
    query.close();
    return values;
}

DatabaseFacts readDatabase(const QString& database) {
    store::Connection connection;
    connection.setDatabase(database);
    connection.open();
    DatabaseFacts facts;
    // The board's own condition.
    store::Query waiting(connection, {QStringLiteral("select distinct COD_RECH from LISTE_TIRVO"),
                                      QStringLiteral("where (DAT_VIS=:DAT_VIS) and ((VALIDE = '')or"
                                                     "(VALIDE is null))and (TYPE_PARA <>'')")});
    // Bound to the current date at the moment the check runs.
    waiting.bindDate(0, QDate::currentDate());
    facts.waiting = column(waiting, "COD_RECH");
    facts.waiting.sort();
    // Served analyses are keyed as code|type, the same key built from the calls table below.
    store::Query served(connection, {QStringLiteral("select COD_RECH || '|' || TYPE_PARA as K "
                                                    "from LISTE_TIRVO where VALIDE = 'True'")});
    const QStringList servedList = column(served, "K");
    const QSet<QString> servedKeys(servedList.begin(), servedList.end());
    store::Query calls(connection, {QStringLiteral("select COD_RECH || '|' || TYPE_PARA as K "
                                                   "from TIRVO_APPELS where NATURE = 'APPEL'")});
    QHash<QString, int> callsPerAnalysis;
    for (const QString& key : column(calls, "K")) {
        ++facts.callRows;
        // An analysis counts once, when its second call row is seen, so three call rows add 1.
        if (++callsPerAnalysis[key] == 2)
            ++facts.calledTwice;
        // Each call row is checked on its own, so two unserved calls of one analysis add 2.
        if (!servedKeys.contains(key))
            ++facts.calledNotServed;
    }
    return facts;
}

// "matches", or what differs from the database's waiting visits.
QString compareBoard(const StationFigures& figures, const QStringList& waiting) {
    if (!figures.reported)
        return QStringLiteral("NO REPORT");
    QStringList board = figures.board;
    board.sort();
    if (board == waiting)
        return QStringLiteral("matches");
    // A board [A, A, B] against waiting [A, C] gives 1 missing, 1 extra and 1 shown twice.
    const QSet<QString> shown(board.begin(), board.end());
    const QSet<QString> expected(waiting.begin(), waiting.end());
    return QStringLiteral("DIFFERS: %1 missing, %2 extra, %3 shown twice")
        .arg((expected - shown).size())
        .arg((shown - expected).size())
        .arg(board.size() - shown.size());
}

bool printSummary(const Run& run, const std::vector<StationFigures>& figures,
                  const DatabaseFacts& facts) {
    std::printf(
        "\n%d stations and the feeder (a visit every %s s) on the loopback server, %.0f s\n",
        stationCount, qPrintable(feedEvery), run.seconds);
    std::printf("%7s %6s %11s %9s %11s %8s %6s  %s\n", "station", "calls", "lost claims",
                "latency n", "median (ms)", "p90 (ms)", "cpu %", "final board");
    bool boardsMatch = true;
    int calls = 0;
    for (size_t s = 0; s < figures.size(); ++s) {
        const StationFigures& f = figures[s];
        const QString board = compareBoard(f, facts.waiting);
        boardsMatch = boardsMatch && board == QLatin1String("matches");
        calls += f.calls;
        // The cpu % column is the station's processor seconds over the run's seconds.
        std::printf("%7zu %6d %11d %9d %11.0f %8.0f %6.1f  %s (%lld visits)\n", s + 1, f.calls,
                    f.lost, f.samples, f.median, f.p90, 100.0 * f.cpuSeconds / run.seconds,
                    qPrintable(board), qint64(f.board.size()));
    }
    std::printf("server: %.1f %% of one core over the run, %.1f %% in its busiest second "
                "(%d process%s)\n",
                run.serverCpuPercent, run.serverPeakPercent, run.serverProcesses,
                run.serverProcesses == 1 ? "" : "es");
    std::printf("database: %lld visits waiting; %d call rows (stations' journals: %d); analyses "
                "called more than once: %d; called but not served: %d\n",
                qint64(facts.waiting.size()), facts.callRows, calls, facts.calledTwice,
                facts.calledNotServed);
    // Passing also needs the database's call rows to equal the total calls the stations report.
    const bool passed = boardsMatch && facts.calledTwice == 0 && facts.calledNotServed == 0 &&
                        facts.callRows == calls;
    std::printf("result: %s\n", passed ? "PASS" : "FAIL");
    return passed;
}

} // namespace

int runScaleDriver(const QString& program, int seconds) {
    if (!serverAnswers()) {
        std::fprintf(stderr,
                     "no Firebird server answers on 127.0.0.1:%u; start one with\n"
                     "  ./scripts/firebird-server.sh --port %u start\n"
                     "and give SYSDBA's password in ISC_PASSWORD if it is not the default\n",
                     unsigned(testServerPort()), unsigned(testServerPort()));
        return 2;
    }
    // The calllist tool is looked up in ../tools relative to the benchmark program's folder.
    const QString calllist =
        QDir(QFileInfo(program).path()).filePath(QStringLiteral("../tools/calllist"));
    QTemporaryDir folder(testServerFolder() + QStringLiteral("/scaleXXXXXX"));
    // 0x7777 sets every read, write and execute flag of QFileDevice for owner, user, group and
    // others on the run's folder.
    QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777));
    Run run;
    run.database = onTestServer(folder.filePath(QStringLiteral("scale.fdb")));
    run.logFolder = folder.path();
    // The calllist tool creates the database before any child starts; if it fails, the driver
    // returns 1.
    if (!runTool(calllist, {QStringLiteral("create"), run.database})) {
        std::fprintf(stderr, "could not create %s with %s\n", qPrintable(run.database),
                     qPrintable(calllist));
        return 1;
    }
    std::printf("%d stations for %d s on %s\n", stationCount, seconds, qPrintable(run.database));
    std::fflush(stdout);
    std::vector<StationFigures> figures(stationCount);
    {
        Children children;
        startChildren(children, program, calllist, run, seconds);
        sample(children, run, figures, seconds);
        // The feeder is stopped as soon as sampling ends, so stations settle against a list that
        // no longer grows.
        Children::stop(*children.feeder);
        for (size_t s = 0; s < children.stations.size(); ++s) {
            // Each station gets the settle time plus two minutes to exit before its output is
            // read; leaving the scope kills any still running.
            children.stations[s]->waitForFinished((scaleSettleSeconds + 120) * 1000);
            readFigures(*children.stations[s], figures[s]);
        }
    }
    const bool passed = printSummary(run, figures, readDatabase(run.database));
    // The folder with its logs and database is removed only after a pass.
    folder.setAutoRemove(passed);
    if (!passed)
        std::printf("logs and database kept in %s\n", qPrintable(folder.path()));
    return passed ? 0 : 1;
}
