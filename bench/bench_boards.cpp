// Prints what a main-board rebuild costs with the two-statement design, against its floor: the
// same two statements through the bare client library (prepared once, each in its own read-only
// read-committed transaction, rows fetched into memory), and the old 1 + n design through the
// bare library for comparison. The data: N waiting patients x 5 analyses today plus a year of
// served history (about 55,000 rows), with the indexes of the table script.
// - embedded engine: 60, 400 and 2,000 patients, and 400 without indexes; resident memory;
// - loopback server through a delay proxy of ours, 0, 0.25 and 1 ms each way, 60 and 400
//   patients, with the client-server round trips of one rebuild;
// - the longest stretch without event processing during a rebuild (the refresh button's and the
//   live board's), embedded, 400, 2,000 and 10,000 patients, against the two statements alone
//   (what a build that ran them on the window thread would hold it at least); the longest one
//   while the station is idle over a period of the live board's check, with the check running and
//   with the live board stopped, against the check's statement alone; and the peak resident
//   memory (the kernel's high-water mark) over those rebuilds.
// Every figure is the median of 9 runs, the station and its floors interleaved.
// Usage: bench_boards [--embedded-only | --network-only | --station-only N | --stretch-only [N]]
// (the network part needs the test server on 127.0.0.1, port FIREBIRD_TEST_PORT or 3050;
// --station-only runs only the station's rebuild of an N-patient embedded board, 50 times, for a
// profiler; --stretch-only N measures the stretches of an N-patient board alone)

#include "BareBoard.h"
#include "BenchStation.h"
#include "BenchSupport.h"
#include "CallListWriter.h"
#include "DelayProxy.h"
#include "TestServer.h"
#include "app/Application.h"
#include "board/AnalysesByVisit.h"
#include "board/LiveBoard.h"
#include "platform/services/WavePlayer.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/TileControl.h"
#include "store/CallListStatements.h"
#include "store/ChangeCheck.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "ui/MainWindow.h"
#include "ui/PublicDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QDate workingDay(2026, 3, 2);
constexpr int rounds = 9;

double milliseconds(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Rows made by the engine itself: a year of served visits (30 a day) and today's waiting ones.
const char* historyRows =
    "insert into LISTE_TIRVO (NUM_TIRVO, COD_RECH, NUM_PAS, NOM_PAS, PRE_PAS, DAT_VIS, "
    "TEMP_PAS, SEXE_PAS, VALIDE, COLOR, TYPE_PARA, COLOR_SEXE) "
    "with recursive D as (select 1 as I from rdb$database union all select I + 1 from D where "
    "I < 365), P as (select 1 as I from rdb$database union all select I + 1 from P where I < 30), "
    "A as (select 0 as I from rdb$database union all select I + 1 from A where I < 4) "
    "select next value for GEN_LISTE_TIRVO, lpad(D.I, 8, '0') || lpad(P.I, 5, '0'), P.I, "
    "'Lefèvre', 'Hélène', dateadd(-D.I day to timestamp '2026-03-02 00:00'), null, 'F', 'True', "
    "8454016, decode(A.I, 0, 'HÉMATO', 1, 'BIOCHIMIE', 2, 'SÉROLOGIE', 3, 'HORMONES', 'URINES'), "
    "12695295 from D cross join P cross join A";
const char* todayRows =
    "insert into LISTE_TIRVO (NUM_TIRVO, COD_RECH, NUM_PAS, NOM_PAS, PRE_PAS, DAT_VIS, "
    "TEMP_PAS, SEXE_PAS, VALIDE, COLOR, TYPE_PARA, COLOR_SEXE) "
    "with recursive U as (select 0 as I from rdb$database union all select I + 1 from U where "
    "I < 99), H as (select 0 as I from rdb$database union all select I + 1 from H where I < 99), "
    "A as (select 0 as I from rdb$database union all select I + 1 from A where I < 4) "
    "select next value for GEN_LISTE_TIRVO, '20260302' || lpad(H.I * 100 + U.I + 1, 5, '0'), "
    "H.I * 100 + U.I + 1, 'Benaïssa', 'François', timestamp '2026-03-02 00:00', null, 'M', null, "
    "8454016, decode(A.I, 0, 'HÉMATO', 1, 'BIOCHIMIE', 2, 'SÉROLOGIE', 3, 'HORMONES', 'URINES'), "
    "16436871 from H cross join U cross join A where H.I * 100 + U.I + 1 <= %1";

void makeDatabase(const QString& location, int patients, bool indexes) {
    store::Connection connection;
    connection.setDatabase(location);
    connection.create();
    CallListWriter(connection).createTable();
    if (!indexes) {
        connection.executeImmediate(QStringLiteral("drop index LISTE_TIRVO_DAT_VIS"));
        connection.executeImmediate(QStringLiteral("drop index LISTE_TIRVO_COD_RECH"));
    }
    connection.executeImmediate(QString::fromUtf8(historyRows));
    connection.executeImmediate(QString::fromUtf8(todayRows).arg(patients));
}

class SilentPlayer : public WavePlayer {
public:
    void play(const QString&, QByteArrayView) override {}
};

// The real main window on a database, started; rebuild() presses its refresh button.
class WindowStation {
public:
    explicit WindowStation(const QString& location) {
        writeStationFile(folder.path(), location);
        StationEnvironment environment;
        environment.workingFolder = folder.path();
        environment.today = [] { return workingDay; };
        environment.splashPauseMs = 0;
        environment.player = &player;
        window = std::make_unique<MainWindow>(environment);
        startStation(*window, display);
        refresh = window->findChild<QPushButton*>(QStringLiteral("refreshButton"));
    }
    void rebuild() { refresh->click(); }
    // The rebuild the live board runs when the call list changed.
    void automaticRebuild() { window->station().live().requestRebuild(); }
    bool checks() const { return !window->station().live().usesEvents(); }
    // A board that stays busy holds the live board's checks off for good.
    void stopFollowing() {
        window->station().live().follow({[] { return QDate(); }, [] { return true; }, [] {}});
    }
    int tiles() const {
        return window->findChild<TileControl*>(QStringLiteral("patientTiles"))->tileCount() +
               window->findChild<TileControl*>(QStringLiteral("analysisTiles"))->tileCount();
    }

private:
    QTemporaryDir folder;
    SilentPlayer player;
    PublicDisplay display;
    std::unique_ptr<MainWindow> window;
    QPushButton* refresh = nullptr;
};

// The two statements through our store layer, grouped as the board groups them, with no window:
// what the store adds to the floor.
class StoreBoard {
public:
    explicit StoreBoard(const QString& location) {
        connection.setDatabase(location);
        connection.open();
    }
    void run() {
        patients.close();
        patients.bindDate(0, workingDay);
        patients.open();
        grouped.load(analyses, workingDay);
        const store::Rows rows = patients.rows();
        const int visitColumn = rows.column("COD_RECH");
        for (int row = 0; row < rows.count(); ++row)
            visits += int(grouped.rowsOf(rows.sentBytes(row, visitColumn)).size());
    }

private:
    store::Connection connection;
    const store::statements::StatementText patientText = store::statements::waitingPatients();
    const store::statements::StatementText analysisText = store::statements::boardWaitingAnalyses();
    store::Query patients{connection, patientText.lines, patientText.settings};
    store::Query analyses{connection, analysisText.lines, analysisText.settings};
    AnalysesByVisit grouped;
    int visits = 0;
};

struct Figures {
    double station = 0;
    double floor = 0;
    double store = 0;
    double perVisit = 0;
};

Figures measure(WindowStation& station, BareBoard& bare, StoreBoard& store, bool withPerVisit) {
    std::vector<double> stationTimes, floorTimes, storeTimes, perVisitTimes;
    station.rebuild();
    bare.twoStatements(workingDay);
    store.run();
    for (int round = 0; round < rounds; ++round) {
        floorTimes.push_back(milliseconds([&] { bare.twoStatements(workingDay); }));
        // The station's own timers (the live board's check, the clock) run between rebuilds, as
        // its event loop runs them; the floor's runs here hold that loop up for seconds.
        QCoreApplication::processEvents();
        stationTimes.push_back(milliseconds([&] { station.rebuild(); }));
        storeTimes.push_back(milliseconds([&] { store.run(); }));
        if (withPerVisit)
            perVisitTimes.push_back(milliseconds([&] { bare.perVisit(workingDay); }));
    }
    return {median(stationTimes), median(floorTimes), median(storeTimes),
            withPerVisit ? median(perVisitTimes) : 0.0};
}

void embedded(int patients, bool indexes) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.fdb"));
    makeDatabase(path, patients, indexes);
    WindowStation station(path);
    BareBoard bare(path);
    StoreBoard store(path);
    const Figures f = measure(station, bare, store, true);
    std::printf("embedded %5d patients%s: station %8.1f ms  floor %7.1f ms  ratio %.2f (target "
                "<= 1.30)  store layer %7.1f ms (%.2f)  old 1+n floor %8.1f ms  tiles made %d\n",
                patients, indexes ? "            " : " (no indexes)", f.station, f.floor,
                f.station / f.floor, f.store, f.store / f.floor, f.perVisit, station.tiles());
    if (patients == 2000)
        std::printf("resident memory with the 2,000-patient board: %.1f MB (target <= 150)\n",
                    residentMegabytes());
    std::fflush(stdout);
}

// The fewest of three runs: a station's live board may send a statement of its own meanwhile.
long fewestRoundTrips(const DelayProxy& proxy, const std::function<void()>& work) {
    long fewest = -1;
    for (int run = 0; run < 3; ++run) {
        const long before = proxy.roundTrips();
        work();
        const long trips = proxy.roundTrips() - before;
        fewest = fewest < 0 ? trips : std::min(fewest, trips);
    }
    return fewest;
}

void network(int patients) {
    const QString file =
        testServerFolder() +
        QStringLiteral("/board-%1-%2.fdb").arg(patients).arg(qApp->applicationPid());
    QFile::remove(file);
    makeDatabase(onTestServer(file), patients, true);
    DelayProxy proxy(testServerPort(), std::chrono::microseconds(0));
    const QString through = onTestServer(file, proxy.port());
    WindowStation station(through);
    BareBoard bare(through);
    StoreBoard store(through);
    for (const int delay : {0, 250, 1000}) {
        proxy.setDelay(std::chrono::microseconds(delay));
        const Figures f = measure(station, bare, store, true);
        const long stationTrips = fewestRoundTrips(proxy, [&] { station.rebuild(); });
        const long floorTrips = fewestRoundTrips(proxy, [&] { bare.twoStatements(workingDay); });
        const long perVisitTrips = fewestRoundTrips(proxy, [&] { bare.perVisit(workingDay); });
        std::printf("server %4d patients, %.2f ms each way: station %8.1f ms  floor %7.1f ms  "
                    "ratio %.2f  store layer %7.1f ms  old 1+n floor %8.1f ms  round trips: "
                    "station %ld, floor %ld, old 1+n %ld\n",
                    patients, delay / 1000.0, f.station, f.floor, f.station / f.floor, f.store,
                    f.perVisit, stationTrips, floorTrips, perVisitTrips);
        std::fflush(stdout);
    }
    store::Connection cleanup;
    cleanup.setDatabase(onTestServer(file));
    cleanup.open();
    cleanup.close();
    QFile::remove(file);
}

// The longest time between two runs of the message loop: a zero-interval timer fires at each run.
// Resident memory is sampled every few milliseconds meanwhile.
class LoopWatch {
public:
    LoopWatch() {
        watchEachLoopRun();
        timer.start(0);
    }
    // The longest stretch without event processing during the work, in milliseconds.
    double longestStretch(const std::function<void()>& work) {
        longest = 0;
        sinceTick.start();
        measuring = true;
        work();
        // The stretch that ends with the work counts too.
        longest = std::max(longest, sinceTick.nsecsElapsed());
        measuring = false;
        return double(longest) / 1e6;
    }
    double peakMegabytes() const { return peak; }

private:
    void watchEachLoopRun() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (!measuring)
                return;
            longest = std::max(longest, sinceTick.nsecsElapsed());
            sinceTick.start();
            if (!sinceSample.isValid() || sinceSample.elapsed() >= 5) {
                peak = std::max(peak, residentMegabytes());
                sinceSample.start();
            }
        });
    }

    QTimer timer;
    QElapsedTimer sinceTick;
    QElapsedTimer sinceSample;
    qint64 longest = 0;
    double peak = 0;
    bool measuring = false;
};

// The check's statement through our store layer on its own attachment: what the check held the
// window thread for when it ran there.
double checkStatement(const QString& path) {
    store::Connection connection;
    connection.setDatabase(path);
    connection.open();
    store::ChangeCheck check(connection);
    check.fingerprint(workingDay);
    return milliseconds([&] { check.fingerprint(workingDay); });
}

void stretches(int patients) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.fdb"));
    makeDatabase(path, patients, true);
    WindowStation station(path);
    LoopWatch watch;
    station.rebuild();
    // The station's rounds first and alone: the floors' rows, freed but kept by the allocator,
    // would count in the station's peak.
    resetPeakMemory();
    std::vector<double> refresh, automatic, idle;
    // An idle stretch spans a whole period of the check, so that one check runs in it.
    const auto idleWhile = [] { QTest::qWait(LiveBoard::checkPeriodMs + 200); };
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::processEvents();
        refresh.push_back(watch.longestStretch([&] { station.rebuild(); }));
        automatic.push_back(watch.longestStretch([&] { station.automaticRebuild(); }));
        idle.push_back(watch.longestStretch(idleWhile));
    }
    const double peak = peakResidentMegabytes();
    const double sampled = watch.peakMegabytes();
    station.stopFollowing();
    BareBoard bare(path);
    std::vector<double> idleStopped, floor, check;
    for (int round = 0; round < rounds; ++round) {
        idleStopped.push_back(watch.longestStretch(idleWhile));
        floor.push_back(milliseconds([&] { bare.twoStatements(workingDay); }));
        check.push_back(checkStatement(path));
    }
    std::printf("embedded %5d patients: longest stretch without event processing during a "
                "rebuild: refresh %6.1f ms (worst %6.1f)  automatic %6.1f ms (worst %6.1f)  "
                "(target <= 50)  two statements alone %7.1f ms\n",
                patients, median(refresh), *std::max_element(refresh.begin(), refresh.end()),
                median(automatic), *std::max_element(automatic.begin(), automatic.end()),
                median(floor));
    std::printf("embedded %5d patients: longest stretch while idle over %d ms: live check %s "
                "%6.1f ms (worst %6.1f)  live board stopped %6.1f ms (worst %6.1f)  "
                "(target <= 50)  the check's statement alone %6.1f ms\n",
                patients, LiveBoard::checkPeriodMs + 200, station.checks() ? "running" : "absent",
                median(idle), *std::max_element(idle.begin(), idle.end()), median(idleStopped),
                *std::max_element(idleStopped.begin(), idleStopped.end()), median(check));
    std::printf("embedded %5d patients: peak resident memory over %d rebuilds: %.1f MB (target "
                "< 150; sampled in the loop %.1f MB)\n",
                patients, 2 * rounds, peak, sampled);
    std::fflush(stdout);
}

void stationOnly(int patients) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.fdb"));
    makeDatabase(path, patients, true);
    WindowStation station(path);
    std::vector<double> times;
    for (int round = 0; round < 50; ++round)
        times.push_back(milliseconds([&] { station.rebuild(); }));
    std::printf("station alone, %d patients: %.1f ms (median of 50)\n", patients, median(times));
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenWithoutScreen();
    StationApplication application(argc, argv);
    registerStationFonts();
    const QStringList arguments = application.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--station-only"));
        at != -1 && at + 1 < arguments.size()) {
        stationOnly(arguments[at + 1].toInt());
        return 0;
    }
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--stretch-only")); at != -1) {
        const int patients = at + 1 < arguments.size() ? arguments[at + 1].toInt() : 0;
        if (patients > 0)
            stretches(patients);
        else
            for (const int size : {400, 2000, 10000})
                stretches(size);
        return 0;
    }
    if (!arguments.contains(QStringLiteral("--network-only"))) {
        for (const int patients : {400, 2000, 10000})
            stretches(patients);
        embedded(2000, true);
        embedded(400, true);
        embedded(60, true);
        embedded(400, false);
    }
    if (arguments.contains(QStringLiteral("--embedded-only")))
        return 0;
    network(60);
    network(400);
    return 0;
}
