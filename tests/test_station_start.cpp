// The station's start sequence without a window: station file, connection, first board.
#include "RecordingWavePlayer.h"
#include "StationTestMain.h"
#include "TestDatabase.h"
#include "board/LiveBoard.h"
#include "board/TileBoard.h"
#include "platform/widgets/TileControl.h"
#include "station/Station.h"
#include "store/Connection.h"
#include "store/StationFile.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// The fixed "today" given to every station in this file.
const QDate workingDay(2026, 3, 2);

// Every file the station uses lies in the given folder, today is always workingDay, and sounds go
// to the recording player.
StationSetup setupIn(const QString& folder, WavePlayer& player) {
    StationSetup setup;
    setup.workingFolder = folder;
    setup.today = [] { return workingDay; };
    setup.player = &player;
    setup.journalFolder = QDir(folder).filePath(QStringLiteral("journal"));
    setup.settingsFile = QDir(folder).filePath(QStringLiteral("appel.ini"));
    return setup;
}

// The main board's tiles, made by the test instead of a window.
struct Tiles {
    TileControl patients;
    TileControl analyses;
    TileGroup* patientGroup = patients.addGroup(QStringLiteral("patientGroup"));
};

} // namespace

class TestStationStart : public QObject {
    Q_OBJECT
private slots:
    void startsAndReadsTheFirstBoard();
    void startsWithoutABoard();
    void failedStartIsInertUntilARefresh();
};

// The board is attached before start, so the first board is built during start itself.
void TestStationStart::startsAndReadsTheFirstBoard() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    writeStationFile(db.folder(), {QStringLiteral("poste"), QStringLiteral("Accueil 2"),
                                   QStringLiteral(""), db.location()});
    RecordingWavePlayer player;
    QString named;
    int builds = 0;
    StationReports reports;
    // Records the name the station reports once it has connected.
    reports.connected = [&](const QString& name) { named = name; };
    Station station(setupIn(db.folder(), player), reports);
    Tiles tiles;
    station.showBoardOn({&tiles.patients, tiles.patientGroup, &tiles.analyses,
                         [] { return QDateTime(workingDay, QTime(0, 0)); }, [&] { ++builds; }});
    // A station built outside a window starts in Creating, not WaitingForStart.
    QCOMPARE(station.startState(), Station::StartState::Creating);

    station.start();
    QCOMPARE(station.startState(), Station::StartState::Ready);
    QVERIFY(station.startRequested());
    QCOMPARE(named, QStringLiteral("Accueil 2"));
    QCOMPARE(station.stationName(), QStringLiteral("Accueil 2"));
    QVERIFY(station.connection().isOpen());
    QVERIFY(station.connection().autoCommit());
    // Exactly one board build was reported during start.
    QCOMPARE(builds, 1);
    QVERIFY(station.board().patientRows().has_value());
    QCOMPARE(station.board().patientRows()->count(), 3);
    QCOMPARE(tiles.patients.tileCount(), 3);
    QVERIFY(station.live().isOnline());
}

// No board is attached: start must still connect and keep all four station lines.
void TestStationStart::startsWithoutABoard() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    writeStationFile(db.folder(), {QStringLiteral("poste"), QStringLiteral("Accueil"),
                                   QStringLiteral(""), db.location()});
    RecordingWavePlayer player;
    // Empty reports: nothing is called back.
    Station station(setupIn(db.folder(), player), {});
    station.start();
    QCOMPARE(station.startState(), Station::StartState::Ready);
    QVERIFY(station.connection().isOpen());
    QCOMPARE(station.stationLines().size(), 4);
}

void TestStationStart::failedStartIsInertUntilARefresh() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    QTemporaryDir folder;
    RecordingWavePlayer player;
    // The folder has no station file, so start fails at its first step.
    Station station(setupIn(folder.path(), player), {});
    Tiles tiles;
    station.showBoardOn({&tiles.patients,
                         tiles.patientGroup,
                         &tiles.analyses,
                         [] { return QDateTime(workingDay, QTime(0, 0)); },
                         {}});
    // The failure is thrown out of start itself; the state is still Inert afterwards.
    QVERIFY_THROWS_EXCEPTION(store::StationFileError, station.start());
    QCOMPARE(station.startState(), Station::StartState::Inert);
    QVERIFY(!station.connection().isOpen());
    QVERIFY(!station.board().patientRows().has_value());

    writeStationFile(folder.path(), {QStringLiteral("poste"), QStringLiteral("Accueil"),
                                     QStringLiteral(""), db.location()});
    // refresh retries the whole start now that the file exists, and builds the board on the tiles.
    station.refresh();
    QCOMPARE(station.startState(), Station::StartState::Ready);
    QCOMPARE(station.board().patientRows()->count(), 3);
}

STATION_TEST_MAIN(TestStationStart)
#include "test_station_start.moc"
