/*
 * Tests the waiting room at two levels. The first level checks its pieces alone: reading a desk's
 * number, the clip list for an announcement, which calls a read makes new or spoken, the recent
 * list, and the queue that plays one call at a time. The second level builds a whole Room on a
 * test database, writes rows to TIRVO_APPELS as stations do, and checks what the room spoke,
 * showed and answered. It also checks the exact bytes the captured sound device received. All
 * tests share the temporary folder `work`, which holds the stations' appel.ini and the sound
 * capture. Each database test drains the capture with takeCapture before building its room, so
 * that bytes from earlier tests never count.
 */
#include "CapturedSound.h"
#include "StationFixture.h"
#include "StationTestMain.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "announce/Announce.h"
#include "platform/services/WavePlayer.h"
#include "platform/widgets/Fonts.h"
#include "room/AnnouncementQueue.h"
#include "room/CallFollower.h"
#include "room/CallSelection.h"
#include "room/RecentCalls.h"
#include "room/RoomAnswers.h"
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
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>

using room::RoomCall;
using store::CallKind;

namespace {

// Builds a call in memory, as the selection and the lists receive it. The desk is always "Accueil
// 1", and a test that needs another desk sets it on the result afterwards.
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

// Keeps the calls' order, so a comparison reads as the sequence of ticket strings the code
// produced.
QStringList tickets(const std::vector<RoomCall>& calls) {
    QStringList list;
    for (const RoomCall& call : calls)
        list << call.ticket;
    return list;
}

// When readWaveFormat fails for a clip, the result is an empty array, so that clip adds no bytes
// to an expected capture.
QByteArray samplesOf(const QString& name) {
    const auto format = readWaveFormat(announce::voiceClip(name));
    return format ? format->samples.toByteArray() : QByteArray();
}

// The bytes the sound device gets for these tickets' plain announcements, one after the other.
QByteArray announcementsOf(const QList<int>& numbers) {
    // Each number expands through announce::clipNames, and the clips' samples are joined in that
    // order. For {12, 7}, the result is all of 12's clips followed by all of 7's. An int argument
    // means a ticket written "007" is expected to sound the same as 7.
    QByteArray all;
    for (const int number : numbers)
        for (const QString& clip : announce::clipNames(number))
            all += samplesOf(clip);
    return all;
}

// The pure tests give every moment as an offset from this fixed instant, so their results never
// depend on the clock.
const QDateTime nine(QDate(2026, 3, 2), QTime(9, 0));

// What a test's room is given besides its database.
struct RoomSetup {
    StationSettings voice; // the announce/ settings it reads
    // Passed to the follower as they stand, and to the answers as name and maxDelayMs. Tests
    // change only those two fields.
    room::CallSelection::Rules rules;
    // Added to each announcement: a slow voice, to make a queue.
    int pauseMs = 0;
    // Empty: the test server's SYSDBA.
    QString user;
};

// The ways a room used to let a desk down.
enum class Trial {
    // Each value selects one branch of roomKeepsTheDesksPromise. The data function passes the
    // value as an int, and the test casts it back.
    RoomAbsent,
    NoSoundDevice,
    BurstBeyondMaxDelay,
    Restart,
    TableMadeAgain,
    DeskWithItsOwnVoice,
    UnknownUser,
    TicketItCannotSay
};

} // namespace

// The waiting room: which calls it speaks, its list, its one voice, and the room following the
// calls table of a database on the loopback server, with its sound captured from ALSA.
class TestRoom : public QObject {
    Q_OBJECT

    QTemporaryDir work;
    // Left empty until initTestCase, because the capture needs the path of `work`, which exists
    // only once the test case starts.
    std::optional<CapturedSound> sound;

    // Tests call this once before building a room, to drop whatever earlier tests left. They then
    // compare a later take with announcementsOf the tickets they expect.
    QByteArray takeCapture() { return sound->take(); }

    // The room as appel-salle puts it together, on a database.
    struct Room {
        // Members are built in declaration order, and each one refers to members above it. setup
        // must therefore stay first, and the order must not change. Destruction runs bottom up, so
        // the window goes before the room it shows and the connection goes last.
        RoomSetup setup;
        store::Connection connection;
        AlsaWavePlayer player;
        room::RoomVoice voice{player, setup.voice, false};
        // The queue calls this for one call at a time, and not on the test's thread. Sleeping
        // after speak holds back the next start by setup.pauseMs.
        room::AnnouncementQueue queue{[this](const RoomCall& call) {
            voice.speak(call);
            QThread::msleep(ulong(setup.pauseMs));
        }};
        // Reads the calls table through the room's own connection, under the test's rules.
        room::CallFollower follower{connection, nullptr, setup.rules};
        room::RoomAnswers answers{
            connection, follower, queue, voice, {setup.rules.name, setup.rules.maxDelayMs}};
        room::WaitingRoom waiting{follower, queue, 6};
        RoomWindow window{waiting, 6};
        // Filled from the queue's finished signal, so it lists whole announcements in the order
        // they ended, tickets as written.
        QStringList spoken;
        QStringList shown; // every number the screen put up

        // The connection is fully configured and every signal is wired before follower.start().
        // Otherwise the first state change or the first calls read could reach nobody.
        explicit Room(const QString& database, RoomSetup roomSetup = {})
            : setup(std::move(roomSetup)) {
            connection.setDatabase(database);
            // With no user set, the connection keeps the account of the test database's location.
            if (!setup.user.isEmpty())
                connection.setUser(setup.user);
            connection.setAutoCommit(true);
            // The voice reports each call it actually starts to the queue's reportSound, so the
            // queue hears of a start from the voice itself.
            voice.setStartReport([this](const RoomCall& call) { queue.reportSound(call); });
            QObject::connect(&follower, &room::CallFollower::stateChanged, &window,
                             &RoomWindow::showState);
            QObject::connect(&queue, &room::AnnouncementQueue::finished,
                             [this](const RoomCall& call) { spoken << call.ticket; });
            // WaitingRoom emits announcing for a call it puts on screen. A call the room only
            // lists never lands in `shown`.
            QObject::connect(&waiting, &room::WaitingRoom::announcing,
                             [this](const RoomCall& call) { shown << call.ticket; });
            follower.start();
        }
        // In threeDesksInOneTransaction, after 12, 7 and 41 are spoken, this gives {7, 12}. The
        // list holds the newest first and leaves out the ticket on screen.
        QStringList recentTickets() const { return tickets(waiting.recent()); }
    };

    // A database with the call list and the calls table as `calllist create-calls` makes it.
    std::unique_ptr<TestDatabase> databaseWithCalls(const QStringList& fixtures = {}) {
        // The database comes from the given fixture files. The calls table is added by the
        // external tool, so it matches what that tool creates in production.
        auto db = std::make_unique<TestDatabase>(fixtures, true);
        QProcess tool;
        tool.start(QStringLiteral(CALLLIST_EXE), {QStringLiteral("create-calls"), db->location()});
        // A tool that times out after 30 s or exits non-zero is only reported with its stderr. The
        // test goes on and fails later, when the table is missing.
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
            qWarning() << tool.readAllStandardError();
        return db;
    }

    // Rows written as stations write them, all in one transaction: desk, ticket, analysis, kind,
    // and optionally an id and a moment of the test's own, and more columns with their values
    // (", VOIX", ", 'SALLE'").
    static void writeCalls(const TestDatabase& db, const QList<QStringList>& rows) {
        // One execute block makes all the rows commit together, which is what the one-transaction
        // tests need.
        QString block = QStringLiteral("execute block as begin\n");
        for (const QStringList& r : rows) {
            // Each row lists desk, ticket, analysis and NATURE, then optional id, a moment as an
            // SQL expression, extra column names and their values. value() gives an empty string
            // for positions a row omits, but the first four must be present. For {"Accueil
            // 1","12","HÉMATO","APPEL"}, this inserts MOMENT current_timestamp, POSTE 'Accueil 1',
            // COD_RECH 'V12', NUM_PAS '12', TYPE_PARA 'HÉMATO' and NATURE 'APPEL'.
            const QString id = r.value(4);
            QString moment = r.value(5);
            // An empty moment means the server's current time, so the row counts as just
            // committed.
            if (moment.isEmpty())
                moment = QStringLiteral("current_timestamp");
            block += QStringLiteral("insert into TIRVO_APPELS (%1MOMENT, POSTE, COD_RECH, "
                                    "NUM_PAS, TYPE_PARA, NATURE%8) values (%2%3, '%4', 'V%5', "
                                    "'%5', '%6', '%7'%9);\n")
                         .arg(id.isEmpty() ? QString() : QStringLiteral("ID_APPEL, "),
                              id.isEmpty() ? QString() : id + QStringLiteral(", "), moment, r[0],
                              r[1], r[2], r[3], r.value(6), r.value(7));
        }
        block += QStringLiteral("end");
        // The rows go through a separate connection of their own, not the room's, just as another
        // station's writes would.
        store::Connection connection;
        db.connect(connection);
        connection.executeImmediate(block);
    }

    // XDG_CONFIG_HOME points at `work`, so the stations built afterwards read this file. Each call
    // replaces the whole file, and an empty array leaves the stations on their defaults. A failed
    // open ends only this helper, as QVERIFY returns from the function it is in.
    void writeSettings(const QByteArray& settings) {
        QFile ini(work.filePath(QStringLiteral("appel/appel.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(settings);
    }

    // Fails the test when the tool does not finish within 30 s or exits non-zero, and shows its
    // stderr as the message.
    static void runTool(const TestDatabase& db, const QString& command) {
        QProcess tool;
        tool.start(QStringLiteral(CALLLIST_EXE), {command, db.location()});
        QVERIFY(tool.waitForFinished(30000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    }

    // Each call row's ticket, room state and reason, and (when started) how long after its commit.
    struct Answer {
        QString ticket;
        QString state;
        QString reason;
        // Stays at -1 when MOMENT_SALLE is null, which is the case for a row no room has started.
        int waitedMs = -1;
    };
    // Rows come back in ID_APPEL order, so the result follows insertion order. Texts are trimmed,
    // so padded column values compare equal to plain strings.
    static std::vector<Answer> answers(const TestDatabase& db) {
        store::Connection connection;
        db.connect(connection);
        store::Query rows(connection,
                          {QStringLiteral("select NUM_PAS, ETAT_SALLE, MOTIF_SALLE, "
                                          "datediff(millisecond from MOMENT to MOMENT_SALLE) as "
                                          "WAITED from TIRVO_APPELS order by ID_APPEL")});
        std::vector<Answer> found;
        for (rows.open(); !rows.eof(); rows.next())
            found.push_back({rows.fieldText("NUM_PAS").trimmed(),
                             rows.fieldText("ETAT_SALLE").trimmed(),
                             rows.fieldText("MOTIF_SALLE").trimmed(),
                             rows.isNull("WAITED") ? -1 : rows.fieldInteger("WAITED")});
        return found;
    }
    // The analyses marked served, as "visit analysis", in order; `unstarted`: only those that no
    // room started (no answer ANNONCE or ENTENDU for them in the calls table).
    static QStringList servedAnalyses(const TestDatabase& db, bool unstarted) {
        store::Connection connection;
        db.connect(connection);
        // VALIDE holds the text 'True' for a served analysis. Entries come back sorted by visit
        // code, then analysis.
        QStringList sql{QStringLiteral("select COD_RECH, TYPE_PARA from LISTE_TIRVO L where "
                                       "L.VALIDE = 'True'")};
        if (unstarted)
            sql << QStringLiteral("and not exists (select 1 from TIRVO_APPELS A where A.COD_RECH "
                                  "= L.COD_RECH and A.TYPE_PARA = L.TYPE_PARA and A.ETAT_SALLE "
                                  "in ('ANNONCE', 'ENTENDU'))");
        sql << QStringLiteral("order by COD_RECH, TYPE_PARA");
        store::Query rows(connection, sql);
        QStringList found;
        for (rows.open(); !rows.eof(); rows.next())
            found << rows.fieldText("COD_RECH").trimmed() + u' ' +
                         rows.fieldText("TYPE_PARA").trimmed();
        return found;
    }
    // Looks through the answers in ID_APPEL order and gives the state of the first row with that
    // ticket. A ticket with no row gives "(no row)", so a comparison fails with a readable value.
    static QString stateOf(const TestDatabase& db, const QString& ticket) {
        for (const Answer& answer : answers(db))
            if (answer.ticket == ticket)
                return answer.state;
        return QStringLiteral("(no row)");
    }
    // A missing journal gives an empty string. Callers use this inside QTRY macros, which keep
    // polling until the file exists and holds the line.
    static QString journalOf(const TestDatabase& db) {
        QFile file(QDir(db.folder()).filePath(QStringLiteral("journal/appels.log")));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

private slots:
    void initTestCase() {
        QVERIFY(work.isValid());
        // Built once for the whole test case and drained by each test through takeCapture.
        sound.emplace(work.path());
        sound->use();
        // The stations of these tests read their appel.ini here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.path()));
        // writeSettings opens appel/appel.ini for writing, so this folder must exist before any
        // test calls it.
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("appel"))));
    }

    // A number counts only when it ends the trimmed name. It may come after a blank or be glued
    // on, as in "Poste12" giving 12. "Salle 2 bis" has none, because the digits are not at the
    // end. Arabic-Indic digits are not read, and seven digits are refused.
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

    // Each language's part ends with its own desk word and desk number, so the bilingual row is
    // the whole Arabic part followed by the whole French part.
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
        // Ticket 41 at desk 3 gives ticket word, ticket clip, desk word, desk clip in each
        // language, in that order.
        QCOMPARE(announce::announcementClipNames(41, options, 3), clips);
        // Every clip is compiled in.
        for (const QString& clip : clips)
            QVERIFY(!announce::voiceClip(clip).isEmpty());
    }

    // One CallSelection is fed successive reads. Each take reports as `fresh` the rows it has not
    // taken before, and as `toSpeak` those of them it would say.
    void whatIsSpokenOfEachRead() {
        room::CallSelection selection;
        // What was there at the start is shown; calls older than maxDelay are not spoken.
        const QDateTime early = nine.addSecs(-300);
        // Both rows are 305 s old at the first read at nine+5, which is well past the maximum
        // delay, so they are shown but not spoken.
        auto taken =
            selection.take({row(1, QStringLiteral("3"), early), row(2, QStringLiteral("4"), early)},
                           nine.addSecs(5));
        QCOMPARE(tickets(taken.fresh), QStringList({QStringLiteral("3"), QStringLiteral("4")}));
        QVERIFY(taken.toSpeak.empty());
        // The next read starts lookBackMs before the last read time, so a row that commits late
        // with an earlier moment still falls inside the window.
        QCOMPARE(selection.readFrom(QDate()),
                 nine.addSecs(5).addMSecs(-room::CallSelection::lookBackMs));
        // A new call, a recall, an un-validation; rows read again are not new.
        taken =
            selection.take({row(1, QStringLiteral("3"), early), row(2, QStringLiteral("4"), early),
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
        // Id 7 appears one read later, below the highest id already taken. It is still spoken,
        // because the selection goes by ids it has seen, not by the greatest id. At nine+20 its
        // moment is 6 s old, well inside the delay.
        taken = selection.take({row(6, QStringLiteral("8"), nine.addSecs(13)),
                                row(7, QStringLiteral("9"), nine.addSecs(14)),
                                row(8, QStringLiteral("10"), nine.addSecs(16))},
                               nine.addSecs(20));
        QCOMPARE(tickets(taken.toSpeak), QStringList({QStringLiteral("9")}));
        // A row dated an hour ahead: taken once, as of its reading, however often read.
        const QDateTime read = nine.addSecs(30);
        // The moment lies an hour after the read, so the call is dated at its reading, nine+30,
        // and spoken once.
        taken = selection.take({row(9, QStringLiteral("11"), nine.addSecs(3600))}, read);
        QCOMPARE(tickets(taken.toSpeak), QStringList({QStringLiteral("11")}));
        QCOMPARE(taken.fresh.front().moment, read);
        // Reads at 1, 11 and 21 minutes later never make it fresh again.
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
        QTest::newRow("room/maxDelay exactly") << 60 << true;
        QTest::newRow("just over room/maxDelay") << 61 << false;
        QTest::newRow("an hour") << 3600 << false;
    }
    void callsFirstSeenLateAreShownNotSpoken() {
        QFETCH(int, ageSeconds);
        QFETCH(bool, spoken);
        room::CallSelection selection;
        // An empty first read ends the start-up read. Without it, the call below would be part of
        // what was there at the start and would never be spoken, whatever its age.
        selection.take({}, nine);
        const QDateTime now = nine.addSecs(7200);
        // Read two hours after start. With default rules, a call 60 s old is still spoken and one
        // 61 s old is not, so the bound is inclusive.
        const auto taken =
            selection.take({row(9, QStringLiteral("12"), now.addSecs(-ageSeconds))}, now);
        QCOMPARE(taken.fresh.size(), size_t(1));
        QCOMPARE(taken.toSpeak.size(), size_t(spoken ? 1 : 0));
    }

    void recentList() {
        // Holds three entries. Adding 1 to 4 drops 1 and leaves 4, 3, 2, newest first.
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
        // Un-validating a ticket the list does not hold changes nothing, so add returns false.
        QVERIFY(!recent.add(row(0, QStringLiteral("77"), nine, CallKind::Unvalidation)));
    }

    // Five calls in the same instant: five whole announcements, one after the other, each shown
    // as it starts.
    void oneVoiceNeverOverlaps() {
        // Counts how many speak calls run at once. Any second entry while one is inside marks an
        // overlap.
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
        QStringList order;
        // Each call sleeps 30 ms while inside, which leaves time for a second call to overlap if
        // the queue ever ran two.
        room::AnnouncementQueue queue([&](const RoomCall& call) {
            if (inside.fetch_add(1) != 0)
                overlapped = true;
            QThread::msleep(30);
            order << call.ticket; // the queue's thread only
            inside.fetch_sub(1);
        });
        QStringList started;
        // Stays at -1 until the first started signal is handled, so only the waiting() count at
        // that first moment is kept.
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
        // The QTRY macros run the event loop, which delivers the queue's signals from its thread.
        // Five calls of 30 ms each should be done well within the 5 s limit.
        QTRY_VERIFY_WITH_TIMEOUT(idle, 5000);
        QVERIFY(!overlapped);
        QCOMPARE(order, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                     QStringLiteral("4"), QStringLiteral("5")}));
        // started carries the same sequence as the speak calls, so each call reaches the screen in
        // the order it is spoken.
        QCOMPARE(started, order);
        QCOMPARE(waitingAtStart, 0);
    }

    // The room on the loopback server.
    void threeDesksInOneTransaction_data() {
        QTest::addColumn<bool>("withTrigger");
        QTest::newRow("trigger's event") << true;
        QTest::newRow("periodic check") << false;
    }
    // The same three rows must be spoken whether the room learns of them through the trigger's
    // event or only through its periodic reading.
    void threeDesksInOneTransaction() {
        QFETCH(bool, withTrigger);
        const auto db = databaseWithCalls();
        {
            store::Connection connection;
            db->connect(connection);
            // The create-calls tool installs the trigger. Removing it leaves the periodic check as
            // the only way the room can find new rows.
            QCOMPARE(store::callsTableTrigger.installed(connection), true);
            if (!withTrigger)
                store::callsTableTrigger.remove(connection);
        }
        takeCapture();
        Room room(db->location());
        // The follower is already Online when the constructor returns, before any row is written,
        // so the three rows are new calls rather than start-up content.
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
        // The device got the three announcements back to back, in commit order, with nothing
        // between them or after them.
        QVERIFY(takeCapture() == announcementsOf({12, 7, 41}));
        QCOMPARE(room.window.shownTicket(), QStringLiteral("41"));
        // The screen prefixes the desk with "Poste : ". The last ticket started, 41, is on screen,
        // and the two before it are in the list, newest first.
        QCOMPARE(room.window.shownDesk(), QStringLiteral("Poste : Accueil 3"));
        QCOMPARE(room.window.shownAnalysis(), QStringLiteral("SÉROLOGIE"));
        QCOMPARE(room.recentTickets(), QStringList({QStringLiteral("7"), QStringLiteral("12")}));
    }

    void recallUnvalidationAndRowsOutOfIdOrder() {
        const auto db = databaseWithCalls();
        takeCapture();
        Room room(db->location());
        // An explicit id of 1000 comes first, so the next row's id 900 is lower than one the room
        // has already read.
        writeCalls(*db,
                   {{QStringLiteral("Accueil 1"), QStringLiteral("5"), QStringLiteral("HÉMATO"),
                     QStringLiteral("APPEL"), QStringLiteral("1000")}});
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken.size(), 1, 10000);
        // Committed after id 1000, with a lower id.
        writeCalls(*db,
                   {{QStringLiteral("Accueil 2"), QStringLiteral("6"), QStringLiteral("BIOCHIMIE"),
                     QStringLiteral("APPEL"), QStringLiteral("900")}});
        // Ticket 6 is still spoken, even though its id is below 1000.
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken.size(), 2, 10000);
        writeCalls(*db, {{QStringLiteral("Accueil 1"), QStringLiteral("5"),
                          QStringLiteral("HÉMATO"), QStringLiteral("RAPPEL")}});
        // The recall speaks 5 a second time. 5 is then on screen, so the list holds only 6.
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken.size(), 3, 10000);
        QCOMPARE(room.recentTickets(), QStringList({QStringLiteral("6")}));
        writeCalls(*db, {{QStringLiteral("Accueil 2"), QStringLiteral("6"),
                          QStringLiteral("BIOCHIMIE"), QStringLiteral("DEVALIDATION")}});
        // The un-validation takes 6 off the list without speaking. The half-second wait lets any
        // wrong extra announcement show up before spoken is compared.
        QTRY_VERIFY_WITH_TIMEOUT(room.recentTickets().isEmpty(), 10000);
        QTest::qWait(500);
        QCOMPARE(room.spoken,
                 QStringList({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("5")}));
        QVERIFY(takeCapture() == announcementsOf({5, 6, 5}));
    }

    void serverCutInTheMiddle() {
        const auto db = databaseWithCalls();
        // The part of the location after ':' is the database path, which onTestServer pairs with
        // the proxy's port.
        const QString path = db->location().section(u':', 1);
        // The room connects through a zero-delay proxy, so destroying the proxy cuts the room off
        // while the test's own connections still reach the server directly.
        auto proxy = std::make_unique<DelayProxy>(testServerPort(), std::chrono::microseconds(0));
        const unsigned short port = proxy->port();
        takeCapture();
        Room room(onTestServer(path, port));
        QCOMPARE(room.follower.state(), room::CallFollower::State::Online);
        writeCalls(*db, {{QStringLiteral("Accueil 1"), QStringLiteral("3"),
                          QStringLiteral("HÉMATO"), QStringLiteral("APPEL")}});
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken.size(), 1, 10000);

        proxy.reset();
        // Once the proxy is gone, the room's notice must begin "Hors ligne" within 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(room.window.shownNotice().startsWith(QStringLiteral("Hors ligne")),
                                 15000);
        // Meanwhile: a call of now, and one of five minutes ago that the room missed.
        writeCalls(*db, {{QStringLiteral("Accueil 2"), QStringLiteral("99"),
                          QStringLiteral("HÉMATO"), QStringLiteral("APPEL"), QStringLiteral(""),
                          QStringLiteral("dateadd(-5 minute to current_timestamp)")}});
        writeCalls(*db, {{QStringLiteral("Accueil 2"), QStringLiteral("4"),
                          QStringLiteral("HÉMATO"), QStringLiteral("APPEL")}});
        // The new proxy listens on the same port as the old one, so the room's unchanged location
        // reaches the server again.
        proxy = std::make_unique<DelayProxy>(testServerPort(), std::chrono::microseconds(0), port);
        // Reconnecting can take a while, hence the 40 s limit. The cleared notice shows the room
        // is online before the spoken list is checked.
        QTRY_VERIFY_WITH_TIMEOUT(room.window.shownNotice().isEmpty(), 40000);
        QTRY_COMPARE_WITH_TIMEOUT(room.spoken.size(), 2, 10000);
        QTest::qWait(500);
        QCOMPARE(room.spoken, QStringList({QStringLiteral("3"), QStringLiteral("4")}));
        QVERIFY(room.recentTickets().contains(QStringLiteral("99")));
        QVERIFY(takeCapture() == announcementsOf({3, 4}));
    }

    // A station and the room on one database. A station that leaves the voice to the room plays
    // nothing, not even with its display open: the room speaks its calls and recalls, and the
    // call counts as served once the room started it. A station that speaks for itself is only
    // listed by the room.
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
        // An empty expected station sound marks the "room" row, where appel.ini says where=room.
        const bool inRoom = stationSound.isEmpty();
        writeSettings(settings);
        const auto db = databaseWithCalls({QStringLiteral("calling_morning.sql")});
        takeCapture();
        Room room(db->location());
        StationFixture station(*db);
        station.openDisplay();
        station.clickPatient(0);
        QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
        // The room may have started it already.
        QVERIFY2(station.message().isEmpty() ||
                     station.message() == QStringLiteral("Ticket 1, HÉMATO : annoncé en salle"),
                 qPrintable(station.message()));
        QCOMPARE(station.display->shownTicket(), QStringLiteral("1"));
        // The call already counts as served right after the click, in both modes.
        QCOMPARE(station.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")),
                 QStringLiteral("True"));
        if (inRoom) {
            QTRY_COMPARE_WITH_TIMEOUT(room.spoken, QStringList{QStringLiteral("1")}, 10000);
            QCOMPARE(room.window.shownDesk(), QStringLiteral("Poste : Accueil"));
            QCOMPARE(room.window.shownAnalysis(), QStringLiteral("HÉMATO"));
            QTRY_VERIFY_WITH_TIMEOUT(
                journalOf(*db).contains(QStringLiteral("servi (annoncé en salle)")), 5000);
            QCOMPARE(station.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")),
                     QStringLiteral("True"));
            // The room's answer for ticket 1 is ENTENDU once the announcement finished and the
            // journal logged it as served.
            QCOMPARE(stateOf(*db, QStringLiteral("1")), QStringLiteral("ENTENDU"));
        } else {
            // The station spoke this call itself, so the room only lists it.
            QTRY_VERIFY_WITH_TIMEOUT(room.recentTickets().contains(QStringLiteral("1")), 10000);
        }

        station.recall();
        QVERIFY2(station.message().isEmpty() ||
                     station.message() == QStringLiteral("Ticket 1, HÉMATO : annoncé en salle"),
                 qPrintable(station.message()));
        // In room mode, the recall makes the room speak 1 again. In station mode, a one-second
        // wait gives a wrong room announcement time to appear before the capture is checked.
        if (inRoom)
            QTRY_COMPARE_WITH_TIMEOUT(
                room.spoken, (QStringList{QStringLiteral("1"), QStringLiteral("1")}), 10000);
        else
            QTest::qWait(1000);
        // In station mode, the call and the recall each produce the full begin/clip/clip/end
        // sequence. In room mode, the station played nothing.
        QCOMPARE(station.player.events, stationSound + stationSound);
        // What the room's device got: the calls left to it, nothing else.
        QVERIFY(takeCapture() == (inRoom ? announcementsOf({1, 1}) : QByteArray()));
        store::Connection connection;
        db->connect(connection);
        store::Query rows(connection, {QStringLiteral("select NATURE, VOIX from TIRVO_APPELS "
                                                      "order by ID_APPEL")});
        QStringList kinds;
        for (rows.open(); !rows.eof(); rows.next())
            kinds << rows.fieldText("NATURE") + u' ' + rows.fieldText("VOIX");
        // VOIX records who speaks each row: SALLE when left to the room, POSTE when the station
        // spoke it.
        const QString voice = inRoom ? QStringLiteral("SALLE") : QStringLiteral("POSTE");
        QCOMPARE(kinds, (QStringList{QStringLiteral("APPEL ") + voice,
                                     QStringLiteral("RAPPEL ") + voice}));
    }

    // What a desk's promise needs of the room: nothing served that no room started, and the desk
    // told why. Each case is a way the room used to let a desk down.
    void roomKeepsTheDesksPromise_data() {
        QTest::addColumn<int>("trial");
        QTest::newRow("room absent") << int(Trial::RoomAbsent);
        QTest::newRow("room's sound device missing") << int(Trial::NoSoundDevice);
        QTest::newRow("burst beyond maxDelay") << int(Trial::BurstBeyondMaxDelay);
        QTest::newRow("restart after a crash") << int(Trial::Restart);
        QTest::newRow("table made again") << int(Trial::TableMadeAgain);
        QTest::newRow("desk with its own voice") << int(Trial::DeskWithItsOwnVoice);
        QTest::newRow("unknown user") << int(Trial::UnknownUser);
        QTest::newRow("ticket it cannot say") << int(Trial::TicketItCannotSay);
    }
    void roomKeepsTheDesksPromise() {
        QFETCH(int, trial);
        const QString visit = QStringLiteral("02/03/2026001");
        const QString hemato = QStringLiteral("HÉMATO");
        // These go in a writeCalls row as its extra columns and values, which marks the row as
        // left to a room's voice.
        const QString leftToRoom = QStringLiteral(", VOIX");
        const QString room = QStringLiteral(", 'SALLE'");
        const auto db = databaseWithCalls({QStringLiteral("calling_morning.sql")});
        // Every case but DeskWithItsOwnVoice has its stations leave the voice to the room.
        writeSettings(Trial(trial) == Trial::DeskWithItsOwnVoice ? QByteArray()
                                                                 : "[announce]\nwhere=room\n");
        takeCapture();
        // Each case fills this with the announcements the room must have played. A case that sets
        // nothing expects an empty capture.
        QList<int> heard; // what the room's sound device must have got
        switch (Trial(trial)) {
        case Trial::RoomAbsent: {
            // No Room is built, so the station finds no room online. It refuses, marks nothing
            // served, writes no call row, and its indicator says the room is offline.
            StationFixture station(*db);
            station.clickPatient(0);
            QVERIFY(station.clickAnalysis(hemato));
            QVERIFY2(station.message().contains(QStringLiteral("Aucun écran de salle")),
                     qPrintable(station.message()));
            QCOMPARE(station.mark(visit, hemato), QString());
            QVERIFY(answers(*db).empty());
            QCOMPARE(station.window->findChild<QLabel*>(QStringLiteral("roomIndicator"))->text(),
                     QStringLiteral("Salle : hors ligne"));
            break;
        }
        case Trial::NoSoundDevice: {
            RoomSetup setup;
            // This device name is meant to match no sound card, so the room can read the call but
            // cannot play it.
            setup.voice.device = QStringLiteral("appel-aucune-carte");
            Room salle(db->location(), setup);
            StationFixture station(*db);
            station.clickPatient(0);
            QVERIFY(station.clickAnalysis(hemato));
            // mark ends empty once the room answers, the row's state is NON_ANNONCE, the journal
            // gives the release reason, and the ticket stays in the station's list for another
            // try.
            QTRY_COMPARE_WITH_TIMEOUT(station.mark(visit, hemato), QString(), 10000);
            QCOMPARE(stateOf(*db, QStringLiteral("1")), QStringLiteral("NON_ANNONCE"));
            QVERIFY2(journalOf(*db).contains(
                         QStringLiteral("libéré : L'écran de la salle ne l'a pas annoncé : Pas de "
                                        "son")),
                     qPrintable(journalOf(*db)));
            QVERIFY(station.tickets().contains(QStringLiteral("1")));
            break;
        }
        case Trial::BurstBeyondMaxDelay: {
            RoomSetup setup;
            // Each announcement takes at least the one-second pause on top of its speech, so of
            // ten calls committed together only the first few can start within the 3 s limit.
            setup.rules.maxDelayMs = 3000;
            setup.pauseMs = 1000;
            Room salle(db->location(), setup);
            QList<QStringList> burst;
            for (int i = 1; i <= 10; ++i)
                burst << QStringList{QStringLiteral("Accueil 1"),
                                     QString::number(100 + i),
                                     hemato,
                                     QStringLiteral("APPEL"),
                                     QString(),
                                     QString(),
                                     leftToRoom,
                                     room};
            writeCalls(*db, burst);
            // Ticket 7 comes 1.5 s into the burst. It can only be spoken if the room gives up on
            // the calls it can no longer start in time, instead of playing all ten first.
            QTest::qWait(1500);
            writeCalls(*db, {{QStringLiteral("Accueil 2"), QStringLiteral("7"),
                              QStringLiteral("BIOCHIMIE"), QStringLiteral("APPEL"), QString(),
                              QString(), leftToRoom, room}});
            QTRY_VERIFY_WITH_TIMEOUT(salle.spoken.contains(QStringLiteral("7")), 15000);
            QVERIFY2(salle.spoken.size() < 11, qPrintable(salle.spoken.join(u' ')));
            // Every call started within maxDelay of its commit, or was answered too late.
            for (const Answer& answer : answers(*db)) {
                if (answer.state == QLatin1String("NON_ANNONCE")) {
                    QCOMPARE(answer.reason, QStringLiteral("trop tard"));
                    continue;
                }
                QVERIFY2(answer.state == QLatin1String("ENTENDU"), qPrintable(answer.ticket));
                // The 500 ms above maxDelayMs leaves room for the time between the commit and the
                // first read, and between a start and its recorded moment.
                QVERIFY2(answer.waitedMs <= 3000 + 500, qPrintable(answer.ticket));
            }
            for (const QString& ticket : salle.spoken)
                heard << ticket.toInt();
            break;
        }
        case Trial::Restart: {
            // What a room killed while it spoke ticket 21 leaves, a call no room started, an old
            // call, and one heard whole.
            writeCalls(
                *db, {{QStringLiteral("Accueil 1"), QStringLiteral("21"), hemato,
                       QStringLiteral("APPEL"), QString(),
                       QStringLiteral("dateadd(-10 second to current_timestamp)"),
                       QStringLiteral(", VOIX, ETAT_SALLE, NOM_SALLE"),
                       QStringLiteral(", 'SALLE', 'ANNONCE', 'Salle'")},
                      {QStringLiteral("Accueil 1"), QStringLiteral("22"), hemato,
                       QStringLiteral("APPEL"), QString(),
                       QStringLiteral("dateadd(-5 second to current_timestamp)"), leftToRoom, room},
                      {QStringLiteral("Accueil 2"), QStringLiteral("23"), hemato,
                       QStringLiteral("APPEL"), QString(),
                       QStringLiteral("dateadd(-5 minute to current_timestamp)")},
                      {QStringLiteral("Accueil 2"), QStringLiteral("24"), hemato,
                       QStringLiteral("APPEL"), QString(),
                       QStringLiteral("dateadd(-10 second to current_timestamp)"),
                       QStringLiteral(", ETAT_SALLE, NOM_SALLE"),
                       QStringLiteral(", 'ENTENDU', 'Salle'")}});
            Room salle(db->location());
            // The new room speaks the interrupted 21 and the waiting 22, both still within the
            // delay. It only lists 23, which is too old, and 24, which was already heard.
            QTRY_COMPARE_WITH_TIMEOUT(
                salle.spoken, (QStringList{QStringLiteral("21"), QStringLiteral("22")}), 15000);
            QVERIFY(salle.recentTickets().contains(QStringLiteral("23")));
            QVERIFY(salle.recentTickets().contains(QStringLiteral("24")));
            heard = {21, 22};
            break;
        }
        case Trial::TableMadeAgain: {
            Room salle(db->location());
            writeCalls(*db, {{QStringLiteral("Accueil 1"), QStringLiteral("5"), hemato,
                              QStringLiteral("APPEL")},
                             {QStringLiteral("Accueil 1"), QStringLiteral("6"), hemato,
                              QStringLiteral("APPEL")}});
            QTRY_COMPARE_WITH_TIMEOUT(salle.spoken.size(), 2, 10000);
            // The calls table is dropped and made again while the room runs. The 20 s limit below
            // covers the room noticing this and following the new table.
            runTool(*db, QStringLiteral("drop-calls"));
            runTool(*db, QStringLiteral("create-calls"));
            writeCalls(*db, {{QStringLiteral("Accueil 1"), QStringLiteral("7"), hemato,
                              QStringLiteral("APPEL")},
                             {QStringLiteral("Accueil 1"), QStringLiteral("8"), hemato,
                              QStringLiteral("APPEL")}});
            QTRY_COMPARE_WITH_TIMEOUT(salle.spoken,
                                      (QStringList{QStringLiteral("5"), QStringLiteral("6"),
                                                   QStringLiteral("7"), QStringLiteral("8")}),
                                      20000);
            heard = {5, 6, 7, 8};
            break;
        }
        case Trial::DeskWithItsOwnVoice: {
            Room salle(db->location());
            StationFixture station(*db);
            station.clickPatient(0);
            QVERIFY(station.clickAnalysis(hemato));
            QVERIFY2(station.message().isEmpty(), qPrintable(station.message()));
            // The station speaks for itself. The room lists the call but neither speaks it nor
            // puts it on screen.
            QCOMPARE(station.player.clips, clips({"TADKIRA", "FA1"}));
            QTRY_VERIFY_WITH_TIMEOUT(salle.recentTickets().contains(QStringLiteral("1")), 10000);
            QTest::qWait(1000);
            QVERIFY(salle.spoken.isEmpty());
            QVERIFY(salle.shown.isEmpty());
            break;
        }
        case Trial::UnknownUser: {
            RoomSetup setup;
            // A user the server does not know. The notice must give both how long the room has
            // been offline and the refusal reason.
            setup.user = QStringLiteral("APPEL_INCONNU");
            Room salle(db->location(), setup);
            QTRY_VERIFY_WITH_TIMEOUT(
                salle.window.shownNotice().contains(QStringLiteral("Connexion impossible")), 10000);
            QVERIFY(salle.window.shownNotice().startsWith(QStringLiteral("Hors ligne depuis")));
            QVERIFY2(salle.window.shownNotice().contains(
                         QStringLiteral("Raison : compte ou mot de passe refusé.")),
                     qPrintable(salle.window.shownNotice()));
            break;
        }
        case Trial::TicketItCannotSay: {
            Room salle(db->location());
            // The room cannot say a seven-digit ticket. It answers NON_ANNONCE for it, does not
            // show it, and still speaks the next call, 9.
            writeCalls(*db, {{QStringLiteral("Accueil 1"), QStringLiteral("1234567"), hemato,
                              QStringLiteral("APPEL"), QString(), QString(), leftToRoom, room},
                             {QStringLiteral("Accueil 1"), QStringLiteral("9"), hemato,
                              QStringLiteral("APPEL"), QString(), QString(), leftToRoom, room}});
            QTRY_COMPARE_WITH_TIMEOUT(salle.spoken, QStringList{QStringLiteral("9")}, 10000);
            QCOMPARE(salle.shown, QStringList{QStringLiteral("9")});
            QCOMPARE(stateOf(*db, QStringLiteral("1234567")), QStringLiteral("NON_ANNONCE"));
            heard = {9};
            break;
        }
        }
        // Runs after every branch, so the cases that set nothing prove the room played no sound at
        // all.
        QVERIFY(takeCapture() == announcementsOf(heard));
    }

    // Three desks leave their voice to one room and call in quick succession: every call is
    // announced once, in the order of the clicks, and each counts as served once it started.
    void threeDesksMorning() {
        writeSettings("[announce]\nwhere=room\n");
        const auto db = databaseWithCalls({QStringLiteral("calling_morning.sql")});
        takeCapture();
        Room room(db->location());
        StationFixture a(*db);
        StationFixture b(*db);
        StationFixture c(*db);
        // Ticket strings are as the stations show them. "007" appears as written and is expected
        // among the spoken list as "007", while its sound is that of 7.
        const struct {
            StationFixture* desk;
            const char* ticket;
            const char* analysis;
        } clicks[] = {{&a, "1", "HÉMATO"},
                      {&b, "007", "SÉROLOGIE"},
                      {&c, "305", "HÉMATO"},
                      {&a, "1", "BIOCHIMIE"}};
        // The registration program keeps adding visits meanwhile: every desk rebuilds under the
        // clicks.
        int added = 0;
        QTimer registration;
        // Every 150 ms a new visit is inserted, numbered 101, 102 and so on, so the stations'
        // patient lists keep changing between clicks.
        QObject::connect(&registration, &QTimer::timeout, [&] {
            ++added;
            db->execute(QStringLiteral("insert into LISTE_TIRVO values (%1, '02/03/2026%1', '%1', "
                                       "'Nouveau', 'Patient', '2026-03-02', null, 'F', null, 255, "
                                       "'HÉMATO', 12695295);")
                            .arg(100 + added));
        });
        registration.start(150);
        for (const auto& click : clicks) {
            // The index is looked up at each click, because inserted visits can move the ticket's
            // row. Failing to find it fails the test with the ticket as the message.
            const int patient = click.desk->tickets().indexOf(QString::fromUtf8(click.ticket));
            QVERIFY2(patient >= 0, click.ticket);
            click.desk->clickPatient(patient);
            QVERIFY(click.desk->clickAnalysis(QString::fromUtf8(click.analysis)));
            QVERIFY2(!click.desk->message().contains(QStringLiteral("NON")),
                     qPrintable(click.desk->message()));
            QTest::qWait(300);
        }
        // The journal must log all four calls as served through the room within 15 s. The timer
        // stops only after that, so the inserts run during the whole sequence.
        QTRY_COMPARE_WITH_TIMEOUT(journalOf(*db).count(QStringLiteral("servi (annoncé en salle)")),
                                  4, 15000);
        registration.stop();
        QVERIFY(added > 0);
        // What the database says: the analyses served are the four clicked, each one a room
        // started.
        QCOMPARE(servedAnalyses(*db, false), (QStringList{QStringLiteral("02/03/2026001 BIOCHIMIE"),
                                                          QStringLiteral("02/03/2026001 HÉMATO"),
                                                          QStringLiteral("02/03/2026002 SÉROLOGIE"),
                                                          QStringLiteral("02/03/2026004 HÉMATO")}));
        // None of the served analyses lacks a room's ANNONCE or ENTENDU answer.
        QCOMPARE(servedAnalyses(*db, true), QStringList());
        QCOMPARE(room.spoken, (QStringList{QStringLiteral("1"), QStringLiteral("007"),
                                           QStringLiteral("305"), QStringLiteral("1")}));
        for (const Answer& answer : answers(*db))
            QCOMPARE(answer.state, QStringLiteral("ENTENDU"));
        QVERIFY(takeCapture() == announcementsOf({1, 7, 305, 1}));
    }

    // Two rooms on one database: a call named for a room is spoken there only, one for any room
    // by exactly one of them; a desk that names a room is refused while that room is away.
    void twoRoomsRoutedByName() {
        // The stations name room "Salle B". Room A alone is up at first, so the station's first
        // click is refused and marks nothing served.
        writeSettings("[announce]\nwhere=room\nroom=Salle B\n");
        const auto db = databaseWithCalls({QStringLiteral("calling_morning.sql")});
        const QString hemato = QStringLiteral("HÉMATO");
        takeCapture();
        RoomSetup a;
        a.rules.name = QStringLiteral("Salle A");
        RoomSetup b;
        b.rules.name = QStringLiteral("Salle B");
        Room roomA(db->location(), a);
        StationFixture station(*db);
        station.clickPatient(0);
        QVERIFY(station.clickAnalysis(hemato));
        QVERIFY2(station.message().contains(QStringLiteral("« Salle B » n'est pas en ligne")),
                 qPrintable(station.message()));
        QCOMPARE(station.mark(QStringLiteral("02/03/2026001"), hemato), QString());

        // Once room B is up, the same click goes through and B speaks ticket 1.
        Room roomB(db->location(), b);
        QVERIFY(station.clickAnalysis(hemato));
        QTRY_COMPARE_WITH_TIMEOUT(roomB.spoken, QStringList{QStringLiteral("1")}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            journalOf(*db).contains(QStringLiteral("servi (annoncé en salle)")), 5000);
        // The same column names serve the rows for both rooms. The values decide the room: 'Salle
        // A' for 31, 'Salle B' for 32, and no room name for 33.
        const QString forA = QStringLiteral(", SALLE, VOIX");
        writeCalls(
            *db,
            {{QStringLiteral("Accueil 2"), QStringLiteral("31"), hemato, QStringLiteral("APPEL"),
              QString(), QString(), forA, QStringLiteral(", 'Salle A', 'SALLE'")},
             {QStringLiteral("Accueil 2"), QStringLiteral("32"), hemato, QStringLiteral("APPEL"),
              QString(), QString(), forA, QStringLiteral(", 'Salle B', 'SALLE'")},
             {QStringLiteral("Accueil 2"), QStringLiteral("33"), hemato, QStringLiteral("APPEL"),
              QString(), QString(), QStringLiteral(", VOIX"), QStringLiteral(", 'SALLE'")}});
        QTRY_COMPARE_WITH_TIMEOUT(roomA.spoken.size() + roomB.spoken.size(), 4, 15000);
        // After the four are reached, the half-second wait makes sure neither room speaks a fifth,
        // such as 33 a second time.
        QTest::qWait(500);
        QCOMPARE(roomA.spoken.size() + roomB.spoken.size(), 4);
        QVERIFY(roomA.spoken.contains(QStringLiteral("31")));
        QVERIFY(roomB.spoken.contains(QStringLiteral("32")));
        QCOMPARE(
            roomA.spoken.count(QStringLiteral("33")) + roomB.spoken.count(QStringLiteral("33")), 1);
        // Each room lists what the other said.
        QVERIFY(roomA.recentTickets().contains(QStringLiteral("32")));
        QVERIFY(roomB.recentTickets().contains(QStringLiteral("31")));
        // Both rooms play on the one captured device: all four announcements, nothing more.
        QCOMPARE(takeCapture().size(), announcementsOf({1, 31, 32, 33}).size());
    }

    // Not a check: the room after three desks' calls, for the installation guide
    // (docs/images/salle-attente.png).
    void saveScreenshot() {
        const QByteArray path = qgetenv("ROOM_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("set ROOM_SCREENSHOT to a .png path to get a picture");
        registerStationFonts();
        // The connection is never opened and the follower never started. The calls are fed in by
        // hand below.
        store::Connection unopened;
        room::CallFollower follower(unopened);
        // The queue plays nothing, so the screen fills without any sound device.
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
            // Ids run 1 to 4 in list order, all at the fixed morning moment, each with its own
            // desk and analysis.
            RoomCall call = row(qint64(calls.size()) + 1, parts[1], nine, CallKind::Call, parts[2]);
            call.desk = parts[0];
            calls.push_back(call);
        }
        // Emitting the follower's signal directly makes the waiting room take these calls as if
        // they had been read from the table.
        emit follower.callsRead(calls, calls);
        QTRY_VERIFY(idle);
        window.resize(1280, 720);
        // Activating every layout computes the final geometry for 1280×720, so grab captures the
        // laid-out window without showing it.
        window.layout()->activate();
        for (QLayout* inner : window.findChildren<QLayout*>())
            inner->activate();
        // A morning's hour rather than the moment the picture was made.
        window.findChild<QLabel*>(QStringLiteral("clock"))->setText(QStringLiteral("09:41:07"));
        QVERIFY(window.grab().save(QString::fromLocal8Bit(path)));
    }

    void withoutTheCallsTableItSaysSo() {
        // The database is made without the calls table, so the room starts in the NoCallsTable
        // state and says so on screen.
        TestDatabase db({}, true);
        Room room(db.location());
        QCOMPARE(room.follower.state(), room::CallFollower::State::NoCallsTable);
        QVERIFY(room.window.shownNotice().contains(QStringLiteral("TIRVO_APPELS n'existe pas")));

        // The program's --check says it in its exit status, and is ready once the table is made.
        QTemporaryDir folder;
        // Writes the station file in the folder where the room program runs, with the test
        // database's location and "Salle".
        writeStationFile(folder.path(), {QStringLiteral(""), QStringLiteral("Salle"),
                                         QStringLiteral(""), db.location()});
        QProcess check;
        check.setWorkingDirectory(folder.path());
        check.start(QStringLiteral(ROOM_EXE), {QStringLiteral("--check")});
        QVERIFY(check.waitForFinished(30000));
        // Exit status 3 while the table is missing, 0 once create-calls has made it.
        QCOMPARE(check.exitCode(), 3);
        QProcess tool;
        tool.start(QStringLiteral(CALLLIST_EXE), {QStringLiteral("create-calls"), db.location()});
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
