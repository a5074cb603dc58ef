/*
 * Tests the call-list feeder as a library and as a separate program. visitCode and feedIntervalMs
 * are called directly. Every other slot starts the CALLLIST_EXE binary with QProcess and checks
 * its exit code, standard output and standard error. The signal slot first runs the "create"
 * command to make a database in a temporary folder, then runs "feed" against it. At the end it
 * reads that database back through CallListWriter.
 */
#include "CallListWriter.h"
#include "StationTestMain.h"
#include "VisitCode.h"
#include "store/Connection.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// The feeder that stands in for the registration program: its visit codes and its options.
class TestCallList : public QObject {
    Q_OBJECT
private slots:
    void visitCodesOfADayNeverRepeat();
    void visitCode_data();
    void visitCode();
    void feedInterval_data();
    void feedInterval();
    void badOptionIsAnError_data();
    void badOptionIsAnError();
    void errorsStartWithTheProgramsName_data();
    void errorsStartWithTheProgramsName();
    void helpIsFrench();
    void feedStopsCleanlyOnASignal_data();
    void feedStopsCleanlyOnASignal();
};

void TestCallList::visitCodesOfADayNeverRepeat() {
    // The code's date part is day/month/year: 11 December gives "11/12/2026".
    const QDate day(2026, 12, 11);
    QSet<QString> codes;
    // Every ticket from 1 to maxVisitsPerDay must yield a code of ten date characters plus three.
    // The set's size then proves that no two tickets of one day share a code.
    for (int ticket = 1; ticket <= maxVisitsPerDay; ++ticket) {
        const std::optional<QString> code = ::visitCode(day, ticket);
        QVERIFY(code);
        QCOMPARE(code->size(), 13);
        QVERIFY(code->startsWith(QStringLiteral("11/12/2026")));
        codes.insert(*code);
    }
    QCOMPARE(codes.size(), maxVisitsPerDay);
}

void TestCallList::visitCode_data() {
    QTest::addColumn<int>("ticket");
    // A missing optional is compared as an empty QString, so "" marks a refused ticket.
    QTest::addColumn<QString>("expected"); // empty: no code
    QTest::newRow("first") << 1 << "02/03/2026001";
    QTest::newRow("as the registration program") << 342 << "02/03/2026342";
    QTest::newRow("last with digits") << 999 << "02/03/2026999";
    // Past 999 the three characters become a letter and two more. These rows imply that the last
    // two advance like base-36 digits: 1000 gives A00, 1001 gives A01, and 36 tickets past 1000
    // give A10.
    QTest::newRow("after 999") << 1000 << "02/03/2026A00";
    QTest::newRow("1001") << 1001 << "02/03/2026A01";
    QTest::newRow("1036") << 1036 << "02/03/2026A10";
    QTest::newRow("last") << maxVisitsPerDay << "02/03/2026ZZZ";
    // Both ends are refused: ticket 0 and one past maxVisitsPerDay give no code.
    QTest::newRow("beyond the last") << maxVisitsPerDay + 1 << "";
    QTest::newRow("zero") << 0 << "";
}

void TestCallList::visitCode() {
    QFETCH(int, ticket);
    QFETCH(QString, expected);
    const std::optional<QString> code = ::visitCode(QDate(2026, 3, 2), ticket);
    QCOMPARE(code.value_or(QString()), expected);
}

void TestCallList::feedInterval_data() {
    QTest::addColumn<QString>("seconds");
    // A refused interval is expected as -1, since value_or(-1) maps an empty optional to it.
    QTest::addColumn<int>("expectedMs"); // -1: refused
    QTest::newRow("whole") << "30" << 30000;
    // Seconds may carry a fraction written with a dot and convert to whole milliseconds: 0.2 gives
    // 200 and 0.001 gives 1. A comma is refused whatever the locale.
    QTest::newRow("fraction") << "0.2" << 200;
    QTest::newRow("fraction above one") << "1.5" << 1500;
    QTest::newRow("one millisecond") << "0.001" << 1;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("word") << "abc" << -1;
    QTest::newRow("comma") << "0,2" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("not a number") << "nan" << -1;
    QTest::newRow("infinite") << "inf" << -1;
    // The value must be positive and finite, and these rows show an upper bound: 1e9 seconds is
    // refused.
    QTest::newRow("more than a day") << "1e9" << -1;
}

void TestCallList::feedInterval() {
    QFETCH(QString, seconds);
    QFETCH(int, expectedMs);
    QCOMPARE(feedIntervalMs(seconds).value_or(-1), expectedMs);
}

void TestCallList::badOptionIsAnError_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("says");
    const QByteArray value("valeur invalide");
    const QByteArray name("nom d'utilisateur refusé");
    // The database path cannot exist. An error other than the expected message, such as a failure
    // to open it, would fail the exit-code or message check.
    const QString base = QStringLiteral("/nonexistent/x.fdb");
    const QString station = QStringLiteral("create-station-user");
    QTest::newRow("every abc") << QStringList{QStringLiteral("feed"), base,
                                              QStringLiteral("--every"), QStringLiteral("abc")}
                               << value;
    QTest::newRow("every 0") << QStringList{QStringLiteral("feed"), base, QStringLiteral("--every"),
                                            QStringLiteral("0")}
                             << value;
    QTest::newRow("visits x") << QStringList{QStringLiteral("add"), base,
                                             QStringLiteral("--visits"), QStringLiteral("x")}
                              << value;
    QTest::newRow("visits -3") << QStringList{QStringLiteral("add"), base,
                                              QStringLiteral("--visits"), QStringLiteral("-3")}
                               << value;
    QTest::newRow("user starting with a digit")
        << QStringList{station, base, QStringLiteral("1POSTE")} << name;
    QTest::newRow("user with a dash")
        << QStringList{station, base, QStringLiteral("poste-1")} << name;
    QTest::newRow("user with a quote")
        << QStringList{station, base, QStringLiteral("p\"x")} << name;
    QTest::newRow("user of 32 letters") << QStringList{station, base, QString(32, u'P')} << name;
    QTest::newRow("SYSDBA") << QStringList{station, base, QStringLiteral("sysdba")} << name;
    // With no user given, or with a user passed to create-calls, the message names
    // create-station-user.
    QTest::newRow("no user") << QStringList{station, base} << QByteArray("create-station-user");
    QTest::newRow("a user for another command")
        << QStringList{QStringLiteral("create-calls"), base, QStringLiteral("POSTE")}
        << QByteArray("create-station-user");
}

// Refused before the database is opened (and before a password is asked): exit code 2 and what
// is wrong named.
void TestCallList::badOptionIsAnError() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, says);
    QProcess feeder;
    feeder.start(QStringLiteral(CALLLIST_EXE), arguments);
    // Ten seconds are allowed. The program must end by itself, since nothing is written to its
    // standard input.
    QVERIFY(feeder.waitForFinished(10000));
    QCOMPARE(feeder.exitCode(), 2);
    const QByteArray error = feeder.readAllStandardError();
    QVERIFY2(error.contains(says), error.constData());
}

void TestCallList::errorsStartWithTheProgramsName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    const QStringList badValue{QStringLiteral("add"), QStringLiteral("/nonexistent/x.fdb"),
                               QStringLiteral("--visits"), QStringLiteral("x")};
    const QStringList noDatabase{QStringLiteral("add"), QStringLiteral("/nonexistent/x.fdb")};
    const QStringList noPassword{QStringLiteral("create-station-user"),
                                 QStringLiteral("/nonexistent/x.fdb"), QStringLiteral("POSTE")};
    QTest::newRow("built name, bad value") << "calllist" << badValue;
    QTest::newRow("installed name, bad value") << "appel-calllist" << badValue;
    QTest::newRow("installed name, no database") << "appel-calllist" << noDatabase;
    QTest::newRow("installed name, empty password") << "appel-calllist" << noPassword;
}

// The installed tool is appel-calllist: its messages say so, whatever name it was built under.
void TestCallList::errorsStartWithTheProgramsName() {
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    // The binary is reached through a symbolic link in a temporary folder. That way the program
    // sees itself under each tested name without being copied.
    QTemporaryDir folder;
    const QString program = folder.filePath(name);
    QVERIFY(QFile::link(QStringLiteral(CALLLIST_EXE), program));
    QProcess tool;
    tool.start(program, arguments);
    // Closing standard input makes a password prompt read end of input, which gives the
    // empty-password row its failure.
    tool.closeWriteChannel(); // no password on standard input
    QVERIFY(tool.waitForFinished(30000));
    QVERIFY(tool.exitCode() != 0);
    const QByteArray error = tool.readAllStandardError();
    // Every message must open with exactly the link's name followed by ": ", not with the built
    // binary's name.
    QVERIFY2(error.startsWith(name.toUtf8() + ": "), error.constData());
}

// Qt's own parts of the help ("Usage", the help option) are French too.
void TestCallList::helpIsFrench() {
    QProcess tool;
    tool.start(QStringLiteral(CALLLIST_EXE), {QStringLiteral("--help")});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 0);
    const QString help = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(help.contains(QStringLiteral("create-station-user")), qPrintable(help));
    // The help must begin with the French "Utilisation" and contain the French help-option text.
    // It must not contain the English "Displays", which shows Qt's built-in strings were replaced.
    QVERIFY2(help.startsWith(QStringLiteral("Utilisation")), qPrintable(help));
    QVERIFY2(help.contains(QStringLiteral("affiche cette aide")), qPrintable(help));
    QVERIFY2(!help.contains(QStringLiteral("Displays")), qPrintable(help));
}

void TestCallList::feedStopsCleanlyOnASignal_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

// The manual page says to stop feed with Ctrl+C: it ends with status 0 and says how many visits
// it added, every one of them written.
void TestCallList::feedStopsCleanlyOnASignal() {
    QFETCH(int, signal);
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("feed.fdb"));
    QProcess tool;
    // "create" builds a fresh database. It gets up to a minute, since it runs before the feeder
    // can start.
    tool.start(QStringLiteral(CALLLIST_EXE), {QStringLiteral("create"), base});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);

    QProcess feeder;
    feeder.start(QStringLiteral(CALLLIST_EXE),
                 {QStringLiteral("feed"), base, QStringLiteral("--every"), QStringLiteral("0.1")});
    QByteArray output;
    // The condition is re-evaluated until it holds. It appends each new chunk to output, so the
    // count runs over everything read so far. Three lines with "ajoutée" mean at least three
    // visits were added before the signal is sent.
    QTRY_VERIFY_WITH_TIMEOUT((output += feeder.readAllStandardOutput()).count("ajoutée") >= 3,
                             30000);
    // The signal goes straight to the process id, not through QProcess::terminate, so Ctrl+C and
    // SIGTERM are tested exactly.
    QVERIFY(::kill(pid_t(feeder.processId()), signal) == 0);
    QVERIFY(feeder.waitForFinished(10000));
    output += feeder.readAllStandardOutput();
    const QByteArray error = feeder.readAllStandardError();
    // NormalExit means the feeder handled the signal and returned, not that the signal killed it.
    // Standard error must stay empty.
    QCOMPARE(feeder.exitStatus(), QProcess::NormalExit);
    QVERIFY2(feeder.exitCode() == 0, error.constData());
    QVERIFY2(error.isEmpty(), error.constData());

    const QList<QByteArray> lines = output.trimmed().split('\n');
    // Every line but the last is one added visit, and the last is the summary. Three visit lines
    // plus the summary give added = 3.
    const int added = int(lines.size()) - 1;
    QCOMPARE(lines.last(), QStringLiteral("Arrêt : %1 visite(s) ajoutée(s).").arg(added).toUtf8());
    store::Connection connection;
    connection.setDatabase(base);
    connection.open();
    // The count stored for today must equal the count printed, so no announced visit is missing
    // from the database.
    QCOMPARE(CallListWriter(connection).visitCount(QDate::currentDate()), added);
}

STATION_TEST_MAIN(TestCallList)
#include "test_calllist.moc"
