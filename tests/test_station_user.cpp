// A station that connects as a Firebird user of its own, made by `calllist create-station-user`,
// on the loopback server: it does all a station does, and nothing more. Users live in the
// server's security database: each run makes one of a name of its own and drops it at the end.

#include "ScopedVariable.h"
#include "ShownReview.h"
#include "StationFixture.h"
#include "StationTestMain.h"
#include "board/LiveBoard.h"
#include "platform/widgets/TileControl.h"
#include "store/ChangeTrigger.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/FailureAdvice.h"
#include "store/Query.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

// The password holds an apostrophe and a space; it goes to the tool on standard input and into the
// password file as it is.
const QString password = QStringLiteral("p'oste 2026");

// Truncates the file, writes the content, then makes it readable and writable by its owner only
// (0600); whether the file opened is not checked.
void writePrivateFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    file.close();
    chmod(QFile::encodeName(path).constData(), 0600);
}

// Closing the write channel ends the tool's input after the given bytes. A tool still running
// after 120 s gives -1. On a non-zero exit its standard error is logged.
int runCalllist(const QStringList& arguments, const QByteArray& input = QByteArray()) {
    QProcess tool;
    tool.start(QStringLiteral(CALLLIST_EXE), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(120000))
        return -1;
    if (tool.exitCode() != 0)
        qWarning("%s", tool.readAllStandardError().constData());
    return tool.exitCode();
}

} // namespace

class TestStationUser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void stationCallsRecallsAndUnvalidates();
    void stationHearsTheChangeTrigger();
    void roomAnswersAsTheStationsUser();
    void userCannotDoMore_data();
    void userCannotDoMore();

private:
    // SYSDBA, with the password the test server was started with.
    void openAsAdministrator(store::Connection& connection) const;
    // Reads every call's NATURE in ID_APPEL order through an administrator connection, so the
    // station user's rights do not limit what is seen.
    QStringList kindsWritten() const;

    // Read from ISC_PASSWORD before initTestCase replaces that variable.
    QString sysdbaPassword;
    QString user;
    // Stays null when initTestCase skips, which tells cleanupTestCase there is nothing to drop.
    std::unique_ptr<TestDatabase> db;
    QTemporaryDir config;
    // The station's surroundings: its settings name the user, its password file holds the
    // user's password, and ISC_PASSWORD (SYSDBA's, for the tests) is not there.
    std::optional<ScopedVariable> configHome;
    std::optional<ScopedVariable> noEnvironmentPassword;
};

// Sets no user, only the database and SYSDBA's password kept in sysdbaPassword.
void TestStationUser::openAsAdministrator(store::Connection& connection) const {
    connection.setDatabase(db->location());
    connection.setPassword(sysdbaPassword);
    connection.open();
}

QStringList TestStationUser::kindsWritten() const {
    store::Connection connection;
    openAsAdministrator(connection);
    store::Query rows(connection,
                      {QStringLiteral("select NATURE from TIRVO_APPELS order by ID_APPEL")});
    QStringList kinds;
    rows.open();
    // first moves to the first row and eof turns true past the last one, so an empty table gives
    // an empty list.
    for (rows.first(); !rows.eof(); rows.next())
        kinds << rows.fieldText("NATURE");
    return kinds;
}

// All functions share one database and one user made here.
void TestStationUser::initTestCase() {
    sysdbaPassword = qEnvironmentVariable("ISC_PASSWORD");
    if (sysdbaPassword.isEmpty())
        QSKIP("the test server's SYSDBA password is not in ISC_PASSWORD");
    // For example, pid 4321 and a draw of 17 give T_POSTE_4321_17.
    user = QStringLiteral("T_POSTE_%1_%2")
               .arg(QCoreApplication::applicationPid())
               .arg(QRandomGenerator::global()->bounded(100000));
    db = std::make_unique<TestDatabase>(QStringList{QStringLiteral("calling_morning.sql")}, true);
    // A table the station user is never granted, used by the "read another table" row.
    db->execute(QStringLiteral("create table OTHER_DATA (X integer)"));
    {
        store::Connection connection;
        openAsAdministrator(connection);
        store::callListTrigger.install(connection);
    }
    // The calls table comes after the user: create-calls grants it to the existing stations.
    QCOMPARE(runCalllist({QStringLiteral("create-station-user"), db->location(), user},
                         password.toUtf8() + "\n"),
             0);
    QCOMPARE(runCalllist({QStringLiteral("create-calls"), db->location()}), 0);

    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("appel")));
    // The user name is written in lower case; the station's connection must report it that way
    // too.
    writePrivateFile(config.filePath(QStringLiteral("appel/appel.ini")),
                     "[database]\nuser=" + user.toLower().toUtf8() + "\n");
    writePrivateFile(config.filePath(QStringLiteral("appel/database.password")),
                     password.toUtf8() + "\n");
    // Emplaced last, after every administrator step: from here on ISC_PASSWORD is empty, and
    // openAsAdministrator relies on sysdbaPassword instead.
    configHome.emplace("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    noEnvironmentPassword.emplace("ISC_PASSWORD", QByteArray());
}

// Runs even after a failed test function, so the user made for this run is dropped every time a
// database was made.
void TestStationUser::cleanupTestCase() {
    if (!db)
        return;
    store::Connection connection;
    openAsAdministrator(connection);
    // The name is quoted, so it is matched exactly as it was generated.
    connection.executeImmediate(QStringLiteral("drop user \"%1\"").arg(user));
}

void TestStationUser::stationCallsRecallsAndUnvalidates() {
    StationFixture station(*db);
    QCOMPARE(station.window->station().connection().user(), user.toLower());
    QVERIFY2(station.message().isEmpty(), qPrintable(station.message()));
    // The four tickets from calling_morning.sql, in board order.
    QCOMPARE(station.tickets(), (QStringList{QStringLiteral("1"), QStringLiteral("007"),
                                             QStringLiteral("A12"), QStringLiteral("305")}));

    station.openDisplay();
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    QVERIFY2(station.message().isEmpty(), qPrintable(station.message()));
    station.recall();
    // One call and one recall, in that order.
    QCOMPARE(kindsWritten(), (QStringList{QStringLiteral("APPEL"), QStringLiteral("RAPPEL")}));

    {
        ShownReview review(station);
        QCOMPARE(review.patients().tileCount(), 1);
        clickTile(review.patients(), review.patients().tile(0));
        QVERIFY(clickAnalysis(review.analyses(), QStringLiteral("HÉMATO")));
        QTest::mouseClick(review.unvalidateButton(), Qt::LeftButton);
    }
    // The unvalidation from the review is written as a third call.
    QCOMPARE(kindsWritten(), (QStringList{QStringLiteral("APPEL"), QStringLiteral("RAPPEL"),
                                          QStringLiteral("DEVALIDATION")}));
    QVERIFY2(station.message().isEmpty(), qPrintable(station.message()));
    // The same four tickets are still on the board afterwards.
    QCOMPARE(station.tickets(), (QStringList{QStringLiteral("1"), QStringLiteral("007"),
                                             QStringLiteral("A12"), QStringLiteral("305")}));
}

// Events need no grant: a visit the registration program adds appears at once.
void TestStationUser::stationHearsTheChangeTrigger() {
    StationFixture station(*db);
    QVERIFY2(station.window->station().live().usesEvents(),
             "the trigger is installed but the station hears no events (is the server's "
             "auxiliary port, RemoteAuxPort, reachable? scripts/firebird-server.sh sets it)");
    store::Connection connection;
    openAsAdministrator(connection);
    // Inserted as the administrator, as another program would add a visit.
    connection.executeImmediate(QStringLiteral(
        "insert into LISTE_TIRVO values (42, '02/03/2026942', '42', 'Arrivé', 'Récemment', "
        "'2026-03-02', null, 'F', null, 255, 'HÉMATO', 12695295)"));
    // Polled until the ticket appears, for at most 5000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(station.tickets().contains(QStringLiteral("42")), 5000);
    // Removes the visit so it does not stay for the test functions that follow.
    connection.executeImmediate(QStringLiteral("delete from LISTE_TIRVO where NUM_TIRVO = 42"));
}

// The waiting room connects as a station: it writes its answers in the calls table and its sign
// of life, and a desk gives a call up, with the station's user.
void TestStationUser::roomAnswersAsTheStationsUser() {
    // The test passes when none of the three statements throws.
    store::Connection connection;
    connection.setDatabase(db->location());
    connection.setUser(user);
    connection.open();
    // Writes the room's answer columns on every call row.
    connection.executeImmediate(
        QStringLiteral("update TIRVO_APPELS set ETAT_SALLE = 'ENTENDU', MOTIF_SALLE = null, "
                       "MOMENT_SALLE = current_timestamp, NOM_SALLE = 'Salle', AVANT = 0"));
    // Inserts the room's row on the first run, updates it on later ones.
    connection.executeImmediate(
        QStringLiteral("update or insert into TIRVO_SALLES (NOM, VU, ATTENTE) values ('Salle', "
                       "current_timestamp, 0) matching (NOM)"));
    connection.executeImmediate(QStringLiteral("delete from TIRVO_SALLES"));
}

// Each row pairs a statement with the text its refusal must contain: "no privilege" for creating a
// table, "no permission" for every other row.
void TestStationUser::userCannotDoMore_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    const QString noPermission = QStringLiteral("no permission");
    QTest::newRow("delete a row") << "delete from LISTE_TIRVO" << noPermission;
    QTest::newRow("change another column")
        << "update LISTE_TIRVO set NOM_PAS = 'X'" << noPermission;
    QTest::newRow("add a row") << "insert into LISTE_TIRVO (NUM_TIRVO, COD_RECH, NUM_PAS) "
                                  "values (99, 'X', 'X')"
                               << noPermission;
    QTest::newRow("alter the table") << "alter table LISTE_TIRVO add EXTRA integer" << noPermission;
    QTest::newRow("read another table") << "select X from OTHER_DATA" << noPermission;
    QTest::newRow("change a call") << "update TIRVO_APPELS set NATURE = 'X'" << noPermission;
    QTest::newRow("delete the calls") << "delete from TIRVO_APPELS" << noPermission;
    QTest::newRow("send a call to another room")
        << "update TIRVO_APPELS set SALLE = 'X', VOIX = 'X'" << noPermission;
    QTest::newRow("drop the trigger") << "drop trigger LISTE_TIRVO_CHANGES" << noPermission;
    QTest::newRow("create a table")
        << "create table MINE (X integer)" << QStringLiteral("no privilege");
    QTest::newRow("make a user") << "create user T_INTRUDER password 'x'" << noPermission;
}

void TestStationUser::userCannotDoMore() {
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    store::Connection connection;
    connection.setDatabase(db->location());
    connection.setUser(user);
    connection.open();
    try {
        // A select is opened as a query; every other statement is executed directly.
        if (sql.startsWith(QLatin1String("select"))) {
            store::Query query(connection, {sql});
            query.open();
        } else {
            connection.executeImmediate(sql);
        }
        // Reached only when the statement did not throw.
        QFAIL("the station's user was allowed to");
    } catch (const store::DbError& error) {
        // The check ignores case, so the refusal text may appear in any case.
        QVERIFY2(QString::fromUtf8(error.what()).contains(refusal, Qt::CaseInsensitive),
                 error.what());
        // Said in French first, the server's own text kept after it.
        if (refusal == QStringLiteral("no permission"))
            QVERIFY2(QString::fromUtf8(error.what())
                         .contains(store::adviceFor(store::DbFailure::NoPermission) +
                                   QStringLiteral(" [Message de Firebird : ")),
                     error.what());
    }
}

STATION_TEST_MAIN(TestStationUser)
#include "test_station_user.moc"
