#include "StationFixture.h"
#include "app/Application.h"
#include "board/LiveBoard.h"
#include "platform/widgets/TileControl.h"
#include "store/Connection.h"
#include "store/Query.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <csignal>
#include <cstdio>
#include <unistd.h>

// Faults on the loopback server under a running station: its attachment killed by another
// connection, a row locked by another writer, the station killed during the voice. In each the
// station must keep its board and leave every served mark as it should be; it says so where the
// call could not go through.
class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void attachmentKilledUnderTheStation();
    void rowLockedByAnotherWriter();
    void claimMeetsALock_data();
    void claimMeetsALock();
    void killedDuringTheVoiceServesTheClaimOnly();
};

namespace {

const QString firstVisit = QStringLiteral("02/03/2026001");
const QString haemato = QStringLiteral("HÉMATO");
// The station's lock timeout is 5 s; a freeze well beyond it is a fault.
constexpr int lockedCallBoundMs = 5000 + 1000 + 3000;

QStringList ticketsOn(const StationFixture& station) {
    return station.tickets();
}

// Every row's key and served mark, to show that nothing else changed.
QStringList allMarks(const TestDatabase& db) {
    store::Connection connection;
    db.connect(connection);
    store::Query rows(connection, {QStringLiteral("select NUM_TIRVO, VALIDE from LISTE_TIRVO "
                                                  "order by NUM_TIRVO")});
    rows.open();
    QStringList marks;
    for (rows.first(); !rows.eof(); rows.next())
        marks << QStringLiteral("%1:%2")
                     .arg(rows.fieldInteger("NUM_TIRVO"))
                     .arg(rows.fieldText("VALIDE"));
    return marks;
}

QString journalIn(const QString& folder) {
    QFile journal(QDir(folder).filePath(QStringLiteral("journal/appels.log")));
    return journal.open(QIODevice::ReadOnly) ? QString::fromUtf8(journal.readAll()) : QString();
}

// isql holding an uncommitted update of one row (by default one that changes nothing), so that
// the row stays locked until the transaction ends.
class RowLocker {
public:
    RowLocker(const TestDatabase& db, const QString& visit, const QString& type,
              const QString& change = QStringLiteral("VALIDE = VALIDE")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        environment.insert(QStringLiteral("ISC_PASSWORD"), store::Connection().password());
        isql.setProcessEnvironment(environment);
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"),
                                               QStringLiteral("UTF8"), db.location()});
        isql.write(QStringLiteral("update LISTE_TIRVO set %3 where COD_RECH = '%1' "
                                  "and TYPE_PARA = '%2';\nselect 'LOCKED' from rdb$database;\n")
                       .arg(visit, type, change)
                       .toUtf8());
    }
    bool waitLocked() {
        QByteArray output;
        for (int i = 0; i < 100 && !output.contains("LOCKED"); ++i) {
            isql.waitForReadyRead(100);
            output += isql.readAllStandardOutput();
        }
        return output.contains("LOCKED");
    }
    void rollback() { end("rollback"); }
    // Ends the transaction: "commit" or "rollback".
    void end(const QByteArray& how) {
        isql.write(how + ";\nquit;\n");
        isql.closeWriteChannel();
        isql.waitForFinished(10000);
    }
    ~RowLocker() {
        if (isql.state() != QProcess::NotRunning) {
            isql.kill();
            isql.waitForFinished();
        }
    }

private:
    QProcess isql;
};

// Plays nothing: says it speaks, then waits to be killed.
class HangingPlayer final : public WavePlayer {
public:
    void play(const QString&, QByteArrayView) override {
        std::puts("SPEAKING");
        std::fflush(stdout);
        for (;;)
            pause();
    }
};

// A station of a child process, on the database of a test's folder, with the display open and
// its first patient shown.
class ChildStation {
public:
    ChildStation(const QString& folder, WavePlayer& player)
        : window(environmentIn(folder, player)), route(window) {
        window.attachDisplay(&display);
        window.show();
        window.startStation();
        part<QToolButton>(window, "displayButton")->click();
        TileControl* patients = part<TileControl>(window, "patientTiles");
        if (patients->tileCount() > 0)
            clickTile(*patients, patients->tile(0));
    }
    bool callHaemato() {
        return clickAnalysis(*part<TileControl>(window, "analysisTiles"), haemato);
    }

    MainWindow window;
    PublicDisplay display;
    ExceptionRoute route;

private:
    static StationEnvironment environmentIn(const QString& folder, WavePlayer& player) {
        StationEnvironment environment = ::environmentIn(folder);
        environment.player = &player;
        return environment;
    }
};

// The child process of killedDuringTheVoiceServesTheClaimOnly: a station calling the first
// analysis, killed while it speaks.
int callAndHang(const QString& folder) {
    HangingPlayer player;
    ChildStation station(folder, player);
    if (!station.callHaemato())
        return 3;
    return 4; // the call ended without speaking
}

// The child process of claimMeetsALock: a station that says when it is ready, calls the first
// analysis when told to (a line on its input), then says what came of it:
// "RESULT <clips heard>|<status-bar message>".
int callAndTell(const QString& folder) {
    RecordingWavePlayer player;
    ChildStation station(folder, player);
    std::puts("READY");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 5;
    if (!station.callHaemato())
        return 3;
    std::printf("RESULT %lld|%s\n", qlonglong(player.clips.size()),
                station.window.message().toUtf8().constData());
    return 0;
}

} // namespace

void TestFaults::attachmentKilledUnderTheStation() {
    TestDatabase db({QStringLiteral("calling_morning.sql")}, true);
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(0);
    const QStringList board = ticketsOn(station);
    const QStringList before = allMarks(db);
    int attachment = 0;
    {
        store::Query id(station.window->station().connection(),
                        {QStringLiteral("select cast(current_connection as integer) as ID from "
                                        "rdb$database")});
        id.open();
        attachment = id.fieldInteger("ID");
    }
    store::Connection other;
    db.connect(other);
    other.executeImmediate(
        QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = %1").arg(attachment));

    QElapsedTimer clock;
    clock.start();
    QVERIFY(station.clickAnalysis(haemato));
    std::printf("call on a killed attachment: message after %lld ms\n", clock.elapsed());
    // The station connects again by itself: the call is served with no refresh and no message,
    // and nothing else changed.
    QVERIFY2(station.message().isEmpty(), qPrintable(station.message()));
    QCOMPARE(station.mark(firstVisit, haemato), QStringLiteral("True"));
    QStringList expected = before;
    expected.replaceInStrings(QRegularExpression(QStringLiteral("^1:.*$")),
                              QStringLiteral("1:True"));
    QCOMPARE(allMarks(db), expected);
    QCOMPARE(ticketsOn(station), board);
}

void TestFaults::rowLockedByAnotherWriter() {
    TestDatabase db({QStringLiteral("calling_morning.sql")}, true);
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(0);
    const QStringList board = ticketsOn(station);
    const QStringList before = allMarks(db);
    RowLocker locker(db, firstVisit, haemato);
    QVERIFY(locker.waitLocked());

    QElapsedTimer clock;
    clock.start();
    QVERIFY(station.clickAnalysis(haemato));
    const qint64 elapsed = clock.elapsed();
    std::printf("call on a locked row: message after %lld ms\n", elapsed);
    QVERIFY2(elapsed < lockedCallBoundMs, qPrintable(QString::number(elapsed)));
    // The row is held by another program, which may well give it up: the call does not go on,
    // and the receptionist is told to try again, not that another desk called the patient.
    QCOMPARE(station.message(),
             QStringLiteral("Ticket 1, HÉMATO : ligne en cours de modification par un autre "
                            "programme, patient NON appelé ; rappelez dans un instant"));
    QVERIFY(station.player.clips.isEmpty());
    QCOMPARE(ticketsOn(station), board);
    QVERIFY(journalIn(db.folder())
                .contains(QStringLiteral("| appel | ticket 1 | HÉMATO | non appelé : ligne en "
                                         "cours de modification par un autre programme")));
    // The automatic refreshes that follow leave the message and the selection.
    const QString said = station.message();
    const QStringList shown = station.shownAnalyses();
    station.window->station().live().requestRebuild();
    QCOMPARE(station.message(), said);
    QCOMPARE(station.shownAnalyses(), shown);

    // The other writer gave the row up: the call goes through.
    locker.rollback();
    QCOMPARE(allMarks(db), before);
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(haemato));
    QCOMPARE(station.mark(firstVisit, haemato), QStringLiteral("True"));
}

// One or two stations click the same analysis while another program holds its row. A lock that
// outlasts the wait is "being changed" at every station; a lock given up lets exactly one
// station call; nobody is told "déjà appelé" unless somebody did serve the analysis.
void TestFaults::claimMeetsALock_data() {
    QTest::addColumn<int>("stations");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("end"); // "": held until the stations gave up
    QTest::addColumn<int>("called");
    QTest::addColumn<QString>("othersHear");
    QTest::addColumn<QString>("mark");
    const QString changing = QStringLiteral("ligne en cours de modification");
    const QString taken = QStringLiteral("déjà appelé par un autre poste");
    const QString edit = QStringLiteral("NOM_PAS = NOM_PAS || ''");
    QTest::newRow("two stations, long lock") << 2 << edit << "" << 0 << changing << "";
    QTest::newRow("an edit committed meanwhile") << 1 << edit << "commit" << 1 << ""
                                                 << "True";
    QTest::newRow("two stations, an edit committed meanwhile")
        << 2 << edit << "commit" << 1 << taken << "True";
    QTest::newRow("two stations, the lock given up")
        << 2 << edit << "rollback" << 1 << taken << "True";
    QTest::newRow("served meanwhile")
        << 1 << QStringLiteral("VALIDE = 'True'") << "commit" << 0 << taken << "True";
}

void TestFaults::claimMeetsALock() {
    QFETCH(int, stations);
    QFETCH(QString, change);
    QFETCH(QString, end);
    QFETCH(int, called);
    QFETCH(QString, othersHear);
    QFETCH(QString, mark);
    TestDatabase db({QStringLiteral("calling_morning.sql")}, true);
    writeStationFile(db.folder(), {QStringLiteral("poste"), QStringLiteral("Accueil"), QString(),
                                   db.location()});
    RowLocker locker(db, firstVisit, haemato, change);
    QVERIFY(locker.waitLocked());

    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < stations; ++i) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("APPEL_CLAIM_CHILD"), db.folder());
        child->setProcessEnvironment(environment);
        child->start(QCoreApplication::applicationFilePath(), {});
        children.push_back(std::move(child));
    }
    QList<QByteArray> output(stations);
    for (int i = 0; i < stations; ++i) {
        for (int wait = 0; wait < 300 && !output[i].contains("READY"); ++wait) {
            children[i]->waitForReadyRead(100);
            output[i] += children[i]->readAllStandardOutput();
        }
        QVERIFY2(output[i].contains("READY"), children[i]->readAllStandardError().constData());
    }
    // The stations click together; every claim waits on the lock longer than a quick retry
    // would, and less than the lock timeout; then the lock goes.
    for (const auto& child : children) {
        child->write("go\n");
        child->waitForBytesWritten(1000);
    }
    QTest::qWait(3200);
    if (!end.isEmpty())
        locker.end(end.toUtf8());
    int heard = 0;
    for (int i = 0; i < stations; ++i) {
        QVERIFY(children[i]->waitForFinished(20000));
        output[i] += children[i]->readAllStandardOutput();
        const qsizetype at = output[i].indexOf("RESULT ");
        QVERIFY2(at >= 0, output[i].constData());
        const QString result = QString::fromUtf8(output[i].mid(at + 7)).section(u'\n', 0, 0);
        const bool spoke = result.section(u'|', 0, 0).toInt() > 0;
        const QString message = result.section(u'|', 1);
        heard += spoke ? 1 : 0;
        if (spoke)
            QVERIFY2(message.isEmpty(), qPrintable(message));
        else
            QVERIFY2(message.contains(othersHear), qPrintable(message));
    }
    QCOMPARE(heard, called);
    if (end.isEmpty())
        locker.rollback();
    store::Connection connection;
    db.connect(connection);
    store::Query row(connection, {QStringLiteral("select VALIDE from LISTE_TIRVO where NUM_TIRVO "
                                                 "= 1")});
    row.open();
    QCOMPARE(row.fieldText("VALIDE"), mark);
}

// The claim comes before the voice: a station killed while it speaks has served the claimed row
// alone, and left a line in its journal; the server goes on accepting stations.
void TestFaults::killedDuringTheVoiceServesTheClaimOnly() {
    TestDatabase db({QStringLiteral("calling_morning.sql")}, true);
    writeStationFile(db.folder(), {QStringLiteral("poste"), QStringLiteral("Accueil"), QString(),
                                   db.location()});
    const QStringList before = allMarks(db);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("APPEL_FAULT_CHILD"), db.folder());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QByteArray output;
    for (int i = 0; i < 300 && !output.contains("SPEAKING"); ++i) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    QVERIFY2(output.contains("SPEAKING"), child.readAllStandardError().constData());
    kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(10000));

    // The station claimed the analysis before it spoke: that row alone is served.
    QStringList claimed = before;
    claimed.replaceInStrings(QRegularExpression(QStringLiteral("^1:.*$")),
                             QStringLiteral("1:True"));
    QCOMPARE(allMarks(db), claimed);
    const QString journal = journalIn(db.folder());
    QVERIFY2(journal.contains(QStringLiteral("| Accueil | appel | ticket 1 | HÉMATO | en cours")),
             qPrintable(journal));
    StationFixture station(db);
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("BIOCHIMIE")));
    QCOMPARE(station.mark(firstVisit, QStringLiteral("BIOCHIMIE")), QStringLiteral("True"));
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    StationApplication application(argc, argv);
    if (const QString folder = qEnvironmentVariable("APPEL_FAULT_CHILD"); !folder.isEmpty())
        return callAndHang(folder);
    if (const QString folder = qEnvironmentVariable("APPEL_CLAIM_CHILD"); !folder.isEmpty())
        return callAndTell(folder);
    TestFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_faults.moc"
