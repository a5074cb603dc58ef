// Prints what following the call list costs a station, on the loopback Firebird server with 400
// waiting patients of 5 analyses each:
// - from a committed change (the feeder adds a visit) to the updated board drawn, with the
//   trigger's events and with the periodic check, against the floor of a plain rebuild (F9)
//   measured in the same rounds;
// - the periodic check's own statement;
// - the idle station's processor use over a minute, with and without the trigger: the station
//   program itself, started headless as a child process and seen from outside as top sees it,
//   beside a bare Qt event loop process measured the same way over the same minute;
// - resident memory after many automatic rebuilds.
// Usage: bench_live [patients] [rebuilds] [idle seconds]

#include "BenchStation.h"
#include "BenchSupport.h"
#include "CallListWriter.h"
#include "TestServer.h"
#include "app/Application.h"
#include "board/LiveBoard.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/TileControl.h"
#include "store/ChangeCheck.h"
#include "store/ChangeTrigger.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "ui/MainWindow.h"
#include "ui/PublicDisplay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const QDate workingDay(2026, 3, 2);
constexpr int rounds = 11;

const char* const bareEventLoopOption = "--bare-event-loop";
// From its start to a board built and followed, with time to spare.
constexpr int settleSeconds = 10;

// The idle floor: a process that shows a window and runs Qt's event loop, nothing else.
int bareEventLoop(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.show();
    return application.exec();
}

struct IdleUse {
    double station = 0; // percent of one core
    double floor = 0;
};

// The station program as a lab starts it, headless, in the folder of its station file, and the
// bare event loop, side by side; once settled, their processor time over the same quiet window.
// Whether a process holds an attachment to the database: a station that started and follows it.
bool attached(const QString& database, qint64 pid) {
    store::Connection connection;
    connection.setDatabase(database);
    connection.open();
    store::Query count(connection, {QStringLiteral("select count(*) as N from MON$ATTACHMENTS "
                                                   "where MON$REMOTE_PID = :PID")});
    count.bindInteger(0, pid);
    count.open();
    return count.fieldInteger("N") > 0;
}

IdleUse idleFromOutside(const QString& folder, const QString& database, int seconds) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Its own journal, settings and single-instance socket, away from the user's.
    for (const char* name : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        environment.insert(QString::fromLatin1(name), path);
    }
    const QString binaries = QCoreApplication::applicationDirPath();
    QProcess station;
    QProcess floor;
    for (QProcess* process : {&station, &floor}) {
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(folder);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    station.start(QDir(binaries).filePath(QStringLiteral("../app/appel")), {});
    floor.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(bareEventLoopOption)});
    if (!station.waitForStarted() || !floor.waitForStarted()) {
        std::fprintf(stderr, "bench_live: cannot start %s\n",
                     qPrintable(station.state() == QProcess::NotRunning ? station.program()
                                                                        : floor.program()));
        return {};
    }
    QTest::qWait(settleSeconds * 1000);
    if (!attached(database, station.processId()))
        std::fprintf(stderr, "bench_live: the station did not reach its database; its figure is "
                             "not that of a station following the call list\n");
    const double stationBefore = cpuSecondsOf(station.processId());
    const double floorBefore = cpuSecondsOf(floor.processId());
    QElapsedTimer clock;
    clock.start();
    // This process sleeps meanwhile: nothing of it is counted, nothing of it disturbs them.
    QThread::sleep(static_cast<unsigned long>(seconds));
    const double elapsed = clock.nsecsElapsed() / 1e9;
    IdleUse use{100.0 * (cpuSecondsOf(station.processId()) - stationBefore) / elapsed,
                100.0 * (cpuSecondsOf(floor.processId()) - floorBefore) / elapsed};
    if (station.state() != QProcess::Running)
        std::fprintf(stderr, "bench_live: the station ended during the measure\n");
    for (QProcess* process : {&station, &floor}) {
        process->terminate();
        if (!process->waitForFinished(10000))
            process->kill();
        process->waitForFinished();
    }
    return use;
}

CallListRow visitRow(int patient, const QString& type) {
    return waitingRow(visitCodeOf(patient, workingDay), patient, type, workingDay);
}

// A station window on the database, started.
struct WindowStation {
    explicit WindowStation(const QString& folder) {
        StationEnvironment environment;
        environment.workingFolder = folder;
        environment.today = [] { return workingDay; };
        environment.splashPauseMs = 0;
        environment.journalFolder = folder + QStringLiteral("/journal");
        window = std::make_unique<MainWindow>(environment);
        startStation(*window, display);
        QCoreApplication::processEvents();
    }
    int patients() const {
        return window->findChild<TileControl*>(QStringLiteral("patientTiles"))->tileCount();
    }
    PublicDisplay display;
    std::unique_ptr<MainWindow> window;
};

struct Latency {
    double change = 0;
    double floor = 0;
};

// From the feeder's commit to the board drawn with the new patient, interleaved with F9.
Latency changeToBoard(WindowStation& station, CallListWriter& writer, int& nextPatient) {
    auto* refresh = station.window->findChild<QPushButton*>(QStringLiteral("refreshButton"));
    auto* patientTiles = station.window->findChild<TileControl*>(QStringLiteral("patientTiles"));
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
    if (argc > 1 && std::strcmp(argv[1], bareEventLoopOption) == 0)
        return bareEventLoop(argc, argv);
    useOffscreenWithoutScreen();
    StationApplication application(argc, argv);
    registerStationFonts();
    const int patients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    const int rebuilds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    const int idleSeconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 60;

    // The server's user must reach the file.
    QTemporaryDir folder(testServerFolder() + QStringLiteral("/benchXXXXXX"));
    QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777));
    const QString database = onTestServer(folder.filePath(QStringLiteral("bench.fdb")));
    store::Connection feeder;
    feeder.setDatabase(database);
    createWaitingDay(feeder, patients, workingDay);
    store::callListTrigger.install(feeder);
    CallListWriter writer(feeder);
    writeStationFile(folder.path(), database);
    int nextPatient = patients + 1;

    std::printf("patients %d x %d analyses, server on loopback\n", patients,
                analysesPerWaitingVisit);
    const IdleUse idleWithEvents = idleFromOutside(folder.path(), database, idleSeconds);
    {
        WindowStation station(folder.path());
        if (!station.window->station().live().usesEvents())
            std::printf(
                "(the server delivers no events here: the figures below are the check's)\n");
        const Latency latency = changeToBoard(station, writer, nextPatient);
        std::printf("change -> board drawn, events:       %.1f ms (floor, F9 rebuild: %.1f ms)\n",
                    latency.change, latency.floor);

        LiveBoard& live = station.window->station().live();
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
    store::callListTrigger.remove(feeder);
    const IdleUse idleChecking = idleFromOutside(folder.path(), database, idleSeconds);
    {
        WindowStation station(folder.path());
        const Latency latency = changeToBoard(station, writer, nextPatient);
        std::printf("change -> board drawn, check every %d ms: %.1f ms (floor: %.1f ms)\n",
                    LiveBoard::checkPeriodMs, latency.change, latency.floor);
        std::printf("the check's statement:               %.2f ms\n", checkMilliseconds(database));
    }
    std::printf("idle processor use over %d s, the station program seen from outside (target "
                "< 0.5 %% of a core):\n"
                "  with the trigger:    %.3f %% (floor, a bare Qt event loop process: %.3f %%)\n"
                "  without the trigger: %.3f %% (floor: %.3f %%)\n",
                idleSeconds, idleWithEvents.station, idleWithEvents.floor, idleChecking.station,
                idleChecking.floor);
    return 0;
}
