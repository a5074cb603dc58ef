#include "StationFixture.h"
#include "app/Application.h"
#include "platform/widgets/TileControl.h"
#include "store/Connection.h"
#include "store/Query.h"

#include <QElapsedTimer>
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
// station must say so, keep its board, and leave every served mark as it should be.
class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void attachmentKilledUnderTheStation();
    void rowLockedByAnotherWriter();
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

// isql holding an uncommitted update of one row, so that the row stays locked until rollback().
class RowLocker {
public:
    RowLocker(const TestDatabase& db, const QString& visit, const QString& type) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        environment.insert(QStringLiteral("ISC_PASSWORD"), store::Connection().password());
        isql.setProcessEnvironment(environment);
        isql.start(QStringLiteral("isql-fb"), {"-q", "-ch", "UTF8", db.specification()});
        isql.write(QStringLiteral("update LISTE_TIRVO set VALIDE = VALIDE where COD_RECH = '%1' "
                                  "and TYPE_PARA = '%2';\nselect 'LOCKED' from rdb$database;\n")
                       .arg(visit, type)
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
    void rollback() {
        isql.write("rollback;\nquit;\n");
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

// The child process of killedDuringTheVoiceServesTheClaimOnly: a station on the database whose
// folder and specification it is given, calling the first analysis.
int callAndHang(const QString& folder) {
    HangingPlayer player;
    StationEnvironment environment = environmentIn(folder);
    environment.player = &player;
    TLISTE_TIRVO window(environment);
    TFAfficher_Numero display;
    window.attachDisplay(&display);
    window.show();
    window.Timer1Timer();
    part<QToolButton>(window, "cxButton2")->click();
    TileControl* patients = part<TileControl>(window, "Categories");
    if (patients->tileCount() == 0)
        return 3;
    QTest::mouseClick(patients, Qt::LeftButton, {}, patients->tileRect(patients->tile(0)).center());
    TileControl* analyses = part<TileControl>(window, "Liste_ANA");
    for (int i = 0; i < analyses->tileCount(); ++i) {
        Tile* tile = analyses->tile(i);
        if (tile->group()->isVisible() && tile->text(2) == haemato)
            QTest::mouseClick(analyses, Qt::LeftButton, {}, analyses->tileRect(tile).center());
    }
    return 4; // the call ended without speaking
}

} // namespace

void TestFaults::attachmentKilledUnderTheStation() {
    TestDatabase db({"calling_morning.sql"}, true);
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(0);
    const QStringList board = ticketsOn(station);
    const QStringList before = allMarks(db);
    int attachment = 0;
    {
        store::Query id(station.window->connection(),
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
    TestDatabase db({"calling_morning.sql"}, true);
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
    // The row is held by another writer (another station claiming it): the call does not go on.
    QVERIFY2(station.message().contains(QStringLiteral("déjà appelé par un autre poste")),
             qPrintable(station.message()));
    QVERIFY(station.player.clips.isEmpty());
    QCOMPARE(ticketsOn(station), board);

    // The other writer gave the row up: the call goes through.
    locker.rollback();
    QCOMPARE(allMarks(db), before);
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(haemato));
    QCOMPARE(station.mark(firstVisit, haemato), QStringLiteral("True"));
}

// The claim comes before the voice: a station killed while it speaks has served the claimed row
// alone, and the server goes on accepting stations.
void TestFaults::killedDuringTheVoiceServesTheClaimOnly() {
    TestDatabase db({"calling_morning.sql"}, true);
    writeStationFile(db.folder(), {"poste", "Accueil", "", db.specification()});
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
    TestFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_faults.moc"
