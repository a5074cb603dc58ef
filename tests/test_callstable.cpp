// The optional calls table: the writer, the day's rows, the statistics window over a fixture
// database, and the feeder's commands that make and remove the table.

#include "ShownReview.h"
#include "StationFixture.h"
#include "StationTestMain.h"
#include "TestDatabase.h"
#include "platform/widgets/TileControl.h"
#include "stats/StatisticsCsv.h"
#include "store/CallsTable.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "ui/StatisticsWindow.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

// Day of the morning fixtures: the assertions below expect three visits on it and one on the day
// before.
const QDate morningDate(2026, 3, 2);

int rowCount(store::Connection& connection) {
    // Counts every row of the calls table whatever its day.
    store::Query count(connection, {QStringLiteral("select count(*) as N from TIRVO_APPELS")});
    count.open();
    return count.fieldInteger("N");
}

store::CallRecord callOf(store::CallKind kind) {
    // The null moment shows the writer does not take the time from the record. oneRowPerWrite
    // checks the row gets the server's time instead.
    return {QDateTime(),
            QStringLiteral("Accueil 1"),
            store::DbText::fromString(QStringLiteral("02/03/2026002")),
            store::DbText::fromString(QStringLiteral("2")),
            store::DbText::fromString(QStringLiteral("HÉMATO")),
            kind,
            store::CallVoice::Desk,
            QString()};
}

// Whether the call list carries the index of ours on DAT_VIS.
bool hasDateIndex(store::Connection& connection) {
    // RDB$INDICES is Firebird's catalogue of indexes. Exactly one entry with that name means the
    // feeder added its own index.
    store::Query index(connection, {QStringLiteral("select count(*) as N from RDB$INDICES where "
                                                   "RDB$INDEX_NAME = 'TIRVO_APPELS_DAT_VIS'")});
    index.open();
    return index.fieldInteger("N") == 1;
}

int runCalllist(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(CALLLIST_EXE), arguments);
    // Two minutes at most. A run that does not finish gives -1, which fails any comparison with 0.
    if (!tool.waitForFinished(120000))
        return -1;
    return tool.exitCode();
}

} // namespace

// Each slot makes its own database, from fixtures or through the feeder, so no slot sees rows
// written by another.
class TestCallsTable : public QObject {
    Q_OBJECT
private slots:
    void absentTable();
    void oneRowPerWrite_data();
    void oneRowPerWrite();
    void keysKeepTheirBytes();
    void failedWriteReportsOnce();
    void windowShowsTheDay();
    void openedOncePerParent();
    void feederCommands();
    void demoCallsMatchServedRows();
    void stationWritesOneRowPerCallRecallAndUnvalidation();
    void reviewOpenedByItsButtonRecordsTheUnvalidation();
    void tableMadeWhileTheStationRunsIsFilled();
    void upgradeFromThePreviousRelease();
};

void TestCallsTable::absentTable() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    store::Connection connection;
    db.connect(connection);
    store::CallsTable table(connection);
    QStringList reports;
    table.setFailureHandler([&](const QString& text) { reports << text; });
    QVERIFY(!table.exists());
    // Without the table a write still succeeds and calls no failure handler. The second CallsTable
    // proves the write did not create the table.
    QVERIFY(table.write(callOf(store::CallKind::Call)));
    QVERIFY(reports.isEmpty());
    QVERIFY(!store::CallsTable(connection).exists());

    StatisticsWindow window(connection, morningDate);
    // The window tells how to add the table, naming the create-calls command with the database's
    // location. Its figures stay at zero, though the fixture has three visits on that day.
    QVERIFY(
        window.message().contains(QStringLiteral("appel-calllist create-calls ") + db.location()));
    QCOMPARE(window.figures().registered, 0);
}

void TestCallsTable::oneRowPerWrite_data() {
    QTest::addColumn<store::CallKind>("kind");
    QTest::addColumn<QString>("stored");
    // Each kind is stored in NATURE under its own French word.
    QTest::newRow("call") << store::CallKind::Call << QStringLiteral("APPEL");
    QTest::newRow("recall") << store::CallKind::Recall << QStringLiteral("RAPPEL");
    QTest::newRow("un-validation")
        << store::CallKind::Unvalidation << QStringLiteral("DEVALIDATION");
}

void TestCallsTable::oneRowPerWrite() {
    QFETCH(store::CallKind, kind);
    QFETCH(QString, stored);
    TestDatabase db({QStringLiteral("small_morning.sql")});
    db.execute(store::CallsTable::definition());
    store::Connection connection;
    db.connect(connection);
    store::CallsTable table(connection);
    QVERIFY(table.exists());

    // Five seconds of slack on each side allow for the server's clock differing from this one.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    QVERIFY(table.write(callOf(kind)));
    QCOMPARE(rowCount(connection), 1);
    // A second identical write adds a second row: writes are never merged.
    QVERIFY(table.write(callOf(kind)));
    QCOMPARE(rowCount(connection), 2);

    store::Query row(connection, {QStringLiteral("select NATURE from TIRVO_APPELS")});
    row.open();
    QCOMPARE(row.fieldText("NATURE"), stored);
    // Rows are read for today, not for the date inside the visit code, because the moment is when
    // the row was written.
    const store::DayRecords today = table.readDay(QDate::currentDate());
    QCOMPARE(today.calls.size(), size_t(2));
    const store::CallRecord& read = today.calls.front();
    QCOMPARE(read.kind, kind);
    QCOMPARE(read.station, QStringLiteral("Accueil 1"));
    QCOMPARE(read.visitCode.toString(), QStringLiteral("02/03/2026002"));
    QCOMPARE(read.ticket.toString(), QStringLiteral("2"));
    QCOMPARE(read.analysisType.toString(), QStringLiteral("HÉMATO"));
    // Server time.
    QVERIFY(read.moment >= before && read.moment <= QDateTime::currentDateTime().addSecs(5));
}

void TestCallsTable::keysKeepTheirBytes() {
    // An empty fixture list gives a database with only the calls table.
    TestDatabase db({});
    db.execute(store::CallsTable::definition());
    store::Connection connection;
    db.connect(connection);
    store::CallsTable table(connection);
    store::CallRecord call = callOf(store::CallKind::Call);
    // A key of a call list in character set NONE holding single-byte text.
    call.analysisType = {QByteArray("H\xC9MATO"), store::CharSetNone};
    // 26 characters repeated five times make 130. Only the first 60 come back, so longer station
    // names are cut to 60.
    call.station = QStringLiteral("Poste d'accueil très long ").repeated(5);
    QVERIFY(table.write(call));
    const store::DayRecords today = table.readDay(QDate::currentDate());
    QCOMPARE(today.calls.size(), size_t(1));
    // The raw bytes read back unchanged, and decoding them still gives HÉMATO.
    QCOMPARE(today.calls[0].analysisType.bytes, QByteArray("H\xC9MATO"));
    QCOMPARE(today.calls[0].analysisType.toString(), QStringLiteral("HÉMATO"));
    QCOMPARE(today.calls[0].station, call.station.left(60));
}

void TestCallsTable::failedWriteReportsOnce() {
    TestDatabase db({});
    db.execute(store::CallsTable::definition());
    store::Connection connection;
    db.connect(connection);
    store::CallsTable table(connection);
    QStringList reports;
    table.setFailureHandler([&](const QString& text) { reports << text; });
    QVERIFY(table.write(callOf(store::CallKind::Call)));

    // With the connection closed, both writes fail, but the handler is called only for the first
    // of the series.
    connection.close();
    QVERIFY(!table.write(callOf(store::CallKind::Call)));
    QVERIFY(!table.write(callOf(store::CallKind::Recall)));
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports[0].startsWith(QStringLiteral("L'appel n'a pas été inscrit")));

    db.connect(connection);
    // After reconnecting, a successful write ends the series. The table then holds two rows: the
    // first write and this one.
    QVERIFY(table.write(callOf(store::CallKind::Recall)));
    QCOMPARE(rowCount(connection), 2);
    // A new series of failures is reported again.
    connection.close();
    // The first failure of the new series is reported, bringing the reports to two.
    QVERIFY(!table.write(callOf(store::CallKind::Call)));
    QCOMPARE(reports.size(), 2);
}

void TestCallsTable::windowShowsTheDay() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    db.execute(store::CallsTable::definition());
    db.execute(TestDatabase::fixture(QStringLiteral("small_morning_calls.sql")));
    store::Connection connection;
    db.connect(connection);
    StatisticsWindow window(connection, morningDate);
    // The clock is fixed at noon so that waits of visits not yet called are measured at a known
    // time. reload() recomputes the figures, which the constructor computed with the real clock.
    window.setClock([] { return QDateTime(morningDate, QTime(12, 0)); });
    window.reload();
    QCOMPARE(window.message(), QString());
    // By hand: visits 1 (07:31 -> 07:50) and 2 (07:40 -> 07:55) waited 19 and 15 minutes.
    const stats::DayStatistics& day = window.figures();
    QCOMPARE(day.registered, 3);
    QCOMPARE(day.called, 2);
    QCOMPARE(day.waiting, 3);
    QCOMPARE(day.calls, 2);
    QCOMPARE(day.recalls, 2);
    QCOMPARE(day.unvalidations, 1);
    // The median of 19 and 15 minutes is 17 minutes, or 1020 seconds. The figure3 label shows that
    // value formatted.
    QCOMPARE(day.wait.median.value(), 1020.0);
    // Both calls fall in the 07:00 hour, so slot 7 holds 2.
    QCOMPARE(day.callsPerHour[7], 2);
    QCOMPARE(day.recalledTickets.size(), size_t(1));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("figure3"))->text(),
             QStringLiteral("17 min 00 s"));
    QCOMPARE(window.findChildren<QChartView*>().size(), qsizetype(2));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("appels.csv"));
    QVERIFY(window.exportCalls(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Two calls, two recalls and one un-validation make five data lines. Each line ends in CRLF,
    // so splitting on '\n' leaves a trailing '\r' and an empty final piece.
    QCOMPARE(lines.size(), 7); // heading, five calls of the day, end of the last line
    QVERIFY(lines[0].startsWith("\xEF\xBB\xBFHeure;Poste;"));
    QCOMPARE(lines[1], QByteArray("02/03/2026 07:50:00;Accueil 2;02/03/2026001;1;HÉMATO;Appel\r"));

    // The day before: one visit, one call.
    window.setDate(morningDate.addDays(-1));
    QCOMPARE(window.figures().registered, 1);
    QCOMPARE(window.figures().calls, 1);
}

void TestCallsTable::openedOncePerParent() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    db.execute(store::CallsTable::definition());
    store::Connection connection;
    db.connect(connection);
    QWidget main;
    // open() shows the window as a child of the given parent. Opening again for the same parent
    // returns the same window, moved to the new date.
    StatisticsWindow* first = StatisticsWindow::open(&main, connection, morningDate);
    QVERIFY(first->isVisible());
    QCOMPARE(first->figures().registered, 3);
    StatisticsWindow* again = StatisticsWindow::open(&main, connection, morningDate.addDays(-1));
    QCOMPARE(again, first);
    QCOMPARE(again->date(), morningDate.addDays(-1));
    QCOMPARE(again->figures().registered, 1);
    // Closed, it is gone, and the next opening makes a new one.
    QPointer<StatisticsWindow> closed = first;
    first->close();
    // Closing only schedules the deletion. Delivering the deferred-delete events completes it, so
    // the guarded pointer becomes null and the next open() builds a new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closed.isNull());
    QVERIFY(StatisticsWindow::open(&main, connection, morningDate)->isVisible());
}

void TestCallsTable::feederCommands() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("demo.fdb"));
    QCOMPARE(runCalllist({QStringLiteral("create"), path}), 0);
    store::Connection connection;
    connection.setDatabase(path);
    connection.open();
    QVERIFY(store::CallsTable(connection).exists());
    // The call list's own index on DAT_VIS serves the statistics: no second one.
    QVERIFY(!hasDateIndex(connection));
    connection.executeImmediate(QStringLiteral("drop index LISTE_TIRVO_DAT_VIS"));
    connection.close();

    QCOMPARE(runCalllist({QStringLiteral("drop-calls"), path}), 0);
    connection.open();
    QVERIFY(!store::CallsTable(connection).exists());
    connection.close();

    // A call list without an index on DAT_VIS gets ours, and loses it with the table.
    QCOMPARE(runCalllist({QStringLiteral("create-calls"), path}), 0);
    // Running create-calls a second time also exits with 0, so the command can be repeated on a
    // database that already has the table.
    QCOMPARE(runCalllist({QStringLiteral("create-calls"), path}), 0);
    connection.open();
    QVERIFY(store::CallsTable(connection).exists());
    QVERIFY(hasDateIndex(connection));
    connection.close();
    QCOMPARE(runCalllist({QStringLiteral("drop-calls"), path}), 0);
    connection.open();
    // drop-calls removes our index along with the table.
    QVERIFY(!hasDateIndex(connection));
}

void TestCallsTable::demoCallsMatchServedRows() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("demo.fdb"));
    // The demo day is passed in ISO form.
    QCOMPARE(runCalllist({QStringLiteral("demo"), path, QStringLiteral("--date"),
                          morningDate.toString(Qt::ISODate)}),
             0);
    store::Connection connection;
    connection.setDatabase(path);
    connection.open();
    store::CallsTable table(connection);
    const store::DayRecords day = table.readDay(morningDate);
    QVERIFY(day.calls.size() > 20);
    // Every served row has its call, made after the visit registered.
    int served = 0;
    for (const store::VisitRow& row : day.visits) {
        QVERIFY(row.registered.date() == morningDate);
        // Only rows marked "True" count as served.
        if (row.mark != QLatin1String("True"))
            continue;
        ++served;
        // A served visit is matched to a Call row by visit code and analysis type. Recalls and
        // un-validations do not count.
        const auto call = std::find_if(day.calls.begin(), day.calls.end(), [&](const auto& c) {
            return c.kind == store::CallKind::Call &&
                   c.visitCode.toString() == row.visitCode.toString() &&
                   c.analysisType.toString() == row.analysisType.toString();
        });
        QVERIFY(call != day.calls.end());
        QVERIFY(call->moment > row.registered);
    }
    QVERIFY(served > 20);
    // Figures are computed at 10:00 on the demo day. No call may lack a registration or come
    // before one.
    const stats::DayStatistics figures =
        stats::computeDay(morningDate, day, QDateTime(morningDate, QTime(10, 0)));
    QVERIFY(figures.wait.patients > 10);
    QCOMPARE(figures.missingRegistration + figures.registrationAfterCall, 0);
    QVERIFY(figures.unvalidations > 0);
    QVERIFY(figures.waiting > 20);
}

// The kinds of the calls table's rows, in the order they were written.
QStringList kindsWritten(const TestDatabase& db) {
    store::Connection connection;
    db.connect(connection);
    store::Query rows(connection,
                      {QStringLiteral("select NATURE from TIRVO_APPELS order by ID_APPEL")});
    rows.open();
    QStringList kinds;
    for (rows.first(); !rows.eof(); rows.next())
        kinds << rows.fieldText("NATURE").trimmed();
    return kinds;
}

void TestCallsTable::stationWritesOneRowPerCallRecallAndUnvalidation() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    db.execute(store::CallsTable::definition());
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    QCOMPARE(kindsWritten(db), QStringList{QStringLiteral("APPEL")});
    station.recall();
    QCOMPARE(kindsWritten(db), (QStringList{QStringLiteral("APPEL"), QStringLiteral("RAPPEL")}));
    // "Valider Patient" marks the same call again: no new row.
    station.validatePatient();
    QCOMPARE(kindsWritten(db), (QStringList{QStringLiteral("APPEL"), QStringLiteral("RAPPEL")}));

    {
        // The review exists only inside this block, and the table is read once the block has
        // ended.
        ShownReview review(station);
        QVERIFY(review.patients().tileCount() > 0);
        clickTile(review.patients(), review.patients().tile(0));
        QVERIFY(clickAnalysis(review.analyses(), QStringLiteral("HÉMATO")));
        QTest::mouseClick(review.unvalidateButton(), Qt::LeftButton);
    }
    QCOMPARE(kindsWritten(db), (QStringList{QStringLiteral("APPEL"), QStringLiteral("RAPPEL"),
                                            QStringLiteral("DEVALIDATION")}));
    QVERIFY(station.message().isEmpty());
}

// The review window as the receptionist opens it, by the list button of the main window, in its
// modal run: the un-validation reaches the journal and the calls table.
void TestCallsTable::reviewOpenedByItsButtonRecordsTheUnvalidation() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    db.execute(store::CallsTable::definition());
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    bool unvalidated = false;
    // Clicking the button below runs the review's modal loop and does not return until the review
    // closes. The zero-delay timer runs inside that loop, works the review, then presses its
    // return button. A failed QVERIFY in the lambda only leaves the lambda, so the flag carries
    // the result out.
    QTimer::singleShot(0, [&] {
        const ReviewParts review{qobject_cast<ReviewWindow*>(QApplication::activeModalWidget())};
        QVERIFY(review.window);
        QVERIFY(review.patients().tileCount() > 0);
        clickTile(review.patients(), review.patients().tile(0));
        unvalidated = clickAnalysis(review.analyses(), QStringLiteral("HÉMATO"));
        QTest::mouseClick(review.unvalidateButton(), Qt::LeftButton);
        QTest::mouseClick(review.returnButton(), Qt::LeftButton);
    });
    QTest::mouseClick(part<QToolButton>(*station.window, "reviewButton"), Qt::LeftButton);
    QVERIFY(unvalidated);
    QCOMPARE(kindsWritten(db),
             (QStringList{QStringLiteral("APPEL"), QStringLiteral("DEVALIDATION")}));
    QFile journal(QDir(db.folder()).filePath(QStringLiteral("journal/appels.log")));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(journal.readAll());
    QVERIFY2(
        lines.contains(QStringLiteral("| Accueil | dévalidation | ticket 1 | HÉMATO | remis en "
                                      "attente")),
        qPrintable(lines));
    // After the un-validation the visit's mark is empty again, which means it is back in waiting.
    QCOMPARE(station.mark(QStringLiteral("02/03/2026001"), QStringLiteral("HÉMATO")), QString());
}

// A lab runs create-calls while its stations run: their next calls are recorded, no restart.
void TestCallsTable::tableMadeWhileTheStationRunsIsFilled() {
    TestDatabase db({QStringLiteral("calling_morning.sql")});
    StationFixture station(db);
    station.openDisplay();
    station.clickPatient(0);
    QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
    // The table appears after the call was made. Only the recall that follows is recorded, so the
    // station looks for the table at each write rather than once at start.
    db.execute(store::CallsTable::definition());
    station.recall();
    QCOMPARE(kindsWritten(db), QStringList{QStringLiteral("RAPPEL")});
    QVERIFY(station.message().isEmpty());
}

STATION_TEST_MAIN(TestCallsTable)
#include "test_callstable.moc"

// A lab that has the previous release's calls table runs create-calls once: the rooms' columns
// and table are added, every call is kept, and running it again changes nothing.
void TestCallsTable::upgradeFromThePreviousRelease() {
    TestDatabase db({QStringLiteral("calls_table_previous_release.sql")});
    // Snapshot of every row's id, ticket and kind, read through a fresh connection, so the upgrade
    // can be checked for lost or altered calls.
    const auto calls = [&db] {
        store::Connection connection;
        db.connect(connection);
        store::Query rows(connection, {QStringLiteral("select ID_APPEL, NUM_PAS, NATURE from "
                                                      "TIRVO_APPELS order by ID_APPEL")});
        QStringList found;
        for (rows.open(); !rows.eof(); rows.next())
            found << QStringLiteral("%1 %2 %3")
                         .arg(rows.fieldInteger("ID_APPEL"))
                         .arg(rows.fieldText("NUM_PAS").trimmed(),
                              rows.fieldText("NATURE").trimmed());
        return found;
    };
    const QStringList before = calls();
    QCOMPARE(before.size(), 3);
    {
        store::Connection connection;
        db.connect(connection);
        store::CallsTable table(connection);
        QVERIFY(table.exists());
        QVERIFY(!table.hasRoomColumns());
    }
    // The second run checks that a repeated upgrade leaves the rows and the new columns as the
    // first run left them.
    for (int run = 0; run < 2; ++run) {
        QCOMPARE(runCalllist({QStringLiteral("create-calls"), db.location()}), 0);
        QCOMPARE(calls(), before);
        store::Connection connection;
        db.connect(connection);
        store::CallsTable table(connection);
        QVERIFY(table.exists());
        QVERIFY(table.hasRoomColumns());
        // roomPresence with an empty name still reports the rooms' table as present after the
        // upgrade.
        QVERIFY(table.roomPresence(QString()).tableThere);
        // A new call is written with the new columns and read back by id.
        store::CallRecord call = callOf(store::CallKind::Call);
        call.voice = store::CallVoice::Room;
        QVERIFY(table.write(call));
        QCOMPARE(table.roomAnswer(table.lastWritten(call)).state, store::RoomState::Unanswered);
        // Removing the test row, every id above 3, brings the table back to the three old calls
        // before the next run's comparison.
        connection.executeImmediate(QStringLiteral("delete from TIRVO_APPELS where ID_APPEL > 3"));
    }
}
