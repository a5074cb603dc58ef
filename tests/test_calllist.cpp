#include "StationTestMain.h"
#include "VisitCode.h"

#include <QProcess>
#include <QSet>
#include <QTest>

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
};

void TestCallList::visitCodesOfADayNeverRepeat() {
    const QDate day(2026, 12, 11);
    QSet<QString> codes;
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
    QTest::addColumn<QString>("expected"); // empty: no code
    QTest::newRow("first") << 1 << "02/03/2026001";
    QTest::newRow("as the registration program") << 342 << "02/03/2026342";
    QTest::newRow("last with digits") << 999 << "02/03/2026999";
    QTest::newRow("after 999") << 1000 << "02/03/2026A00";
    QTest::newRow("1001") << 1001 << "02/03/2026A01";
    QTest::newRow("1036") << 1036 << "02/03/2026A10";
    QTest::newRow("last") << maxVisitsPerDay << "02/03/2026ZZZ";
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
    QTest::addColumn<int>("expectedMs"); // -1: refused
    QTest::newRow("whole") << "30" << 30000;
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
    QTest::newRow("more than a day") << "1e9" << -1;
}

void TestCallList::feedInterval() {
    QFETCH(QString, seconds);
    QFETCH(int, expectedMs);
    QCOMPARE(feedIntervalMs(seconds).value_or(-1), expectedMs);
}

void TestCallList::badOptionIsAnError_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("every abc") << QStringList{"feed", "/nonexistent/x.fdb", "--every", "abc"};
    QTest::newRow("every 0") << QStringList{"feed", "/nonexistent/x.fdb", "--every", "0"};
    QTest::newRow("visits x") << QStringList{"add", "/nonexistent/x.fdb", "--visits", "x"};
    QTest::newRow("visits -3") << QStringList{"add", "/nonexistent/x.fdb", "--visits", "-3"};
}

// Refused before the database is opened: exit code 2 and the option named.
void TestCallList::badOptionIsAnError() {
    QFETCH(QStringList, arguments);
    QProcess feeder;
    feeder.start(QStringLiteral(CALLLIST_EXE), arguments);
    QVERIFY(feeder.waitForFinished(10000));
    QCOMPARE(feeder.exitCode(), 2);
    QVERIFY(feeder.readAllStandardError().contains("valeur invalide"));
}

STATION_TEST_MAIN(TestCallList)
#include "test_calllist.moc"
