/*
 * Helpers for benchmarks that drive a real station window: writing a station file, writing
 * synthetic waiting visits through CallListWriter, starting the window, and calling an analysis by
 * clicking its tiles.
 */
#include "BenchStation.h"

#include "CallListWriter.h"
#include "platform/widgets/TileControl.h"
#include "store/Connection.h"
#include "ui/MainWindow.h"
#include "ui/PublicDisplay.h"

#include <QDir>
#include <QFile>
#include <QTest>

void writeStationFile(const QString& folder, const QString& database, const QString& name,
                      const QString& title) {
    // Writes Ch.txt as the name, the title, an empty line and the database, each ending in CRLF.
    QFile file(QDir(folder).filePath(QStringLiteral("Ch.txt")));
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral("%1\r\n%2\r\n\r\n%3\r\n").arg(name, title, database).toUtf8());
}

CallListRow waitingRow(const QString& visitCode, int ticket, const QString& type, QDate day) {
    CallListRow row;
    row.COD_RECH = visitCode;
    row.NUM_PAS = QString::number(ticket);
    row.NOM_PAS = QStringLiteral("Lefèvre");
    row.PRE_PAS = QStringLiteral("Hélène");
    row.DAT_VIS = QDateTime(day, QTime(0, 0));
    row.SEXE_PAS = QStringLiteral("F");
    row.COLOR = 0x80FF80;
    row.TYPE_PARA = type;
    row.COLOR_SEXE = 0xC1B6FF;
    return row;
}

// The day as dd/MM/yyyy followed by the number padded to three digits, so visit 7 ends in "007".
QString visitCodeOf(int number, QDate day) {
    return day.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

QList<CallListRow> waitingVisit(int number, QDate day) {
    static const QStringList types = {QStringLiteral("HÉMATO"), QStringLiteral("BIOCHIMIE"),
                                      QStringLiteral("SÉROLOGIE"), QStringLiteral("HORMONES"),
                                      QStringLiteral("URINES")};
    const QString visitCode = visitCodeOf(number, day);
    QList<CallListRow> rows;
    // Takes the first analysesPerWaitingVisit types, which is all five in the list.
    for (int a = 0; a < analysesPerWaitingVisit; ++a)
        rows.append(waitingRow(visitCode, number, types.at(a), day));
    return rows;
}

void createWaitingDay(store::Connection& connection, int visits, QDate day) {
    connection.create();
    CallListWriter writer(connection);
    writer.createTable();
    // Visits are numbered from 1, and each number is also the visit's ticket.
    for (int v = 1; v <= visits; ++v)
        for (const CallListRow& row : waitingVisit(v, day))
            writer.insert(row);
}

void startStation(MainWindow& window, PublicDisplay& display) {
    window.attachDisplay(&display);
    window.show();
    // Lets the shown window process events for 50 ms before the station starts.
    QTest::qWait(50);
    window.startStation();
}

bool callAnalysisOf(MainWindow& window, int patient) {
    auto* patientTiles = window.findChild<TileControl*>(QStringLiteral("patientTiles"));
    auto* analysisTiles = window.findChild<TileControl*>(QStringLiteral("analysisTiles"));
    // An out-of-range position returns false before any click.
    if (patient < 0 || patient >= patientTiles->tileCount())
        return false;
    patientTiles->click(patientTiles->tile(patient));
    // Clicks the first analysis tile whose group is visible, at the centre of its rectangle, with
    // a real mouse event.
    for (int t = 0; t < analysisTiles->tileCount(); ++t) {
        Tile* analysis = analysisTiles->tile(t);
        if (analysis->group()->isVisible()) {
            const QPoint at = analysisTiles->tileRect(analysis).center();
            QTest::mouseClick(analysisTiles, Qt::LeftButton, {}, at);
            return true;
        }
    }
    return false;
}
