// Prints what following the call list costs a station, on the loopback Firebird server with 400
// waiting patients of 5 analyses each:
// - from a committed change (the feeder adds a visit) to the updated board drawn, with the
//   trigger's events and with the periodic check, against the floor of a plain rebuild (F9)
//   measured in the same rounds;
// - the periodic check's own statement;
// - the idle station's processor use over a minute, with and without the trigger;
// - resident memory after many automatic rebuilds.
// Usage: bench_live [patients] [rebuilds] [idle seconds]

#include "BenchStation.h"
#include "BenchSupport.h"
#include "CallListWriter.h"
#include "app/Application.h"
#include "board/LiveBoard.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/TileControl.h"
#include "store/ChangeCheck.h"
#include "store/ChangeTrigger.h"
#include "ui/Afficher_Numero.h"
#include "ui/u_LISTE_TIRVO.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

const QDate workingDay(2026, 3, 2);
constexpr int analysesPerPatient = 5;
constexpr int rounds = 11;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

CallListRow visitRow(int patient, const QString& type) {
    return waitingRow(QStringLiteral("02/03/2026%1").arg(patient, 3, 10, QLatin1Char('0')), patient,
                      type, workingDay);
}

void makeDatabase(store::Connection& connection, int patients) {
    connection.create();
    CallListWriter writer(connection);
    writer.createTable();
    const QStringList types = {"HÉMATO", "BIOCHIMIE", "SÉROLOGIE", "HORMONES", "URINES"};
    for (int p = 1; p <= patients; ++p)
        for (int a = 0; a < analysesPerPatient; ++a)
            writer.insert(visitRow(p, types.at(a)));
}

// A station window on the database, started.
struct Station {
    explicit Station(const QString& folder) {
        StationEnvironment environment;
        environment.workingFolder = folder;
        environment.today = [] { return workingDay; };
        environment.splashPauseMs = 0;
        environment.journalFolder = folder + QStringLiteral("/journal");
        window = std::make_unique<TLISTE_TIRVO>(environment);
        startStation(*window, display);
        QCoreApplication::processEvents();
    }
    int patients() const {
        return window->findChild<TileControl*>(QStringLiteral("Categories"))->tileCount();
    }
    TFAfficher_Numero display;
    std::unique_ptr<TLISTE_TIRVO> window;
};

struct Latency {
    double change = 0;
    double floor = 0;
};

// From the feeder's commit to the board drawn with the new patient, interleaved with F9.
Latency changeToBoard(Station& station, CallListWriter& writer, int& nextPatient) {
    auto* refresh = station.window->findChild<QPushButton*>(QStringLiteral("cxButton3"));
    auto* patientTiles = station.window->findChild<TileControl*>(QStringLiteral("Categories"));
    std::vector<double> changes;
    std::vector<double> floors;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        refresh->click();
        patientTiles->repaint();
        floors.push_back(clock.nsecsElapsed() / 1e6);

        const int before = station.patients();
        writer.insert(visitRow(nextPatient++, QStringLiteral("HÉMATO")));
        clock.start();
        while (station.patients() == before && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        patientTiles->repaint();
        changes.push_back(clock.nsecsElapsed() / 1e6);
        // Let the rebuild after the change settle before the next round.
        QTest::qWait(20);
    }
    return {median(changes), median(floors)};
}

double idleCpuPercent(int seconds) {
    const double before = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(seconds * 1000);
    return 100.0 * (cpuSeconds() - before) / (clock.nsecsElapsed() / 1e9);
}

double checkMilliseconds(const QString& database) {
    store::Connection connection;
    connection.setDatabase(database);
    connection.open();
    store::ChangeCheck check(connection);
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        check.fingerprint(workingDay);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenWithoutScreen();
    StationApplication application(argc, argv);
    registerStationFonts();
    const int patients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    const int rebuilds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    const int idleSeconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 60;

    // The server's user must reach the file.
    QDir().mkpath(QStringLiteral("/tmp/appel-tests"));
    QFile::setPermissions(QStringLiteral("/tmp/appel-tests"), QFileDevice::Permissions(0x7777));
    QTemporaryDir folder(QStringLiteral("/tmp/appel-tests/benchXXXXXX"));
    QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777));
    const QString database =
        QStringLiteral("127.0.0.1:") + folder.filePath(QStringLiteral("bench.fdb"));
    store::Connection feeder;
    feeder.setDatabase(database);
    makeDatabase(feeder, patients);
    store::changeTrigger::install(feeder);
    CallListWriter writer(feeder);
    writeStationFile(folder.path(), database);
    int nextPatient = patients + 1;

    std::printf("patients %d x %d analyses, server on loopback\n", patients, analysesPerPatient);
    double idleFloor = 0;
    {
        // The floor: the same windows shown and idle, following nothing (no station file, so
        // the start stops before connecting).
        QTemporaryDir empty;
        StationEnvironment environment;
        environment.workingFolder = empty.path();
        environment.splashPauseMs = 0;
        environment.journalFolder = folder.filePath(QStringLiteral("journal"));
        TFAfficher_Numero display;
        TLISTE_TIRVO window(environment);
        window.attachDisplay(&display);
        window.show();
        QTest::qWait(1500);
        idleFloor = idleCpuPercent(idleSeconds);
    }
    double idleWithEvents = 0;
    {
        Station station(folder.path());
        if (!station.window->live().usesEvents())
            std::printf(
                "(the server delivers no events here: the figures below are the check's)\n");
        const Latency latency = changeToBoard(station, writer, nextPatient);
        std::printf("change -> board drawn, events:       %.1f ms (floor, F9 rebuild: %.1f ms)\n",
                    latency.change, latency.floor);
        idleWithEvents = idleCpuPercent(idleSeconds);

        LiveBoard& live = station.window->live();
        const double memoryStart = residentMegabytes();
        double memoryTenth = 0;
        for (int i = 0; i < rebuilds; ++i) {
            const int done = live.automaticRebuilds();
            live.requestRebuild();
            while (live.automaticRebuilds() == done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (i == rebuilds / 10)
                memoryTenth = residentMegabytes();
        }
        std::printf("resident memory, %d automatic rebuilds: %.1f MB at start, %.1f MB after %d, "
                    "%.1f MB after %d\n",
                    rebuilds, memoryStart, memoryTenth, rebuilds / 10 + 1, residentMegabytes(),
                    rebuilds);
    }
    store::changeTrigger::remove(feeder);
    {
        Station station(folder.path());
        const Latency latency = changeToBoard(station, writer, nextPatient);
        std::printf("change -> board drawn, check every %d ms: %.1f ms (floor: %.1f ms)\n",
                    LiveBoard::checkPeriodMs, latency.change, latency.floor);
        std::printf("the check's statement:               %.2f ms\n", checkMilliseconds(database));
        std::printf("idle processor use over %d s:        %.3f %% with the trigger, %.3f %% "
                    "without (target < 0.5 %%); floor, a station that follows nothing: "
                    "%.3f %%\n",
                    idleSeconds, idleWithEvents, idleCpuPercent(idleSeconds), idleFloor);
    }
    return 0;
}
