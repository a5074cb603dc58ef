#pragma once

#include "stats/DayStatistics.h"
#include "store/CallsTable.h"

#include <QDate>
#include <QDialog>
#include <functional>

class QChartView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class DateEdit;

namespace store {
class Connection;
}

// "Statistiques": the figures of a chosen day from the call list and the calls table (patients,
// waits, calls per hour and per station, recalled tickets), with their CSV export. Reads on the
// main window's connection each time the date changes or "Actualiser" is pressed; without the
// calls table it says how to create it.
class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    StatisticsWindow(store::Connection& connection, QDate date, QWidget* parent = nullptr);
    ~StatisticsWindow() override;

    // Shows the window of the day over parent, not modally; one window per parent, brought to
    // the front and set to the date when it is open already.
    static StatisticsWindow* open(QWidget* parent, store::Connection& connection, QDate date);

    // The moment the figures are made (tests fix it).
    void setClock(std::function<QDateTime()> clock);
    void setDate(QDate date);
    QDate date() const;
    void reload();
    // Shows the figures of the day's records, as read by reload().
    void showRecords(store::DayRecords records);

    // What the window shows: the figures, or why there are none (empty when there are figures).
    const stats::DayStatistics& figures() const { return day; }
    const store::DayRecords& records() const { return rows; }
    QString message() const;

    // Writes the day's calls or its figures as CSV; false with a message box when it cannot.
    bool exportCalls(const QString& path);
    bool exportFigures(const QString& path);

private:
    void createComponents();
    QWidget* createFiguresPage();
    void showMessage(const QString& text);
    void showFigures();
    void fillTables();
    void chooseAndExport(bool calls);
    bool writeCsv(const QString& path, const QByteArray& bytes);

    store::Connection& connection;
    store::CallsTable callsTable;
    std::function<QDateTime()> now;
    stats::DayStatistics day;
    store::DayRecords rows;

    DateEdit* dateEdit = nullptr;
    QPushButton* refreshButton = nullptr;
    QPushButton* exportCallsButton = nullptr;
    QPushButton* exportFiguresButton = nullptr;
    QStackedWidget* pages = nullptr;
    QLabel* messageLabel = nullptr;
    std::vector<QLabel*> figureLabels;
    QChartView* hourChart = nullptr;
    QChartView* waitingChart = nullptr;
    QTableWidget* typeTable = nullptr;
    QTableWidget* stationTable = nullptr;
    QTableWidget* recallTable = nullptr;
};
