// The waiting room served to browsers, on the loopback server, the room's calls followed by the
// calls table's trigger:
// - commit of a call → its number in the page of a headless chromium: the page's own clock
//   (performance.timeOrigin + performance.now(), read by a MutationObserver on the number) minus
//   the wall-clock time taken when the insert's commit returned; both clocks are this machine's.
//   Beside it, commit → the room's own screen changing (its `announcing` signal), the moment the
//   web server sends: the difference is what the web part adds.
// - 50 pages connected (50 WebSocket clients on a thread of their own, plus nothing else):
//   commit → the 50th page having the number, and the CPU of the room's thread (where the
//   follower and the web server run) over that run.
// - under each attack of the web server's hostile tests (run by this process from another
//   loopback address, as a client on the lab's network would): this process's peak memory (the
//   room, and the attacker, who keeps almost nothing), and commit → number in chromium's page
//   meanwhile. The room's memory must stay under 150 MB.
// The room's voice is a player that returns at once: the sound is bench_room's business.
// Needs ISC_PASSWORD for the server that scripts/test.sh or scripts/firebird-server.sh starts,
// and Debian's chromium.

#include "BenchSupport.h"
#include "HeadlessBrowser.h"
#include "RoomBench.h"
#include "TestServer.h"
#include "WebAttack.h"
#include "app/Application.h"
#include "platform/services/WavePlayer.h"
#include "room/AnnouncementQueue.h"
#include "room/CallFollower.h"
#include "room/RoomVoice.h"
#include "room/WaitingRoom.h"
#include "room/web/RoomWebServer.h"
#include "store/Connection.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <QWebSocket>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace {

class SilentPlayer : public WavePlayer {
public:
    void play(const QString&, QByteArrayView) override {}
};

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The room as appel-salle puts it together, serving pages.
struct Room {
    store::Connection connection;
    SilentPlayer player;
    room::RoomVoice voice{player, StationSettings(), false};
    room::AnnouncementQueue queue{[this](const room::RoomCall& call) { voice.speak(call); }};
    room::CallFollower follower{connection};
    room::WaitingRoom waiting{follower, queue, 6};
    std::unique_ptr<room::RoomWebServer> server;
    quint16 port = 0;
    QString announced;
    qint64 announcedNs = 0;

    explicit Room(const QString& database, int maxPages) {
        connection.setDatabase(database);
        connection.setAutoCommit(true);
        room::RoomWebServer::Options options;
        options.maxPages = maxPages;
        // The pages all come from this machine, as from as many devices.
        options.perAddress = maxPages + 6;
        server = std::make_unique<room::RoomWebServer>(waiting, voice, options);
        port = server->start();
        QObject::connect(&waiting, &room::WaitingRoom::announcing,
                         [this](const room::RoomCall& call) {
                             announcedNs = steadyNs();
                             announced = call.ticket;
                         });
        follower.start();
    }
};

// Pages as WebSocket clients on a thread of their own: when each got each number.
class Pages : public QObject {
public:
    void open(quint16 port, int count) {
        for (int i = 0; i < count; ++i) {
            auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
            connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
                const qint64 at = steadyNs();
                const QString ticket =
                    QJsonDocument::fromJson(text.toUtf8())
                        .object()[QStringLiteral("current")][QStringLiteral("ticket")]
                        .toString();
                const QMutexLocker lock(&mutex);
                std::vector<qint64>& times = received[ticket];
                times.push_back(at);
            });
            socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/events").arg(port)));
        }
    }
    // When the last of `count` pages got that ticket; 0 while some have not.
    qint64 lastReceived(const QString& ticket, int count) {
        const QMutexLocker lock(&mutex);
        const auto found = received.find(ticket);
        if (found == received.end() || int(found->second.size()) < count)
            return 0;
        return *std::max_element(found->second.begin(), found->second.end());
    }

private:
    QMutex mutex;
    std::map<QString, std::vector<qint64>> received;
};

bool waitFor(const std::function<bool()>& done, int ms) {
    return QTest::qWaitFor(done, ms);
}

// Commit → number in the page, for `calls` calls from `firstTicket`; and commit → the room's own
// screen.
struct Times {
    std::vector<double> pageMs;
    std::vector<double> roomMs;
};

Times pageTimes(Room& room, HeadlessBrowser& browser, const QString& database, int calls,
                int firstTicket) {
    browser.evaluate(QStringLiteral(
        "window.stamps = {}; const shown = document.getElementById('number');"
        "new MutationObserver(() => { if (!(shown.textContent in stamps)) "
        "stamps[shown.textContent] = performance.timeOrigin + performance.now(); })"
        ".observe(shown, {childList: true, characterData: true, subtree: true}); true"));
    store::Connection writer;
    writer.setDatabase(database);
    writer.open();
    std::map<QString, qint64> committedMs;
    Times times;
    for (int i = 0; i < calls; ++i) {
        const QString ticket = QString::number(firstTicket + i);
        insertCall(writer, firstTicket + i);
        const qint64 committed = steadyNs();
        committedMs[ticket] = QDateTime::currentMSecsSinceEpoch();
        waitFor([&] { return room.announced == ticket; }, 10000);
        times.roomMs.push_back((room.announcedNs - committed) / 1e6);
        QTest::qWait(150);
    }
    const QJsonObject stamps = browser.evaluate(QStringLiteral("stamps")).toObject();
    for (const auto& [ticket, committed] : committedMs)
        if (stamps.contains(ticket))
            times.pageMs.push_back(stamps[ticket].toDouble() - double(committed));
    return times;
}

void openPage(Room& room, HeadlessBrowser& browser) {
    if (!browser.start({QStringLiteral("--window-size=1920,1080")}))
        throw std::runtime_error(browser.error().toStdString());
    if (!browser.open(QStringLiteral("http://127.0.0.1:%1/").arg(room.port)))
        throw std::runtime_error("the room's page did not load");
    waitFor([&] { return room.server->pageCount() == 1; }, 10000);
}

void inBrowser(const QString& database, int calls) {
    Room room(database, 50);
    HeadlessBrowser browser;
    openPage(room, browser);
    const Times times = pageTimes(room, browser, database, calls, 100);
    std::printf("commit -> number in chromium's page: median %6.1f ms, p90 %6.1f ms over %zu of "
                "%d calls; commit -> room's own screen: median %6.1f ms, p90 %6.1f ms\n",
                median(times.pageMs), percentile90(times.pageMs), times.pageMs.size(), calls,
                median(times.roomMs), percentile90(times.roomMs));
}

// Each attack in turn against a room whose page in chromium follows the calls.
void underAttack(const QString& database, int calls) {
    const std::pair<WebAttack::Kind, int> attacks[] = {
        {WebAttack::Kind::PipelinedUnread, 2},
        {WebAttack::Kind::PingFlood, 2},
        {WebAttack::Kind::HalfOpen, 50},
    };
    int firstTicket = 500;
    for (const auto& [kind, connections] : attacks) {
        Room room(database, 50);
        HeadlessBrowser browser;
        openPage(room, browser);
        const double before = residentMegabytes();
        resetPeakMemory();
        WebAttack attack(kind, room.port, connections, QHostAddress(QStringLiteral("127.0.0.2")));
        attack.start();
        const Times times = pageTimes(room, browser, database, calls, firstTicket);
        firstTicket += calls;
        std::printf("%-45s x%2d: peak memory %6.1f MB (%6.1f MB before); commit -> number in "
                    "chromium's page meanwhile: median %6.1f ms, p90 %6.1f ms over %zu of %d "
                    "calls\n",
                    qPrintable(WebAttack::name(kind)), connections, peakResidentMegabytes(), before,
                    median(times.pageMs), percentile90(times.pageMs), times.pageMs.size(), calls);
    }
}

void fiftyPages(const QString& database, int calls) {
    constexpr int count = 50;
    Room room(database, count);
    QThread thread;
    Pages pages;
    pages.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&pages, [&] { pages.open(room.port, count); });
    if (!waitFor([&] { return room.server->pageCount() == count; }, 20000))
        throw std::runtime_error("the 50 pages did not connect");
    store::Connection writer;
    writer.setDatabase(database);
    writer.open();
    std::vector<double> lastMs;
    const double cpuBefore = threadCpuSeconds();
    const qint64 wallBefore = steadyNs();
    for (int i = 0; i < calls; ++i) {
        const QString ticket = QString::number(300 + i);
        insertCall(writer, 300 + i);
        const qint64 committed = steadyNs();
        qint64 last = 0;
        waitFor([&] { return (last = pages.lastReceived(ticket, count)) != 0; }, 10000);
        if (last)
            lastMs.push_back((last - committed) / 1e6);
        QTest::qWait(100);
    }
    const double cpu = threadCpuSeconds() - cpuBefore;
    const double wall = (steadyNs() - wallBefore) / 1e9;
    QMetaObject::invokeMethod(
        &pages, [&] { qDeleteAll(pages.findChildren<QWebSocket*>()); },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    std::printf("%d pages connected: commit -> the 50th page has the number: median %6.1f ms, "
                "p90 %6.1f ms over %zu calls; room's thread CPU %.1f %% of one core over %.0f s\n",
                count, median(lastMs), percentile90(lastMs), lastMs.size(), 100 * cpu / wall, wall);
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenWithoutScreen();
    StationApplication application(argc, argv);
    const int calls = argc > 1 ? std::max(30, QString::fromLocal8Bit(argv[1]).toInt()) : 30;
    if (HeadlessBrowser::executable().isEmpty()) {
        std::fprintf(stderr, "bench_room_web: chromium is not installed\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        inBrowser(newDatabase(), calls);
        fiftyPages(newDatabase(), calls);
        underAttack(newDatabase(), calls);
    } catch (const std::exception& error) {
        std::fprintf(stderr,
                     "bench_room_web: %s (is the server on 127.0.0.1:%u running, with "
                     "ISC_PASSWORD set?)\n",
                     error.what(), unsigned(testServerPort()));
        return 2;
    }
    return 0;
}
