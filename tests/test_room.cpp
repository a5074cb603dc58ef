#include "CapturedSound.h"
#include "StationFixture.h"
#include "StationTestMain.h"
#include "TestDatabase.h"
#include "announce/Announce.h"
#include "platform/services/WavePlayer.h"
#include "platform/widgets/Fonts.h"
#include "room/AnnouncementQueue.h"
#include "room/CallFollower.h"
#include "room/CallSelection.h"
#include "room/RecentCalls.h"
#include "room/RoomVoice.h"
#include "room/WaitingRoom.h"
#include "store/ChangeTrigger.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "ui/RoomWindow.h"

#include "DelayProxy.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <memory>

using room::RoomCall;
using store::CallKind;

namespace {

RoomCall row(qint64 id, const QString& ticket, const QDateTime& moment,
             CallKind kind = CallKind::Call, const QString& analysis = QStringLiteral("HÉMATO")) {
    RoomCall call;
    call.id = id;
    call.ticket = ticket;
    call.analysis = analysis;
    call.moment = moment;
    call.desk = QStringLiteral("Accueil 1");
    call.kind = kind;
    return call;
}

QStringList tickets(const std::vector<RoomCall>& calls) {
    QStringList list;
    for (const RoomCall& call : calls)
        list << call.ticket;
    return list;
}

QByteArray samplesOf(const QString& name) {
    const auto format = readWaveFormat(announce::voiceClip(name));
    return format ? format->samples.toByteArray() : QByteArray();
}

// The bytes the sound device gets for these tickets' plain announcements, one after the other.
QByteArray announcementsOf(const QList<int>& numbers) {
    QByteArray all;
    for (const int number : numbers)
        for (const QString& clip : announce::clipNames(number))
            all += samplesOf(clip);
    return all;
}

const QDateTime nine(QDate(2026, 3, 2), QTime(9, 0));

} // namespace

// The waiting room: which calls it speaks, its list, its one voice, and the room following the
// calls table of a database on the loopback server, with its sound captured from ALSA.
class TestRoom : public QObject {
    Q_OBJECT

    QTemporaryDir work;
    QString capturePath;

    QByteArray takeCapture() { return takeCapturedSound(capturePath); }

    // The room as appel-salle puts it together, on a database.
    struct Room {
        store::Connection connection;
        AlsaWavePlayer player;
        room::RoomVoice voice{player, StationSettings(), false};
        room::AnnouncementQueue queue{[this](const RoomCall& call) { voice.speak(call); }};
        room::CallFollower follower{connection};
        room::WaitingRoom waiting{follower, queue, 6};
        RoomWindow window{waiting, 6};
        QStringList spoken;

        explicit Room(const QString& database) {
            connection.setDatabase(database);
            connection.setAutoCommit(true);
            QObject::connect(&follower, &room::CallFollower::stateChanged, &window,
                             &RoomWindow::showState);
            QObject::connect(&queue, &room::AnnouncementQueue::finished,
                             [this](const RoomCall& call) { spoken << call.ticket; });
            follower.start();
        }
        QStringList recentTickets() const { return tickets(waiting.recent()); }
    };

    // A database with the call list and the calls table as `calllist create-calls` makes it.
    std::unique_ptr<TestDatabase> databaseWithCalls(const QStringList& fixtures = {}) {
        auto db = std::make_unique<TestDatabase>(fixtures, true);
        QProcess tool;
        tool.start(QStringLiteral(CALLLIST_EXE),
                   {QStringLiteral("create-calls"), db->specification()});
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
            qWarning() << tool.readAllStandardError();
        return db;
    }

    // Rows written as stations write them, all in one transaction: desk, ticket, analysis, kind,
    // and optionally an id and a moment of the test's own.
    static void writeCalls(const TestDatabase& db, const QList<QStringList>& rows) {
        QString block = QStringLiteral("execute block as begin\n");
        for (const QStringList& r : rows) {
            const QString id = r.value(4);
            const QString moment = r.value(5, QStringLiteral("current_timestamp"));
            block += QStringLiteral("insert into TIRVO_APPELS (%1MOMENT, POSTE, COD_RECH, "
                                    "NUM_PAS, TYPE_PARA, NATURE) values (%2%3, '%4', 'V%5', "
                                    "'%5', '%6', '%7');\n")
                         .arg(id.isEmpty() ? QString() : QStringLiteral("ID_APPEL, "),
                              id.isEmpty() ? QString() : id + QStringLiteral(", "), moment, r[0],
                              r[1], r[2], r[3]);
        }
        block += QStringLiteral("end");
        store::Connection connection;
        db.connect(connection);
        connection.executeImmediate(block);
    }

private slots:
    void initTestCase() {
        QVERIFY(work.isValid());
        capturePath = work.filePath(QStringLiteral("capture.raw"));
        const QString config = work.filePath(QStringLiteral("file-sink.conf"));
        QFile sink(config);
        QVERIFY(sink.open(QIODevice::WriteOnly));
        sink.write(QStringLiteral("pcm.!default { type file; slave.pcm { type null }; "
                                  "file \"|cat >> %1\"; format \"raw\" }\n")
                       .arg(capturePath)
                       .toUtf8());
        sink.close();
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(config));
        // The stations of these tests read their appel.ini here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.path()));
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("appel"))));
    }

    void deskNumber_data() {
        QTest::addColumn<QString>("desk");
        QTest::addColumn<int>("number"); // -1: none
        QTest::newRow("name and number") << "Accueil 2" << 2;
        QTest::newRow("glued") << "Poste12" << 12;
        QTest::newRow("blanks around") << "  Accueil 3 " << 3;
        QTest::newRow("no number") << "Accueil" << -1;
        QTest::newRow("number inside only") << "Salle 2 bis" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("Arabic-Indic digits are not read") << "مكتب ٣" << -1;
        QTest::newRow("too long to be a desk") << "Accueil 1234567" << -1;
    }
    void deskNumber() {
        QFETCH(QString, desk);
        QFETCH(int, number);
        QCOMPARE(room::deskNumber(desk).value_or(-1), number);
    }

    void deskEndsEachLanguagesPart_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("clips");
        QTest::newRow("ar") << int(AnnounceLanguage::Arabic)
                            << clips({"TADKIRA", "FA41", "MAKTAB", "FA3"});
        QTest::newRow("fr") << int(AnnounceLanguage::French)
                            << clips({"TICKET", "FR41", "POSTE", "FR3"});
        QTest::newRow("ar+fr") << int(AnnounceLanguage::ArabicThenFrench)
                               << clips({"TADKIRA", "FA41", "MAKTAB", "FA3", "TICKET", "FR41",
                                         "POSTE", "FR3"});
    }
    void deskEndsEachLanguagesPart() {
        QFETCH(int, language);
        QFETCH(QStringList, clips);
        announce::Options options;
        options.language = AnnounceLanguage(language);
        QCOMPARE(announce::announcementClipNames(41, options, 3), clips);
        // Every clip is compiled in.
        for (const QString& clip : clips)
            QVERIFY(!announce::voiceClip(clip).isEmpty());
    }

    void whatIsSpokenOfEachRead() {
        room::CallSelection selection;
        // What was there at the start is shown, never spoken.
        auto taken =
            selection.take({row(1, QStringLiteral("3"), nine), row(2, QStringLiteral("4"), nine)},
                           nine.addSecs(5));
        QCOMPARE(tickets(taken.fresh), QStringList({QStringLiteral("3"), QStringLiteral("4")}));
        QVERIFY(taken.toSpeak.empty());
        QCOMPARE(selection.readFrom(QDate()),
                 nine.addSecs(5).addMSecs(-room::CallSelection::lookBackMs));
        // A new call, a recall, an un-validation; rows read again are not new.
        taken =
            selection.take({row(1, QStringLiteral("3"), nine), row(2, QStringLiteral("4"), nine),
                            row(3, QStringLiteral("5"), nine.addSecs(10)),
                            row(4, QStringLiteral("3"), nine.addSecs(10), CallKind::Recall),
                            row(5, QStringLiteral("4"), nine.addSecs(11), CallKind::Unvalidation)},
                           nine.addSecs(12));
        QCOMPARE(tickets(taken.fresh),
                 QStringList({QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("4")}));
        QCOMPARE(tickets(taken.toSpeak), QStringList({QStringLiteral("5"), QStringLiteral("3")}));
        // Id 7 commits after 8: it is new all the same when it shows up between them.
        taken = selection.take({row(3, QStringLiteral("5"), nine.addSecs(10)),
                                row(6, QStringLiteral("8"), nine.addSecs(13)),
                                row(8, QStringLiteral("10"), nine.addSecs(16))},
                               nine.addSecs(17));
        QCOMPARE(tickets(taken.toSpeak), QStringList({QStringLiteral("8"), QStringLiteral("10")}));
        taken = selection.take({row(6, QStringLiteral("8"), nine.addSecs(13)),
                                row(7, QStringLiteral("9"), nine.addSecs(14)),
                                row(8, QStringLiteral("10"), nine.addSecs(16))},
                               nine.addSecs(20));
        QCOMPARE(tickets(taken.toSpeak), QStringList({QStringLiteral("9")}));
        // A row dated an hour ahead: taken once, as of its reading, however often read.
        const QDateTime read = nine.addSecs(30);
        taken = selection.take({row(9, QStringLiteral("11"), nine.addSecs(3600))}, read);
        QCOMPARE(tickets(taken.toSpeak), QStringList({QStringLiteral("11")}));
        QCOMPARE(taken.fresh.front().moment, read);
        for (int minutes = 1; minutes <= 30; minutes += 10)
            QVERIFY(selection
                        .take({row(9, QStringLiteral("11"), nine.addSecs(3600))},
                              read.addSecs(60 * minutes))
                        .fresh.empty());
    }

    void callsFirstSeenLateAreShownNotSpoken_data() {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("spoken");
        QTest::newRow("a second") << 1 << true;
        QTest::newRow("two minutes exactly") << 120 << true;
        QTest::newRow("just over two minutes") << 121 << false;
        QTest::newRow("an hour") << 3600 << false;
    }
    void callsFirstSeenLateAreShownNotSpoken() {
        QFETCH(int, ageSeconds);
        QFETCH(bool, spoken);
        room::CallSelection selection;
        selection.take({}, nine);
        const QDateTime now = nine.addSecs(7200);
        const auto taken =
            selection.take({row(9, QStringLiteral("12"), now.addSecs(-ageSeconds))}, now);
        QCOMPARE(taken.fresh.size(), size_t(1));
        QCOMPARE(taken.toSpeak.size(), size_t(spoken ? 1 : 0));
    }

    void recentList() {
        room::RecentCalls recent(3);
        for (const QString& ticket :
             {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
            recent.add(row(0, ticket, nine));
        QCOMPARE(tickets(recent.calls()),
                 QStringList({QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2")}));
        // A recall comes back to the top, once.
        QVERIFY(recent.add(row(0, QStringLiteral("2"), nine, CallKind::Recall)));
        QCOMPARE(tickets(recent.calls()),
                 QStringList({QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("3")}));
        // An un-validation takes that ticket's analysis off, and only it.
        recent.add(row(0, QStringLiteral("4"), nine, CallKind::Call, QStringLiteral("BIOCHIMIE")));
        QVERIFY(recent.add(row(0, QStringLiteral("4"), nine, CallKind::Unvalidation)));
        QCOMPARE(tickets(recent.calls()), QStringList({QStringLiteral("4"), QStringLiteral("2")}));
        QCOMPARE(recent.calls().front().analysis, QStringLiteral("BIOCHIMIE"));
        QVERIFY(!recent.add(row(0, QStringLiteral("77"), nine, CallKind::Unvalidation)));
    }

    // Five calls in the same instant: five whole announcements, one after the other, each shown
    // as it starts.
    void oneVoiceNeverOverlaps() {
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
        QStringList order;
        room::AnnouncementQueue queue([&](const RoomCall& call) {
            if (inside.fetch_add(1) != 0)
                overlapped = true;
            QThread::msleep(30);
            order << call.ticket; // the queue's thread only
            inside.fetch_sub(1);
        });
        QStringList started;
        int waitingAtStart = -1;
        connect(&queue, &room::AnnouncementQueue::started, this, [&](const RoomCall& call) {
            started << call.ticket;
            if (waitingAtStart < 0)
                waitingAtStart = int(queue.waiting());
        });
        bool idle = false;
        connect(&queue, &room::AnnouncementQueue::idle, this, [&] { idle = true; });
        for (const QString& ticket : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("4"), QStringLiteral("5")})
            queue.add(row(0, ticket, nine));
        QTRY_VERIFY_WITH_TIMEOUT(idle, 5000);
        QVERIFY(!overlapped);
        QCOMPARE(order, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                     QStringLiteral("4"), QStringLiteral("5")}));
        QCOMPARE(started, order);
        QCOMPARE(waitingAtStart, 0);
    }

    // The room on the loopback server.
    void threeDesksInOneTransaction_data() {
        QTest::addColumn<bool>("withTrigger");
        QTest::newRow("trigger's event") << true;
        QTest::newRow("periodic check") << false;
    }
    void threeDesksInOneTransaction() {
        QFETCH(bool, withTrigger);
        const auto db = databaseWithCalls();
        {
            store::Connection connection;
            db->connect(connection);
            QCOMPARE(store::callsTableTrigger.installed(connection), true);
            if (!withTrigger)
                store::callsTableTrigger.remove(connection);
        }
        takeCapture();
        Room room(db->specification());
        QCOMPARE(room.follower.state(), room::CallFollower::State::Online);
        writeCalls(*db, {{QStringLiteral("Accueil 1"), QStringLiteral("12"),
                          QStringLiteral("HÉMATO"), QStringLiteral("APPEL")},
                         {QStringLiteral("Accueil 2"), QStringLiteral("7"),
                          QStringLiteral("BIOCHIMIE"), QStringLiteral("APPEL")},
                         {QStringLiteral("Accueil 3"), QStringLiteral("41"),
                          QStringLiteral("SÉROLOGIE"), QStringLiteral("APPEL")}});
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken.size(), 3, 10000);
        QCOMPARE(room.spoken,
                 QStringList({QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("41")}));
        QVERIFY(takeCapture() == announcementsOf({12, 7, 41}));
        QCOMPARE(room.window.shownTicket(), QStringLiteral("41"));
        QCOMPARE(room.window.shownDesk(), QStringLiteral("Poste : Accueil 3"));
        QCOMPARE(room.window.shownAnalysis(), QStringLiteral("SÉROLOGIE"));
        QCOMPARE(room.recentTickets(), QStringList({QStringLiteral("7"), QStringLiteral("12")}));
    }

    void recallUnvalidationAndRowsOutOfIdOrder() {
        const auto db = databaseWithCalls();
        takeCapture();
        Room room(db->specification());
        writeCalls(*db,
                   {{QStringLiteral("Accueil 1"), QStringLiteral("5"), QStringLiteral("HÉMATO"),
                     QStringLiteral("APPEL"), QStringLiteral("1000")}});
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken.size(), 1, 10000);
        // Committed after id 1000, with a lower id.
        writeCalls(*db,
                   {{QStringLiteral("Accueil 2"), QStringLiteral("6"), QStringLiteral("BIOCHIMIE"),
                     QStringLiteral("APPEL"), QStringLiteral("900")}});
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken.size(), 2, 10000);
        writeCalls(*db, {{QStringLiteral("Accueil 1"), QStringLiteral("5"),
                          QStringLiteral("HÉMATO"), QStringLiteral("RAPPEL")}});
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken.size(), 3, 10000);
        QCOMPARE(room.recentTickets(), QStringList({QStringLiteral("6")}));
        writeCalls(*db, {{QStringLiteral("Accueil 2"), QStringLiteral("6"),
                          QStringLiteral("BIOCHIMIE"), QStringLiteral("DEVALIDATION")}});
        QTRY_VERIFY_WITH_TIMEOUT(room.recentTickets().isEmpty(), 10000);
        QTest::qWait(500);
        QCOMPARE(room.spoken,
                 QStringList({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("5")}));
        QVERIFY(takeCapture() == announcementsOf({5, 6, 5}));
    }

    void serverCutInTheMiddle() {
        const auto db = databaseWithCalls();
        const QString path = db->specification().section(u':', 1);
        auto proxy = std::make_unique<DelayProxy>(3050, std::chrono::microseconds(0));
        const unsigned short port = proxy->port();
        takeCapture();
        Room room(QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(path));
        QCOMPARE(room.follower.state(), room::CallFollower::State::Online);
        writeCalls(*db, {{QStringLiteral("Accueil 1"), QStringLiteral("3"),
                          QStringLiteral("HÉMATO"), QStringLiteral("APPEL")}});
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken.size(), 1, 10000);

        proxy.reset();
        QTRY_VERIFY_WITH_TIMEOUT(room.window.shownNotice().startsWith(QStringLiteral("Hors ligne")),
                                 15000);
        // Meanwhile: a call of now, and one of five minutes ago that the room missed.
        writeCalls(*db, {{QStringLiteral("Accueil 2"), QStringLiteral("99"),
                          QStringLiteral("HÉMATO"), QStringLiteral("APPEL"), QStringLiteral(""),
                          QStringLiteral("dateadd(-5 minute to current_timestamp)")}});
        writeCalls(*db, {{QStringLiteral("Accueil 2"), QStringLiteral("4"),
                          QStringLiteral("HÉMATO"), QStringLiteral("APPEL")}});
        proxy = std::make_unique<DelayProxy>(3050, std::chrono::microseconds(0), port);
        QTRY_VERIFY_WITH_TIMEOUT(room.window.shownNotice().isEmpty(), 40000);
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken.size(), 2, 10000);
        QTest::qWait(500);
        QCOMPARE(room.spoken, QStringList({QStringLiteral("3"), QStringLiteral("4")}));
        QVERIFY(room.recentTickets().contains(QStringLiteral("99")));
        QVERIFY(takeCapture() == announcementsOf({3, 4}));
    }

    // A station and the room on one database: the room speaks the station's calls and recalls,
    // and a station that leaves the voice to it plays nothing, not even with its display open.
    void stationLeavesTheVoiceToTheRoom_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("stationSound");
        QTest::newRow("station (default)")
            << QByteArray()
            << QStringList{QStringLiteral("begin"), QStringLiteral("TADKIRA"),
                           QStringLiteral("FA1"), QStringLiteral("end")};
        QTest::newRow("room") << QByteArray("[announce]\nwhere=room\n") << QStringList();
    }
    void stationLeavesTheVoiceToTheRoom() {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, stationSound);
        QFile ini(work.filePath(QStringLiteral("appel/appel.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(settings);
        ini.close();
        const auto db = databaseWithCalls({QStringLiteral("calling_morning.sql")});
        takeCapture();
        Room room(db->specification());
        StationFixture station(*db);
        station.openDisplay();
        station.clickPatient(0);
        QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
        QVERIFY2(station.message().isEmpty(), qPrintable(station.message()));
        QCOMPARE(station.display->shownTicket(), QStringLiteral("1"));
        QCOMPARE(station.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")),
                 QStringLiteral("True"));
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken, QStringList{QStringLiteral("1")}, 10000);
        QCOMPARE(room.window.shownDesk(), QStringLiteral("Poste : Accueil"));
        QCOMPARE(room.window.shownAnalysis(), QStringLiteral("HÉMATO"));

        station.recall();
        QVERIFY2(station.message().isEmpty(), qPrintable(station.message()));
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken,
                                  (QStringList{QStringLiteral("1"), QStringLiteral("1")}), 10000);
        QCOMPARE(station.player.events, stationSound + stationSound);
        // What the room's device got: its two announcements, nothing else.
        QVERIFY(takeCapture() == announcementsOf({1, 1}));
        store::Connection connection;
        db->connect(connection);
        store::Query rows(connection, {QStringLiteral("select NATURE from TIRVO_APPELS "
                                                      "order by ID_APPEL")});
        QStringList kinds;
        for (rows.open(); !rows.eof(); rows.next())
            kinds << rows.fieldText("NATURE");
        QCOMPARE(kinds, (QStringList{QStringLiteral("APPEL"), QStringLiteral("RAPPEL")}));
    }

    // Not a check: the room after three desks' calls, for the installation guide
    // (docs/images/salle-attente.png).
    void saveScreenshot() {
        const QByteArray path = qgetenv("ROOM_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("set ROOM_SCREENSHOT to a .png path to get a picture");
        registerStationFonts();
        store::Connection unopened;
        room::CallFollower follower(unopened);
        room::AnnouncementQueue queue([](const RoomCall&) {});
        room::WaitingRoom waiting(follower, queue, 6);
        RoomWindow window(waiting, 6);
        bool idle = false;
        connect(&queue, &room::AnnouncementQueue::idle, this, [&] { idle = true; });
        std::vector<RoomCall> calls;
        const QStringList made = {
            QStringLiteral("Accueil 1|12|HÉMATO"), QStringLiteral("Accueil 2|7|BIOCHIMIE"),
            QStringLiteral("Accueil 1|13|GLYCÉMIE"), QStringLiteral("Accueil 3|41|SÉROLOGIE")};
        for (const QString& text : made) {
            const QStringList parts = text.split(u'|');
            RoomCall call = row(qint64(calls.size()) + 1, parts[1], nine, CallKind::Call, parts[2]);
            call.desk = parts[0];
            calls.push_back(call);
        }
        emit follower.callsRead(calls, calls);
        QTRY_VERIFY(idle);
        window.resize(1280, 720);
        window.layout()->activate();
        for (QLayout* inner : window.findChildren<QLayout*>())
            inner->activate();
        // A morning's hour rather than the moment the picture was made.
        window.findChild<QLabel*>(QStringLiteral("ElClock1"))->setText(QStringLiteral("09:41:07"));
        QVERIFY(window.grab().save(QString::fromLocal8Bit(path)));
    }

    void withoutTheCallsTableItSaysSo() {
        TestDatabase db({}, true);
        Room room(db.specification());
        QCOMPARE(room.follower.state(), room::CallFollower::State::NoCallsTable);
        QVERIFY(room.window.shownNotice().contains(QStringLiteral("TIRVO_APPELS n'existe pas")));

        // The program's --check says it in its exit status, and is ready once the table is made.
        QTemporaryDir folder;
        writeStationFile(folder.path(), {QStringLiteral(""), QStringLiteral("Salle"),
                                         QStringLiteral(""), db.specification()});
        QProcess check;
        check.setWorkingDirectory(folder.path());
        check.start(QStringLiteral(ROOM_EXE), {QStringLiteral("--check")});
        QVERIFY(check.waitForFinished(30000));
        QCOMPARE(check.exitCode(), 3);
        QProcess tool;
        tool.start(QStringLiteral(CALLLIST_EXE),
                   {QStringLiteral("create-calls"), db.specification()});
        QVERIFY(tool.waitForFinished(30000));
        check.start(QStringLiteral(ROOM_EXE), {QStringLiteral("--check")});
        QVERIFY(check.waitForFinished(30000));
        QCOMPARE(check.exitCode(), 0);
        // The running room finds the table by itself.
        QTRY_COMPARE_WITH_TIMEOUT(room.follower.state(), room::CallFollower::State::Online, 10000);
    }
};

STATION_TEST_MAIN(TestRoom)
#include "test_room.moc"
