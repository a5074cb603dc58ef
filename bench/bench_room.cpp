// The waiting-room screen on the loopback server:
// - from the commit of a call to its number drawn on the room's window, with the calls table's
//   trigger and with the periodic check, against the floor of the same commit followed at once
//   by one read of the table and the same drawing, in the same rounds;
// - the gap between two announcements waiting in the queue (end of one to the start of the
//   next), through the ALSA player on a null device;
// - a desk that leaves its voice to the room (announce/where=room): from the click on an analysis
//   to the call counted served at the desk (« annoncé en salle », once the room has started it),
//   with the room idle and with 3 calls queued ahead of it.
// Needs ISC_PASSWORD for the server that scripts/test.sh or scripts/firebird-server.sh starts.

#include "BenchStation.h"
#include "BenchSupport.h"
#include "CallListWriter.h"
#include "CallsCommands.h"
#include "RoomBench.h"
#include "TestServer.h"
#include "app/Application.h"
#include "platform/services/WavePlayer.h"
#include "room/AnnouncementQueue.h"
#include "room/CallFollower.h"
#include "room/RoomAnswers.h"
#include "room/RoomVoice.h"
#include "room/WaitingRoom.h"
#include "store/ChangeTrigger.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "ui/MainWindow.h"
#include "ui/PublicDisplay.h"
#include "ui/RoomWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

// The settings choose the announcer's device, over the player's own.
StationSettings silentDevice() {
    StationSettings settings;
    settings.device = QStringLiteral("null");
    return settings;
}

struct Latency {
    std::vector<double> room;
    std::vector<double> floor;
};

Latency commitToDrawn(bool withTrigger, int calls) {
    const QString database = newDatabase();
    store::Connection writer;
    writer.setDatabase(database);
    writer.open();
    if (!withTrigger)
        store::callsTableTrigger.remove(writer);

    AlsaWavePlayer player;
    room::RoomVoice voice(player, silentDevice(), false);
    room::AnnouncementQueue queue([&voice](const room::RoomCall& call) { voice.speak(call); });
    store::Connection connection;
    connection.setDatabase(database);
    room::CallFollower follower(connection);
    room::WaitingRoom waitingRoom(follower, queue, 6);
    RoomWindow window(waitingRoom, 6);
    window.resize(1280, 720);
    window.show();
    follower.start();

    // The floor's reader and window: the same drawing, after one read of the new rows.
    store::Connection floorConnection;
    floorConnection.setDatabase(database);
    floorConnection.open();
    store::Query newest(
        floorConnection,
        {QStringLiteral("select first 1 NUM_PAS, TYPE_PARA, POSTE from TIRVO_APPELS"),
         QStringLiteral("order by ID_APPEL desc")});
    room::WaitingRoom idleRoom(follower, queue, 0);
    RoomWindow floorWindow(idleRoom, 6);
    floorWindow.resize(1280, 720);
    floorWindow.show();

    QElapsedTimer clock;
    bool drawn = false;
    QObject::connect(&waitingRoom, &room::WaitingRoom::announcing, [&] { drawn = true; });
    Latency latency;
    for (int i = 0; i < calls; ++i) {
        drawn = false;
        clock.start();
        insertCall(writer, 100 + i);
        while (!drawn && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        latency.room.push_back(clock.nsecsElapsed() / 1e6);
        QTest::qWait(20);

        clock.start();
        insertCall(writer, 500 + i);
        newest.open();
        floorWindow.showDesk(newest.fieldText("POSTE"));
        floorWindow.showTicket(newest.fieldText("NUM_PAS"), newest.fieldText("TYPE_PARA"));
        newest.close();
        latency.floor.push_back(clock.nsecsElapsed() / 1e6);
        // Let the room take that one too before the next round.
        QTest::qWait(withTrigger ? 100 : room::CallFollower::checkPeriodMs + 200);
    }
    return latency;
}

std::vector<double> gapsBetweenAnnouncements(int count) {
    AlsaWavePlayer player;
    room::RoomVoice voice(player, silentDevice(), false);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<qint64, qint64>> spans; // written on the voice's thread only
    room::AnnouncementQueue queue([&](const room::RoomCall& call) {
        const qint64 begin = clock.nsecsElapsed();
        voice.speak(call);
        spans.emplace_back(begin, clock.nsecsElapsed());
    });
    bool idle = false;
    QObject::connect(&queue, &room::AnnouncementQueue::idle, [&] { idle = true; });
    for (int i = 0; i < count; ++i) {
        room::RoomCall call;
        call.ticket = QString::number(100 + i);
        queue.add(call);
    }
    while (!idle)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    std::vector<double> gaps;
    for (size_t i = 1; i < spans.size(); ++i)
        gaps.push_back((spans[i].first - spans[i - 1].second) / 1e6);
    return gaps;
}

// The lines of the desk's journal that say a call was served once the room started it.
int announcedInRoom(const QString& journal) {
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().count("servi (annoncé en salle)"));
}

// A station with announce/where=room and a room on one database of the loopback server: each
// round clicks the first waiting analysis and waits for the desk's « annoncé en salle ».
std::vector<double> clickToAnnouncedInRoom(int rounds, int queuedAhead) {
    const QString database = QStringLiteral("127.0.0.1:/tmp/appel-bench/desk-%1.fdb")
                                 .arg(QDateTime::currentMSecsSinceEpoch());
    QDir().mkpath(QStringLiteral("/tmp/appel-bench"));
    const QDate today = QDate::currentDate();
    {
        store::Connection connection;
        connection.setDatabase(database);
        createWaitingDay(connection, rounds + 5, today);
        createCallsTable(connection);
    }
    QTemporaryDir folder;
    writeStationFile(folder.path(), database);
    const QString settings = folder.filePath(QStringLiteral("appel.ini"));
    QFile ini(settings);
    if (!ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("appel.ini");
    ini.write("[announce]\nwhere=room\ndevice=null\n");
    ini.close();

    AlsaWavePlayer player;
    room::RoomVoice voice(player, silentDevice(), false);
    room::AnnouncementQueue queue([&voice](const room::RoomCall& call) { voice.speak(call); });
    voice.setStartReport([&queue](const room::RoomCall& call) { queue.reportSound(call); });
    store::Connection roomConnection;
    roomConnection.setDatabase(database);
    roomConnection.setAutoCommit(true);
    room::CallFollower follower(roomConnection);
    room::RoomAnswers answers(roomConnection, follower, queue, voice, {});
    room::WaitingRoom waitingRoom(follower, queue, 6);
    follower.start();

    StationEnvironment environment;
    environment.workingFolder = folder.path();
    environment.today = [today] { return today; };
    environment.splashPauseMs = 0;
    environment.journalFolder = folder.filePath(QStringLiteral("journal"));
    environment.settingsFile = settings;
    const QString journal = folder.filePath(QStringLiteral("journal/appels.log"));
    MainWindow window(environment);
    PublicDisplay display;
    startStation(window, display);
    store::Connection writer;
    writer.setDatabase(database);
    writer.open();

    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        // The room idle, or busy with calls of other desks.
        while (queue.busy() || queue.waiting() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QTest::qWait(50);
        for (int i = 0; i < queuedAhead; ++i)
            insertCall(writer, 900 + i);
        if (queuedAhead > 0) {
            QElapsedTimer taken;
            taken.start();
            while (int(queue.waiting()) + (queue.busy() ? 1 : 0) < queuedAhead &&
                   taken.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        }
        const int before = announcedInRoom(journal);
        QElapsedTimer clock;
        clock.start();
        if (!callAnalysisOf(window, 0))
            throw std::runtime_error("no analysis left to call");
        while (announcedInRoom(journal) == before && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return times;
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenWithoutScreen();
    StationApplication application(argc, argv);
    const int calls = argc > 1 ? std::max(30, QString::fromLocal8Bit(argv[1]).toInt()) : 30;
    try {
        for (const bool trigger : {true, false}) {
            const Latency latency = commitToDrawn(trigger, calls);
            std::printf("commit -> room's number drawn, %-15s median %6.1f ms, p90 %6.1f ms "
                        "(floor, commit + one read + drawing: median %5.1f ms), %d calls\n",
                        trigger ? "trigger:" : "periodic check:", median(latency.room),
                        percentile90(latency.room), median(latency.floor), calls);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr,
                     "bench_room: %s (is the server on 127.0.0.1:%u running, with "
                     "ISC_PASSWORD set?)\n",
                     error.what(), unsigned(testServerPort()));
        return 2;
    }
    try {
        for (const int ahead : {0, 3}) {
            const std::vector<double> times = clickToAnnouncedInRoom(15, ahead);
            std::printf("desk with where=room: click -> « annoncé en salle » at the desk, %s "
                        "median %6.1f ms, p90 %6.1f ms over %zu calls%s\n",
                        ahead == 0 ? "idle room:        " : "3 calls queued ahead:", median(times),
                        percentile90(times), times.size(),
                        ahead == 0 ? " (target: median <= 300 ms)" : "");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_room: %s\n", error.what());
        return 2;
    }
    const std::vector<double> gaps = gapsBetweenAnnouncements(31);
    std::printf("gap between two queued announcements (null ALSA device, no chime, no lead-in): "
                "median %.2f ms, p90 %.2f ms over %zu gaps\n",
                median(gaps), percentile90(gaps), gaps.size());
    return 0;
}
