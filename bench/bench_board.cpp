// Prints the cost of the main board and of a call on an embedded database of 400 waiting
// patients with 5 analyses each:
// - one main-window build (the patients query and one statement for all analyses, 2,400 tiles,
//   drawing) against the old design's 401 statements through the store layer with no window
//   (bench_boards measures the build against the floor of its own two statements);
// - the station's resident memory with that board;
// - a call: from the click to the public display's number drawn, and from the end of the sound
//   to the rebuilt board with the patient selected again.
// Usage: bench_board [patients]

#include "BenchStation.h"
#include "BenchSupport.h"
#include "CallListWriter.h"
#include "app/Application.h"
#include "board/TileBoard.h"
#include "platform/services/WavePlayer.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/TileControl.h"
#include "store/CallListStatements.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "ui/MainWindow.h"
#include "ui/PublicDisplay.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

namespace {

// The fixed working day seeds the generated waiting visits, binds the floor's query and is
// returned by the window's today, so both sides read the same rows.
const QDate workingDay(2026, 3, 2);
// Every printed time is the median of this many timed runs.
constexpr int rounds = 7;

void makeDatabase(const QString& path, int patients) {
    store::Connection connection;
    connection.setDatabase(path);
    createWaitingDay(connection, patients, workingDay);
}

// The same statements a main build runs, through the store layer alone.
double floorMilliseconds(const QString& path) {
    store::Connection connection;
    connection.setDatabase(path);
    connection.open();
    const auto patientText = store::statements::waitingPatients();
    const auto analysisText = store::statements::waitingAnalysesOfVisit();
    // Both queries are prepared once, and the patients query is opened before the loop, so the
    // timed rounds exclude preparation and first opening.
    store::Query patients(connection, patientText.lines, patientText.settings);
    store::Query analyses(connection, analysisText.lines, analysisText.settings);
    patients.bindDate(0, workingDay);
    patients.open();
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        patients.bindDate(0, workingDay);
        patients.refresh();
        int fields = 0;
        // The old 1 + n design: the analyses statement is closed, rebound to the patient's
        // COD_RECH and reopened for every patient. With 400 patients that is 401 statements, the
        // count printed as patients + 1.
        for (patients.first(); !patients.eof(); patients.next()) {
            analyses.close();
            analyses.bindText(0, patients.fieldKey("COD_RECH"));
            analyses.open();
            for (analyses.first(); !analyses.eof(); analyses.next())
                fields += analyses.fieldText("TYPE_PARA").size();
        }
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (fields == 0)
            std::printf("no rows read\n");
    }
    return median(times);
}

// Notes when the sound starts and ends; plays nothing.
class TimingPlayer : public WavePlayer {
public:
    // timeCalls starts clock just before the click, so soundStart is read as the time from click
    // to number drawn.
    void beginAnnouncement() override { soundStart = clock.nsecsElapsed(); }
    void play(const QString&, QByteArrayView) override {}
    void endAnnouncement() noexcept override { soundEnd = clock.nsecsElapsed(); }
    QElapsedTimer clock;
    qint64 soundStart = 0;
    qint64 soundEnd = 0;
};

struct CallTimes {
    double clickToNumberDrawn = 0;
    double soundEndToBoardSelected = 0;
};

// Each call selects a patient and clicks the first analysis tile whose group is visible. The time
// read right after mouseClick returns, minus soundEnd, is taken as the rebuild after the sound. A
// patient with no visible analysis ends the calls early, so the medians cover fewer calls.
CallTimes timeCalls(MainWindow& window, TimingPlayer& player, int calls) {
    TileControl* patientTiles = window.findChild<TileControl*>(QStringLiteral("patientTiles"));
    TileControl* analysisTiles = window.findChild<TileControl*>(QStringLiteral("analysisTiles"));
    std::vector<double> drawn;
    std::vector<double> rebuilt;
    for (int i = 0; i < calls; ++i) {
        // Clamped to the last tile: with 3 patients and 5 calls, calls 3 and 4 both select tile 2.
        const int patient = std::min(i, patientTiles->tileCount() - 1);
        patientTiles->click(patientTiles->tile(patient));
        Tile* analysis = nullptr;
        for (int t = 0; t < analysisTiles->tileCount() && !analysis; ++t)
            if (analysisTiles->tile(t)->group()->isVisible())
                analysis = analysisTiles->tile(t);
        if (!analysis)
            break;
        // The click goes through a mouse event at the tile's centre rather than a direct call on
        // the tile.
        const QPoint at = analysisTiles->tileRect(analysis).center();
        player.clock.start();
        QTest::mouseClick(analysisTiles, Qt::LeftButton, {}, at);
        const qint64 end = player.clock.nsecsElapsed();
        drawn.push_back(player.soundStart / 1e6);
        rebuilt.push_back((end - player.soundEnd) / 1e6);
    }
    return {median(drawn), median(rebuilt)};
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenWithoutScreen();
    StationApplication application(argc, argv);
    registerStationFonts();
    // A non-numeric argument gives atoi 0, which is raised to 1; without an argument the board has
    // 400 patients.
    const int patients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.fdb"));
    makeDatabase(path, patients);
    // The station file in the temporary folder points at the new database, and workingFolder below
    // names that same folder.
    writeStationFile(folder.path(), path);

    // The floor and the baseline memory are both taken before any window exists.
    const double floor = floorMilliseconds(path);
    const double memoryBefore = residentMegabytes();

    TimingPlayer player;
    StationEnvironment environment;
    environment.workingFolder = folder.path();
    environment.today = [] { return workingDay; };
    environment.splashPauseMs = 0;
    environment.player = &player;
    environment.journalFolder = folder.filePath(QStringLiteral("journal"));
    MainWindow window(environment);
    PublicDisplay display;
    startStation(window, display);
    // The display button is pressed, and pending events are processed, before any timing starts.
    window.findChild<QToolButton*>(QStringLiteral("displayButton"))->click();
    auto* refresh = window.findChild<QPushButton*>(QStringLiteral("refreshButton"));
    QCoreApplication::processEvents();

    std::vector<double> builds;
    // Only refresh clicks are timed; the first build made by startStation is not counted.
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        refresh->click();
        builds.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double build = median(builds);
    const double memory = residentMegabytes();
    // With 400 patients of 5 analyses each, this is 400 + 2,000 = 2,400 tiles.
    const int tiles = window.findChild<TileControl*>(QStringLiteral("patientTiles"))->tileCount() +
                      window.findChild<TileControl*>(QStringLiteral("analysisTiles"))->tileCount();
    // The calls come after the memory reading, so their rebuilds do not affect it.
    const CallTimes call = timeCalls(window, player, 5);

    std::printf("patients %d x %d analyses, %d tiles on the board\n", patients,
                analysesPerWaitingVisit, tiles);
    std::printf("old design (%d statements, store layer only): %.1f ms\n", patients + 1, floor);
    std::printf("main-window build:                        %.1f ms\n", build);
    // For example, a 13 ms build against a 10 ms floor gives 1.30, exactly the target.
    std::printf("ratio build / floor:                      %.2f (target <= 1.30)\n", build / floor);
    std::printf("resident memory with the board:           %.1f MB (before the window: %.1f MB; "
                "target <= 150)\n",
                memory, memoryBefore);
    std::printf("call: click -> display number drawn:      %.2f ms (target < 16)\n",
                call.clickToNumberDrawn);
    std::printf("call: end of sound -> board, patient selected: %.1f ms\n",
                call.soundEndToBoardSelected);
    return 0;
}
