#include "StationTestMain.h"
#include "TestDatabase.h"
#include "store/CallListStatements.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/FailureAdvice.h"
#include "store/Query.h"

#include <QTest>
#include <firebird/Interface.h>
#include <future>
#include <thread>

using namespace store;

// Needs the Firebird server on 127.0.0.1 that the test script starts.
class TestStoreServer : public QObject {
    Q_OBJECT
private slots:
    void connectsWithTheRightPassword();
    void wrongPasswordIsRefused();
    void statementAfterALostLinkReconnects();
    void updateConflictIsRetried();
    void commonFailuresSayWhatToDo_data();
    void commonFailuresSayWhatToDo();
};

namespace {

// Another station's update of one row, on a thread of its own through the bare client library: it
// changes the row, says so, holds its transaction open for a while, then commits.
void concurrentUpdate(const QString& database, const char* sql, std::promise<void>* changed) {
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IXpbBuilder* dpb =
        master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, Connection::defaultUser);
    const QByteArray password = qgetenv("ISC_PASSWORD");
    dpb->insertString(&status, isc_dpb_password,
                      password.isEmpty() ? Connection::defaultPassword : password.constData());
    IProvider* provider = master->getDispatcher();
    IAttachment* attachment =
        provider->attachDatabase(&status, database.toUtf8().constData(),
                                 dpb->getBufferLength(&status), dpb->getBuffer(&status));
    ITransaction* transaction = attachment->startTransaction(&status, 0, nullptr);
    attachment->execute(&status, transaction, 0, sql, 3, nullptr, nullptr, nullptr, nullptr);
    changed->set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    transaction->commit(&status);
    attachment->detach(&status);
    provider->release();
    dpb->dispose();
    status.dispose();
}

} // namespace

void TestStoreServer::connectsWithTheRightPassword() {
    TestDatabase db({QStringLiteral("small_morning.sql")}, true);
    Connection connection;
    db.connect(connection);
    Query count(connection, {QStringLiteral("select count(*) from LISTE_TIRVO")});
    count.open();
    QCOMPARE(count.fieldInteger("COUNT"), 6);
}

void TestStoreServer::wrongPasswordIsRefused() {
    TestDatabase db({}, true);
    Connection connection;
    connection.setDatabase(db.location());
    connection.setPassword(QStringLiteral("not-the-password"));
    const QByteArray saved = qgetenv("ISC_PASSWORD");
    qunsetenv("ISC_PASSWORD");
    QVERIFY_THROWS_EXCEPTION(DbError, connection.open());
    qputenv("ISC_PASSWORD", "also-wrong");
    connection.setPassword(QString::fromLatin1(Connection::defaultPassword));
    QVERIFY_THROWS_EXCEPTION(DbError, connection.open());
    if (saved.isEmpty())
        qunsetenv("ISC_PASSWORD");
    else
        qputenv("ISC_PASSWORD", saved);
    QVERIFY(!connection.isOpen());
}

// The server drops the station's attachment (as a restart would); the next statements, a query
// and then an update, reconnect by themselves.
void TestStoreServer::statementAfterALostLinkReconnects() {
    TestDatabase db({QStringLiteral("small_morning.sql")}, true);
    Connection connection;
    db.connect(connection);
    Query self(connection, {QStringLiteral("select current_connection from rdb$database")});
    Query count(connection, {QStringLiteral("select count(*) from LISTE_TIRVO")});
    const auto text = statements::markServed();
    Query update(connection, text.lines, text.settings);
    for (Query* next : {&count, &update}) {
        self.close();
        self.open();
        const int id = self.fieldInteger("CURRENT_CONNECTION");
        db.execute(
            QStringLiteral("delete from mon$attachments where mon$attachment_id = %1").arg(id));
        if (next == &count) {
            count.open();
            QCOMPARE(count.fieldInteger("COUNT"), 6);
        } else {
            update.bindText(0, QStringLiteral("02/03/2026001"));
            update.bindText(1, QStringLiteral("HÉMATO"));
            QCOMPARE(update.execute(), 1);
        }
        QVERIFY(connection.isOpen());
    }
}

// Two stations serve the same analysis at nearly the same moment: the second update waits for the
// first one's row lock and then meets an update conflict. It runs again and the row ends served.
void TestStoreServer::updateConflictIsRetried() {
    TestDatabase db({QStringLiteral("small_morning.sql")}, true);
    std::promise<void> changed;
    std::thread other(concurrentUpdate, db.location(),
                      "update LISTE_TIRVO set VALIDE='True' where COD_RECH='02/03/2026001' and "
                      "TYPE_PARA='BIOCHIMIE'",
                      &changed);
    changed.get_future().wait();
    Connection connection;
    db.connect(connection);
    const auto text = statements::markServed();
    Query update(connection, text.lines, text.settings);
    update.bindText(0, QStringLiteral("02/03/2026001"));
    update.bindText(1, QStringLiteral("BIOCHIMIE"));
    int changedRows = -1;
    try {
        changedRows = update.execute();
    } catch (const DbError& error) {
        other.join();
        QFAIL(error.what());
    }
    other.join();
    QCOMPARE(changedRows, 1);
}

void TestStoreServer::commonFailuresSayWhatToDo_data() {
    QTest::addColumn<QString>("database"); // %1: the test database; empty: the test database
    QTest::addColumn<QString>("password"); // empty: the right one
    QTest::addColumn<QString>("sql");      // run once connected; empty: none
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("library"); // a part of the library's own text, kept after
    QTest::newRow("login refused")
        << ""
        << "not-the-password"
        << "" << int(DbFailure::LoginRefused) << "user name and password";
    QTest::newRow("server unreachable")
        << "127.0.0.1/1:/tmp/x.fdb"
        << ""
        << "" << int(DbFailure::ServerUnreachable) << "network request";
    QTest::newRow("file not found") << "127.0.0.1:/nowhere/at/all.fdb"
                                    << ""
                                    << "" << int(DbFailure::FileNotAccessible) << "I/O error";
    QTest::newRow("table unknown")
        << ""
        << ""
        << "select X from NO_SUCH_TABLE" << int(DbFailure::UnknownTable) << "Table unknown";
    QTest::newRow("character set not defined")
        << ""
        << ""
        << "select cast('a' as varchar(3) character set NO_SUCH_SET) from rdb$database"
        << int(DbFailure::UnknownCharacterSet) << "NO_SUCH_SET";
    QTest::newRow("lock conflict") << ""
                                   << ""
                                   << "update LISTE_TIRVO set VALIDE = 'True' where NUM_TIRVO = 1"
                                   << int(DbFailure::LockConflict) << "conflict";
}

// The failures a lab meets most are said in French with what to do; the library's own text
// follows, marked, for support.
void TestStoreServer::commonFailuresSayWhatToDo() {
    QFETCH(QString, database);
    QFETCH(QString, password);
    QFETCH(QString, sql);
    QFETCH(int, failure);
    QFETCH(QString, library);
    TestDatabase db({QStringLiteral("small_morning.sql")}, true);
    // The lock conflict: another writer holds the row, and this one does not wait for it.
    std::promise<void> changed;
    std::thread holder;
    const QByteArray held = sql.toUtf8();
    if (DbFailure(failure) == DbFailure::LockConflict) {
        holder = std::thread(concurrentUpdate, db.location(), held.constData(), &changed);
        changed.get_future().wait();
        sql = QStringLiteral("update LISTE_TIRVO set VALIDE = 'X' where NUM_TIRVO = 1");
    }
    Connection connection;
    connection.setDatabase(database.isEmpty() ? db.location() : database);
    const QByteArray saved = qgetenv("ISC_PASSWORD");
    if (!password.isEmpty()) {
        qunsetenv("ISC_PASSWORD");
        connection.setPassword(password);
    }
    QString text;
    try {
        connection.open();
        if (!sql.isEmpty())
            connection.executeImmediate(sql);
    } catch (const DbError& error) {
        text = QString::fromUtf8(error.what());
    }
    qputenv("ISC_PASSWORD", saved);
    if (holder.joinable())
        holder.join();
    const QString advice = adviceFor(DbFailure(failure));
    QVERIFY(!advice.isEmpty());
    QVERIFY2(text.contains(advice + QStringLiteral(" [Message de Firebird : ")), qPrintable(text));
    QVERIFY2(text.contains(library), qPrintable(text));
}

STATION_TEST_MAIN(TestStoreServer)
#include "test_store_server.moc"
