// One station of the scale benchmark, headless: its window on the offscreen platform, the voice to
// a player that plays nothing. Every one to two seconds it calls the first waiting analysis of a
// random patient through the windows, as a receptionist would. It notes when each visit first
// shows on its board, and at the end compares that moment with the visit's arrival (TEMP_PAS,
// written by the feeder just before its insert) to give the update latency.

#include "BenchStation.h"
#include "Scale.h"
#include "app/Application.h"
#include "board/LiveBoard.h"
#include "platform/services/CallJournal.h"
#include "platform/services/WavePlayer.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "ui/MainWindow.h"
#include "ui/PublicDisplay.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

class SilentPlayer final : public WavePlayer {
public:
    void play(const QString&, QByteArrayView) override {}
};

// When each visit first showed on the board (ms since the epoch); -1 for those there at the start.
class BoardWatch {
public:
    explicit BoardWatch(TileControl* patientTiles) : tiles(patientTiles) {}

    void scan(bool atStart = false) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int t = 0; t < tiles->tileCount(); ++t) {
            const QString visit = tiles->tile(t)->text(tileSlot::visitCode).trimmed();
            if (!firstSeen.contains(visit))
                firstSeen.insert(visit, atStart ? -1 : now);
        }
    }
    QStringList visitsShown() const {
        QStringList visits;
        for (int t = 0; t < tiles->tileCount(); ++t)
            visits.append(tiles->tile(t)->text(tileSlot::visitCode).trimmed());
        return visits;
    }

    QHash<QString, qint64> firstSeen;

private:
    TileControl* tiles;
};

// From each visit's arrival to its tile on the board, in milliseconds.
std::vector<double> latencies(const QString& database, const QHash<QString, qint64>& firstSeen) {
    store::Connection connection;
    connection.setDatabase(database);
    connection.open();
    store::Query arrivals(
        connection, {QStringLiteral("select COD_RECH, min(TEMP_PAS) as ARRIVED from LISTE_TIRVO"),
                     QStringLiteral("where DAT_VIS = :DAT_VIS group by COD_RECH")});
    arrivals.bindDate(0, QDate::currentDate());
    arrivals.open();
    std::vector<double> values;
    for (arrivals.first(); !arrivals.eof(); arrivals.next()) {
        const qint64 seen = firstSeen.value(arrivals.fieldText("COD_RECH").trimmed(), -1);
        if (seen >= 0 && !arrivals.isNull("ARRIVED"))
            values.push_back(double(seen - arrivals.fieldDateTime("ARRIVED").toMSecsSinceEpoch()));
    }
    std::sort(values.begin(), values.end());
    return values;
}

double percentile(const std::vector<double>& sorted, double fraction) {
    return sorted.empty() ? 0 : sorted[size_t(fraction * double(sorted.size() - 1))];
}

// The journal's calls served and claims lost (its lines read "... | appel | ... | servi").
std::pair<int, int> journalCounts(const QString& path) {
    QFile journal(path);
    journal.open(QIODevice::ReadOnly);
    int calls = 0;
    int lost = 0;
    for (const QByteArray& bytes : journal.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(bytes).split(QStringLiteral(" | "));
        if (fields.size() < 6)
            continue;
        if (fields.at(2) == QLatin1String("appel") && fields.last() == QLatin1String("servi"))
            ++calls;
        else if (fields.at(2) == CallJournal::eventName(CallJournal::Event::LostClaim))
            ++lost;
    }
    return {calls, lost};
}

int patients(const MainWindow& window) {
    return window.findChild<TileControl*>(QStringLiteral("patientTiles"))->tileCount();
}

} // namespace

int runScaleStation(int station, const QString& database, int seconds) {
    QTemporaryDir folder;
    writeStationFile(folder.path(), database, QStringLiteral("Poste %1").arg(station),
                     QStringLiteral("Essai de charge"));
    SilentPlayer player;
    StationEnvironment environment;
    environment.workingFolder = folder.path();
    environment.splashPauseMs = 0;
    environment.player = &player;
    environment.journalFolder = folder.filePath(QStringLiteral("journal"));
    environment.settingsFile = folder.filePath(QStringLiteral("appel.ini"));
    environment.informationBox = [](QWidget*, const QString&) {};

    MainWindow window(environment);
    // As the station's own start does: what a handler throws goes to the status bar.
    StationApplication::instance()->setExceptionHandler(
        [&window](QObject* sender, const std::exception& error) {
            window.handleException(sender, error);
        });
    PublicDisplay display;
    startStation(window, display);
    if (window.station().startState() != Station::StartState::Ready) {
        std::fprintf(stderr, "station %d did not start: %s\n", station,
                     qPrintable(window.message()));
        StationApplication::instance()->setExceptionHandler({});
        return 1;
    }
    BoardWatch watch(window.findChild<TileControl*>(QStringLiteral("patientTiles")));
    watch.scan(true);
    QObject::connect(&window.station().live(), &LiveBoard::rebuilt, [&watch] { watch.scan(); });

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000) {
        QTest::qWait(1000 + QRandomGenerator::global()->bounded(1000));
        if (clock.elapsed() < qint64(seconds) * 1000 &&
            callAnalysisOf(window,
                           QRandomGenerator::global()->bounded(std::max(1, patients(window)))))
            watch.scan();
    }
    QTest::qWait(scaleSettleSeconds * 1000);
    while (window.station().live().rebuildPending())
        QTest::qWait(50);

    const auto [calls, lost] =
        journalCounts(QDir(environment.journalFolder).filePath(QStringLiteral("appels.log")));
    const std::vector<double> latency = latencies(database, watch.firstSeen);
    const QStringList board = watch.visitsShown();
    std::printf("figures %d %d %d %zu %.0f %.0f\n", station, calls, lost, latency.size(),
                percentile(latency, 0.5), percentile(latency, 0.9));
    std::printf("board %d %lld %s\n", station, qint64(board.size()),
                qPrintable(board.join(QLatin1Char(' '))));
    std::fflush(stdout);
    StationApplication::instance()->setExceptionHandler({});
    return 0;
}
