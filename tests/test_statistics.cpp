// The day's figures from rows worked out by hand, and the CSV files read back.

#include "StationTestMain.h"
#include "stats/DayStatistics.h"
#include "stats/StatisticsCsv.h"
#include "store/Connection.h"
#include "ui/StatisticsWindow.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

namespace {

// Every helper and test builds on this day; the visit codes below start with it in dd/MM/yyyy
// form.
const QDate day(2026, 3, 2);

QDateTime at(int hour, int minute) {
    return QDateTime(day, QTime(hour, minute));
}

store::DbText text(const QString& value) {
    return store::DbText::fromString(value);
}

// The visit code is the day followed by the ticket padded to three digits (ticket 7 gives "…007";
// 999 stays "999"), while the ticket text is not padded. An empty mark means not served.
store::VisitRow row(int ticket, const QString& type, const QDateTime& registered,
                    const QString& mark = QString()) {
    return {text(QStringLiteral("02/03/2026%1").arg(ticket, 3, 10, QLatin1Char('0'))),
            text(QString::number(ticket)), text(type), registered, mark};
}

// Uses the same visit code scheme as row, so calls and visits can be matched on it. Every call
// gets the Desk voice and an empty last field.
store::CallRecord call(const QDateTime& moment, const QString& station, int ticket,
                       const QString& type, store::CallKind kind = store::CallKind::Call) {
    return {moment,
            station,
            text(QStringLiteral("02/03/2026%1").arg(ticket, 3, 10, QLatin1Char('0'))),
            text(QString::number(ticket)),
            text(type),
            kind,
            store::CallVoice::Desk,
            QString()};
}

// Seven visits of a morning, two desks. By hand:
//   visit  registered  first call (desk)        wait
//   1      08:00       NFS 08:10 (A1), TSH 08:12   10 min (NFS 10, TSH 12); TSH un-validated
//   2      08:05       NFS 08:25 (A2), 2 recalls   20 min
//   3      08:30       CRP 09:00 (A1); NFS waits   30 min
//   4      none        NFS 09:05 (A2)              apart: no registration time
//   5      09:20       TSH 09:10 (A1)              apart: registered after the call
//   6      09:30       not called                  still waiting
//   7      08:40 (time alone, on 30/12/1899)  NFS 09:20 (A2)   40 min
// and a call at 10:05 (A1) of a visit of the day before, which has no wait of this day.
store::DayRecords morning() {
    using store::CallKind;
    // "True" is the mark a served row carries, the same value the stations' mark reads back.
    const QString served = QStringLiteral("True");
    const QString a1 = QStringLiteral("Accueil 1");
    const QString a2 = QStringLiteral("Accueil 2");
    store::DayRecords records;
    // Nine rows make seven visits, since visits 1 and 3 each have two analyses. registered counts
    // visits, not rows.
    records.visits = {
        row(1, QStringLiteral("NFS"), at(8, 0), served),
        row(1, QStringLiteral("TSH"), at(8, 0)),
        row(2, QStringLiteral("NFS"), at(8, 5), served),
        row(3, QStringLiteral("CRP"), at(8, 30), served),
        row(3, QStringLiteral("NFS"), at(8, 30)),
        row(4, QStringLiteral("NFS"), QDateTime(), served),
        row(5, QStringLiteral("TSH"), at(9, 20), served),
        row(6, QStringLiteral("NFS"), at(9, 30)),
        row(7, QStringLiteral("NFS"), QDateTime(QDate(1899, 12, 30), QTime(8, 40)), served),
    };
    // Eleven records: eight are plain calls, the 999 one among them, with two recalls and one
    // un-validation.
    records.calls = {
        call(at(8, 10), a1, 1, QStringLiteral("NFS")),
        call(at(8, 12), a1, 1, QStringLiteral("TSH")),
        call(at(8, 25), a2, 2, QStringLiteral("NFS")),
        call(at(8, 26), a2, 2, QStringLiteral("NFS"), CallKind::Recall),
        call(at(8, 27), a2, 2, QStringLiteral("NFS"), CallKind::Recall),
        call(at(9, 0), a1, 3, QStringLiteral("CRP")),
        call(at(9, 5), a2, 4, QStringLiteral("NFS")),
        call(at(9, 10), a1, 5, QStringLiteral("TSH")),
        call(at(9, 20), a2, 7, QStringLiteral("NFS")),
        call(at(9, 25), a1, 1, QStringLiteral("TSH"), CallKind::Unvalidation),
        call(at(10, 5), a1, 999, QStringLiteral("NFS")),
    };
    return records;
}

// A CSV file as a spreadsheet reads it: byte-order mark, ';', quotes, CR LF.
QList<QStringList> readCsv(const QByteArray& bytes) {
    QList<QStringList> lines;
    // mid(3) drops the byte-order mark without checking it; callsCsvReadBack checks the mark
    // separately.
    QString content = QString::fromUtf8(bytes.mid(3));
    QStringList fields;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character, and ';' and line
            // breaks are plain text.
            if (c == u'"' && i + 1 < content.size() && content.at(i + 1) == u'"')
                current += content.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                current += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            fields << current;
            current.clear();
        } else if (c == u'\r' && i + 1 < content.size() && content.at(i + 1) == u'\n') {
            fields << current;
            lines << fields;
            fields.clear();
            current.clear();
            ++i;
        } else {
            current += c;
        }
    }
    return lines;
}

// Returns the first line whose first field equals first, or an empty list if there is none.
// value(0) gives an empty string for an empty line instead of failing.
QStringList lineStartingWith(const QList<QStringList>& lines, const QString& first) {
    for (const QStringList& line : lines)
        if (line.value(0) == first)
            return line;
    return {};
}

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT
private slots:
    void percentileOfValues_data();
    void percentileOfValues();
    void dayFigures();
    void waitsPerAnalysisType();
    void waitingOverTheDay_data();
    void waitingOverTheDay();
    void emptyDay();
    void callsCsvReadBack();
    void figuresCsvReadBack();
    void tablesShowNamesWhole_data();
    void tablesShowNamesWhole();
};

// The expected values follow linear interpolation at rank fraction × (n − 1) over the sorted
// values. With four values, 0.9 × 3 = 2.7 lies between 30 and 40, giving 30 + 0.7 × 10 = 37. With
// eleven values, the rank is exactly 9, so the outlier 100 has no effect and the result is 9.
void TestStatistics::percentileOfValues_data() {
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("expected");
    QTest::newRow("one value") << QList<double>{42} << 0.9 << 42.0;
    // The values are given unsorted, so the right median of 20 shows that percentile sorts them.
    QTest::newRow("median of an odd count") << QList<double>{30, 10, 20} << 0.5 << 20.0;
    // The rank 1.5 falls between 20 and 30, giving 25.
    QTest::newRow("median of an even count") << QList<double>{10, 40, 20, 30} << 0.5 << 25.0;
    QTest::newRow("90th of four: rank 2.7") << QList<double>{10, 20, 30, 40} << 0.9 << 37.0;
    QTest::newRow("90th of eleven: rank 10")
        << QList<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100} << 0.9 << 9.0;
    QTest::newRow("equal values") << QList<double>{5, 5, 5} << 0.9 << 5.0;
}

void TestStatistics::percentileOfValues() {
    QFETCH(QList<double>, values);
    QFETCH(double, fraction);
    QFETCH(double, expected);
    const std::optional<double> result =
        stats::percentile(std::vector<double>(values.begin(), values.end()), fraction);
    QVERIFY(result.has_value());
    QCOMPARE(*result, expected);
}

// Now is the next day, so this is a past day and visit 6 is counted as waiting until the end of
// it.
void TestStatistics::dayFigures() {
    const stats::DayStatistics figures =
        stats::computeDay(day, morning(), QDateTime(day.addDays(1), QTime(12, 0)));
    QCOMPARE(figures.registered, 7);
    // Visits 1, 2, 3, 4, 5 and 7 have a call. The 999 call belongs to no visit of the day.
    QCOMPARE(figures.called, 6);
    QCOMPARE(figures.waiting, 3); // 1 (un-validated TSH), 3 (NFS), 6
    // calls counts the eight plain calls, the 999 one among them.
    QCOMPARE(figures.calls, 8);
    QCOMPARE(figures.recalls, 2);
    QCOMPARE(figures.unvalidations, 1);
    // Waits 10, 20, 30 and 40 minutes; visits 4 and 5 apart.
    QCOMPARE(figures.wait.patients, 4);
    // The waits of 600, 1200, 1800 and 2400 s give rank 1.5, and 1200 + 0.5 × 600 = 1500 s. For
    // visit 1 the wait runs to its first call, NFS at 08:10.
    QCOMPARE(figures.wait.median.value(), 1500.0);
    // The rank is 0.9 × 3 = 2.7, and 1800 + 0.7 × 600 = 2220 s.
    QCOMPARE(figures.wait.ninetieth.value(), 2220.0);
    QCOMPARE(figures.missingRegistration, 1);
    QCOMPARE(figures.registrationAfterCall, 1);

    // Only plain calls are counted by hour. In hour 8 they are at 08:10, 08:12 and 08:25, since
    // the recalls at 08:26 and 08:27 are left out. In hour 9 they are at 09:00, 09:05, 09:10 and
    // 09:20, without the 09:25 un-validation. In hour 10 there is the 09:99… rather the 999 call
    // at 10:05.
    std::array<int, 24> hours{};
    hours[8] = 3;
    hours[9] = 4;
    hours[10] = 1;
    QCOMPARE(figures.callsPerHour, hours);

    QCOMPARE(figures.perStation.size(), size_t(2));
    QCOMPARE(figures.perStation[0].station, QStringLiteral("Accueil 1"));
    // Accueil 1 made the calls at 08:10, 08:12, 09:00, 09:10 and 10:05, and Accueil 2 made those
    // at 08:25, 09:05 and 09:20, plus the two recalls.
    QCOMPARE(figures.perStation[0].calls, 5);
    QCOMPARE(figures.perStation[0].recalls, 0);
    QCOMPARE(figures.perStation[0].unvalidations, 1);
    QCOMPARE(figures.perStation[1].calls, 3);
    QCOMPARE(figures.perStation[1].recalls, 2);

    QCOMPARE(figures.recalledTickets.size(), size_t(1));
    QCOMPARE(figures.recalledTickets[0].ticket, QStringLiteral("2"));
    QCOMPARE(figures.recalledTickets[0].recalls, 2);
}

// Waits are counted per analysis type, from each type's own call. TSH for visit 1 runs from 08:00
// to 08:12, which is 720 s. NFS has 600, 1200 and 2400 s: its median is 1200, and at rank 1.8 its
// 90th value is 1200 + 0.8 × 1200 = 2160. The rows are expected in alphabetical order of type.
void TestStatistics::waitsPerAnalysisType() {
    const stats::DayStatistics figures = stats::computeDay(day, morning(), at(12, 0));
    // CRP: 30 min. NFS: 10, 20, 40 min, visit 4 apart. TSH: 12 min, visit 5 apart.
    struct Expected {
        QString type;
        int patients;
        double median;
        double ninetieth;
        int apart;
    };
    const std::vector<Expected> expected = {
        {QStringLiteral("CRP"), 1, 1800, 1800, 0},
        {QStringLiteral("NFS"), 3, 1200, 2160, 1},
        {QStringLiteral("TSH"), 1, 720, 720, 1},
    };
    QCOMPARE(figures.perType.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(figures.perType[i].analysisType, expected[i].type);
        QCOMPARE(figures.perType[i].wait.patients, expected[i].patients);
        QCOMPARE(figures.perType[i].wait.median.value(), expected[i].median);
        QCOMPARE(figures.perType[i].wait.ninetieth.value(), expected[i].ninetieth);
        QCOMPARE(figures.perType[i].apart, expected[i].apart);
    }
}

// At a point t, a visit counts when it was registered at or before t and first called after t:
// visit 3 counts at 08:30 but not at 09:00, its call time. Points come every 15 minutes from
// 08:00. On a past day they stop at the last registration; on the day itself they run on to now.
void TestStatistics::waitingOverTheDay_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QList<int>>("counts");
    // From 08:00 to the last registration (09:30): 1 (v1), 1 (v2), 1 (v3), 2 (v3, v7), 1 (v7),
    // 1 (v7), 1 (v6). Visits 4 and 5 have no wait and stay out.
    QTest::newRow("a past day") << QDateTime(day.addDays(1), QTime(8, 0))
                                << QList<int>{1, 1, 1, 2, 1, 1, 1};
    // On the day itself, visit 6 still waits at 10:00.
    QTest::newRow("the day itself at 10:00") << at(10, 0) << QList<int>{1, 1, 1, 2, 1, 1, 1, 1, 1};
}

void TestStatistics::waitingOverTheDay() {
    QFETCH(QDateTime, now);
    QFETCH(QList<int>, counts);
    const stats::DayStatistics figures = stats::computeDay(day, morning(), now);
    QList<int> got;
    for (const stats::WaitingPoint& point : figures.waitingOverDay)
        got << point.waiting;
    QCOMPARE(got, counts);
    QCOMPARE(figures.waitingOverDay.front().time, QTime(8, 0));
    // Index 3 is 08:00 plus three 15-minute steps.
    QCOMPARE(figures.waitingOverDay[3].time, QTime(8, 45));
}

void TestStatistics::emptyDay() {
    // {} gives empty records: the figures are zero, the median has no value, and the lists are
    // empty, with nothing to fail on.
    const stats::DayStatistics figures = stats::computeDay(day, {}, at(12, 0));
    QCOMPARE(figures.registered, 0);
    QVERIFY(!figures.wait.median.has_value());
    QVERIFY(figures.waitingOverDay.empty());
    QVERIFY(figures.perType.empty());
}

void TestStatistics::callsCsvReadBack() {
    store::DayRecords records = morning();
    // A quote and a ';' in the station name force quoting, and the name must come back whole.
    records.calls[0].station = QStringLiteral("Accueil \"Nord\"; porte 2");
    records.calls[1].station = QStringLiteral("=1+1");
    // The type is given as single-byte bytes of character set NONE, and it must come out of the
    // file decoded.
    records.calls[2].analysisType = store::DbText{QByteArray("H\xC9MATO"), store::CharSetNone};
    const QByteArray bytes = stats::callsCsv(records.calls);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> lines = readCsv(bytes);
    // The header plus one line per call record gives 12 lines.
    QCOMPARE(lines.size(), qsizetype(records.calls.size() + 1));
    QCOMPARE(lines[0], (QStringList{QStringLiteral("Heure"), QStringLiteral("Poste"),
                                    QStringLiteral("Code visite"), QStringLiteral("Ticket"),
                                    QStringLiteral("Analyse"), QStringLiteral("Nature")}));
    // The time is written as day/month/year with seconds, and a plain call is written as "Appel".
    QCOMPARE(lines[1], (QStringList{QStringLiteral("02/03/2026 08:10:00"),
                                    QStringLiteral("Accueil \"Nord\"; porte 2"),
                                    QStringLiteral("02/03/2026001"), QStringLiteral("1"),
                                    QStringLiteral("NFS"), QStringLiteral("Appel")}));
    // Kept as text rather than run as a formula.
    QCOMPARE(lines[2][1], QStringLiteral("'=1+1"));
    QCOMPARE(lines[3][4], QStringLiteral("HÉMATO"));
    QCOMPARE(lines[4][5], QStringLiteral("Rappel"));
    QCOMPARE(lines[10][5], QStringLiteral("Dévalidation"));
}

// Minutes are written with one decimal and a comma: 1500 s gives "25,0", 2220 s gives "37,0", 1200
// s gives "20,0" and 2160 s gives "36,0".
void TestStatistics::figuresCsvReadBack() {
    const stats::DayStatistics figures = stats::computeDay(day, morning(), at(12, 0));
    const QList<QStringList> lines = readCsv(stats::figuresCsv(figures));
    QCOMPARE(lineStartingWith(lines, QStringLiteral("Statistiques du")),
             (QStringList{QStringLiteral("Statistiques du"), QStringLiteral("02/03/2026")}));
    QCOMPARE(lineStartingWith(lines, QStringLiteral("Patients inscrits")).value(1),
             QStringLiteral("7"));
    QCOMPARE(lineStartingWith(lines, QStringLiteral("Attente médiane (min)")).value(1),
             QStringLiteral("25,0"));
    QCOMPARE(lineStartingWith(lines, QStringLiteral("Attente 90e centile (min)")).value(1),
             QStringLiteral("37,0"));
    QCOMPARE(lineStartingWith(lines, QStringLiteral("Sans heure d'inscription")).value(1),
             QStringLiteral("1"));
    QCOMPARE(lineStartingWith(lines, QStringLiteral("NFS")),
             (QStringList{QStringLiteral("NFS"), QStringLiteral("3"), QStringLiteral("20,0"),
                          QStringLiteral("36,0"), QStringLiteral("1")}));
    // The first line starting with "09:00" carries 4, the count of plain calls in hour 9.
    QCOMPARE(lineStartingWith(lines, QStringLiteral("09:00")),
             (QStringList{QStringLiteral("09:00"), QStringLiteral("4")}));
    QCOMPARE(lineStartingWith(lines, QStringLiteral("Accueil 2")),
             (QStringList{QStringLiteral("Accueil 2"), QStringLiteral("3"), QStringLiteral("2"),
                          QStringLiteral("0")}));
    // The recalled ticket line holds the ticket, its visit code and its count of recalls.
    QCOMPARE(
        lineStartingWith(lines, QStringLiteral("2")),
        (QStringList{QStringLiteral("2"), QStringLiteral("02/03/2026002"), QStringLiteral("2")}));
}

// The names in the window's tables are shown whole when the window has room for them; beyond
// that, a name is cut rather than a figure, and its cell's tooltip holds it whole.
void TestStatistics::tablesShowNamesWhole_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("station");
    QTest::addColumn<bool>("room");

    QTest::newRow("long names, room in the window") << "CHOLESTEROL TOTAL ET TRIGLYCÉRIDES"
                                                    << "Accueil principal" << true;
    QTest::newRow("names wider than the window")
        << "CHOLESTEROL TOTAL, HDL, LDL ET TRIGLYCÉRIDES À JEUN DEPUIS 12 HEURES"
        << "Accueil principal du rez-de-chaussée, côté parking" << false;
}

void TestStatistics::tablesShowNamesWhole() {
    QFETCH(QString, type);
    QFETCH(QString, station);
    QFETCH(bool, room);

    // Replacing TSH and Accueil 1 in both visits and calls puts the long names into the type,
    // station and recall tables.
    store::DayRecords records = morning();
    for (store::VisitRow& visit : records.visits)
        if (visit.analysisType.toString() == QStringLiteral("TSH"))
            visit.analysisType = text(type);
    for (store::CallRecord& record : records.calls) {
        if (record.analysisType.toString() == QStringLiteral("TSH"))
            record.analysisType = text(type);
        if (record.station == QStringLiteral("Accueil 1"))
            record.station = station;
    }
    // The window takes its records from showRecords; its connection is a default-constructed one.
    store::Connection closed;
    StatisticsWindow window(closed, day);
    // The window lives on the stack, so deleting it on close would destroy it twice.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // A fixed clock keeps the figures independent of when the test runs.
    window.setClock([] { return at(12, 0); });
    window.showRecords(records);
    window.show();
    // Waiting for the window to be exposed lets the layout settle the column widths before they
    // are read.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList names;
    bool nameCut = false;
    for (const char* name : {"typeTable", "stationTable", "recallTable"}) {
        const auto* table = window.findChild<QTableWidget*>(QLatin1String(name));
        const QAbstractItemView* view = table; // where the width its cells need is public
        QVERIFY(table->rowCount() > 0);
        // The columns together fit in the viewport, so no horizontal scrolling is needed.
        QVERIFY2(table->horizontalHeader()->length() <= table->viewport()->width(), name);
        // The name column alone may be narrower than it needs; this is recorded and compared with
        // room at the end.
        nameCut |= table->columnWidth(0) < view->sizeHintForColumn(0);
        // Every figure column is at least as wide as its content needs.
        for (int column = 1; column < table->columnCount(); ++column)
            QVERIFY2(
                table->columnWidth(column) >= view->sizeHintForColumn(column),
                qPrintable(QStringLiteral("%1, column %2").arg(QLatin1String(name)).arg(column)));
        for (int row = 0; row < table->rowCount(); ++row) {
            names << table->item(row, 0)->text();
            // Every name cell, cut or not, has its full text as its tooltip.
            QCOMPARE(table->item(row, 0)->toolTip(), table->item(row, 0)->text());
        }
    }
    QCOMPARE(nameCut, !room);
    // The items hold the full names even when the column shows them cut.
    QVERIFY(names.contains(type));
    QVERIFY(names.contains(station));
}

STATION_TEST_MAIN(TestStatistics)
#include "test_statistics.moc"
