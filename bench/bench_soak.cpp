// Soak: 2,000 calls on a board kept at a constant size, as a long day at the desk would make them.
// Every call serves a one-analysis visit, which leaves the board, and the feeder then adds a new
// visit, so the board keeps its size. The voice goes through the real ALSA player to a null
// device. Prints, every 100 calls, the station's resident memory and the median time of a call
// (click on the analysis tile to the board rebuilt), then the growth from call 200 to the last.
// Usage: bench_soak [calls] [patients on the board]

#include "BenchStation.h"
#include "BenchSupport.h"
#include "CallListWriter.h"
#include "VisitCode.h"
#include "app/Application.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/TileControl.h"
#include "store/Connection.h"
#include "ui/MainWindow.h"
#include "ui/PublicDisplay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

namespace {

const QDate workingDay(2026, 3, 2);

// The feeder's share: one visit with one analysis.
void addVisit(CallListWriter& writer, int ticket) {
    writer.insert(waitingRow(visitCode(workingDay, ticket).value_or(QString()), ticket,
                             QStringLiteral("HÉMATO"), workingDay));
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenWithoutScreen();
    StationApplication application(argc, argv);
    registerStationFonts();
    const int calls = argc > 1 ? std::max(200, std::atoi(argv[1])) : 2000;
    const int patients = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;

    QTemporaryDir folder;
    // The real player, on a device that plays nothing and takes no time.
    const QString alsa = folder.filePath(QStringLiteral("asound.conf"));
    QFile alsaFile(alsa);
    alsaFile.open(QIODevice::WriteOnly);
    alsaFile.write("pcm.!default { type null }\n");
    alsaFile.close();
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(alsa));

    const QString path = folder.filePath(QStringLiteral("soak.fdb"));
    store::Connection feederConnection;
    feederConnection.setDatabase(path);
    feederConnection.create();
    CallListWriter feeder(feederConnection);
    feeder.createTable();
    int ticket = 0;
    while (ticket < patients)
        addVisit(feeder, ++ticket);
    writeStationFile(folder.path(), path, QStringLiteral("soak"), QStringLiteral("Endurance"));

    StationEnvironment environment;
    environment.workingFolder = folder.path();
    environment.today = [] { return workingDay; };
    environment.splashPauseMs = 0;
    environment.journalFolder = folder.filePath(QStringLiteral("journal"));
    MainWindow window(environment);
    PublicDisplay display;
    startStation(window, display);
    window.findChild<QToolButton*>(QStringLiteral("displayButton"))->click();
    QCoreApplication::processEvents();

    std::printf("%d calls, %d one-analysis patients on the board, sound to a null device\n", calls,
                patients);
    std::printf("%8s %12s %18s %8s\n", "calls", "resident MB", "median call (ms)", "tiles");
    std::vector<double> times;
    double memoryAt200 = 0;
    double timeAt200 = 0;
    double lastTime = 0;
    for (int call = 1; call <= calls; ++call) {
        QElapsedTimer clock;
        clock.start();
        if (!callAnalysisOf(window, 0)) {
            std::printf("call %d: no analysis to call\n", call);
            return 1;
        }
        times.push_back(clock.nsecsElapsed() / 1e6);
        addVisit(feeder, ++ticket);
        if (call % 100 != 0)
            continue;
        const double memory = residentMegabytes();
        const double time = median(times);
        lastTime = time;
        std::printf("%8d %12.1f %18.2f %8d\n", call, memory, time,
                    window.findChild<TileControl*>(QStringLiteral("patientTiles"))->tileCount());
        std::fflush(stdout);
        if (call == 200) {
            memoryAt200 = memory;
            timeAt200 = time;
        }
        times.clear();
    }
    std::printf("from call 200 to call %d: memory %+.1f MB (target < 2), median call %.2f -> "
                "%.2f ms\n",
                calls, residentMegabytes() - memoryAt200, timeAt200, lastTime);
    return 0;
}
