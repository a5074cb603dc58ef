/*
 * A dialog that shows one day's statistics read from the calls table. reload checks the date, the
 * connection and the table, then reads the day's records. On any failure it shows a text on page 0
 * and disables both export buttons. On success, showRecords keeps the records in rows, computes
 * day from them with the clock in now, and showFigures fills the figures, charts and tables on
 * page 1 and enables the exports. The exports write rows and day as they were at the last reload,
 * and open reuses a window already shown under the same parent.
 */
#include "ui/StatisticsWindow.h"

#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Fonts.h"
#include "stats/StatisticsCsv.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "ui/StatisticsCharts.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The object name by which open finds a window that is already a child of the parent.
const char* const windowName = "StatisticsWindow";

// One figure label is made for each caption, and showFigures fills them in this same order.
const QStringList figureCaptions = {
    QStringLiteral("Patients inscrits"),      QStringLiteral("Patients appelés"),
    QStringLiteral("Patients en attente"),    QStringLiteral("Attente médiane"),
    QStringLiteral("Attente au 90e centile"), QStringLiteral("Hors calcul des attentes"),
};

// A wait as the manager reads it: "12 min 30 s", "1 h 05 min", or a dash when there is none.
QString waitText(std::optional<double> seconds) {
    if (!seconds)
        return QStringLiteral("—");
    // The wait is rounded to the nearest second. For example, 749.6 s becomes 750, shown as "12
    // min 30 s", while 3900 s shows as "1 h 05 min" and its seconds are dropped.
    const int total = int(*seconds + 0.5);
    if (total >= 3600)
        return QStringLiteral("%1 h %2 min")
            .arg(total / 3600)
            .arg(total % 3600 / 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 min %2 s").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

// A table whose preferred width is that of its whole contents, so that the window's layout gives
// it room for them when it has room; its first column takes what is left and is the one cut.
class FittedTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

    QSize sizeHint() const override {
        // Room for a vertical scroll bar is kept: a long day's list shows one.
        int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
        for (int column = 0; column < columnCount(); ++column)
            width +=
                std::max(sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column));
        return {width, QTableWidget::sizeHint().height()};
    }
};

QTableWidget* table(const QString& name, const QStringList& headings) {
    // The table starts with no rows; fillTables sets the row count.
    auto* widget = new FittedTable(0, int(headings.size()));
    widget->setObjectName(name);
    widget->setHorizontalHeaderLabels(headings);
    widget->verticalHeader()->hide();
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->setSelectionMode(QAbstractItemView::NoSelection);
    widget->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column but the first fits its contents; the first stretches.
    widget->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return widget;
}

// The first cell names the row (an analysis, a station, a ticket) and may be cut in a narrow
// window: its tooltip holds it whole.
void setRow(QTableWidget* widget, int row, const QStringList& cells) {
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells.at(column));
        // The columns after the first hold counts and waits, so they are right-aligned.
        if (column > 0)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else
            item->setToolTip(cells.at(column));
        widget->setItem(row, column, item);
    }
}

QGroupBox* framed(const QString& title, QWidget* content) {
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(content);
    return box;
}

} // namespace

StatisticsWindow::StatisticsWindow(store::Connection& database, QDate date, QWidget* parent)
    : QDialog(parent), connection(database), callsTable(database),
      now([] { return QDateTime::currentDateTime(); }) {
    setObjectName(QLatin1String(windowName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Statistiques"));
    createComponents();
    // The date is set before valueChanged is connected, so it does not reload here; an invalid
    // date becomes today. The single reload happens at the end of the constructor.
    dateEdit->setDate(date.isValid() ? date : QDate::currentDate());
    connect(dateEdit, &DateEdit::valueChanged, this, &StatisticsWindow::reload);
    connect(refreshButton, &QPushButton::clicked, this, &StatisticsWindow::reload);
    connect(exportCallsButton, &QPushButton::clicked, this, [this] { chooseAndExport(true); });
    connect(exportFiguresButton, &QPushButton::clicked, this, [this] { chooseAndExport(false); });
    resize(1180, 820);
    reload();
}

StatisticsWindow::~StatisticsWindow() = default;

StatisticsWindow* StatisticsWindow::open(QWidget* parent, store::Connection& connection,
                                         QDate date) {
    // Without a parent, a new window is always made. A window found under the parent gets setDate,
    // which reads the day again.
    auto* window = parent ? parent->findChild<StatisticsWindow*>(QLatin1String(windowName),
                                                                 Qt::FindDirectChildrenOnly)
                          : nullptr;
    if (window)
        window->setDate(date);
    else
        window = new StatisticsWindow(connection, date, parent);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void StatisticsWindow::setClock(std::function<QDateTime()> clock) {
    now = std::move(clock);
}

void StatisticsWindow::setDate(QDate date) {
    // When the date is unchanged, reload is called directly so that the same day is read again.
    // Otherwise dateEdit gets the new date, and its valueChanged is connected to reload.
    if (date == dateEdit->date())
        reload();
    else
        dateEdit->setDate(date);
}

QDate StatisticsWindow::date() const {
    return dateEdit->date();
}

QString StatisticsWindow::message() const {
    // Empty while the figures page is shown.
    return pages->currentIndex() == 0 ? messageLabel->text() : QString();
}

void StatisticsWindow::createComponents() {
    auto* header = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("Statistiques du"));
    title->setFont(calibriBold(19));
    dateEdit = new DateEdit(this);
    dateEdit->setObjectName(QStringLiteral("dateEdit"));
    dateEdit->setDateOnly(true);
    dateEdit->setFont(calibriBold(19));
    dateEdit->setFixedWidth(180);
    refreshButton = new QPushButton(QStringLiteral("Actualiser"));
    exportCallsButton = new QPushButton(QStringLiteral("Exporter les appels…"));
    exportFiguresButton = new QPushButton(QStringLiteral("Exporter les chiffres…"));
    header->addWidget(title);
    header->addWidget(dateEdit);
    header->addStretch();
    for (QPushButton* button : {refreshButton, exportCallsButton, exportFiguresButton})
        header->addWidget(button);

    messageLabel = new QLabel();
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLabel->setFont(calibriBold(18));
    // Page 0 is the message and page 1 the figures; showMessage, showFigures and message rely on
    // these indexes.
    pages = new QStackedWidget();
    pages->addWidget(messageLabel);
    pages->addWidget(createFiguresPage());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(pages, 1);
}

QWidget* StatisticsWindow::createFiguresPage() {
    auto* page = new QWidget();
    auto* figures = new QGridLayout();
    for (int i = 0; i < figureCaptions.size(); ++i) {
        auto* caption = new QLabel(figureCaptions.at(i));
        auto* value = new QLabel();
        // The labels are named figure0, figure1 and so on, and kept in figureLabels in the same
        // order.
        value->setObjectName(QStringLiteral("figure%1").arg(i));
        value->setFont(calibriBold(26));
        value->setStyleSheet(QStringLiteral("color: #007070;"));
        figures->addWidget(caption, 0, i, Qt::AlignHCenter);
        figures->addWidget(value, 1, i, Qt::AlignHCenter);
        figureLabels.push_back(value);
    }
    hourChart = new QChartView();
    waitingChart = new QChartView();
    for (QChartView* view : {hourChart, waitingChart}) {
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumHeight(260);
    }
    auto* charts = new QHBoxLayout();
    charts->addWidget(hourChart);
    charts->addWidget(waitingChart);

    typeTable =
        table(QStringLiteral("typeTable"),
              {QStringLiteral("Analyse"), QStringLiteral("Attentes"), QStringLiteral("Médiane"),
               QStringLiteral("90e centile"), QStringLiteral("Hors calcul")});
    stationTable = table(QStringLiteral("stationTable"),
                         {QStringLiteral("Poste"), QStringLiteral("Appels"),
                          QStringLiteral("Rappels"), QStringLiteral("Dévalidations")});
    recallTable =
        table(QStringLiteral("recallTable"), {QStringLiteral("Ticket"), QStringLiteral("Rappels")});
    // Each table is first given the width of its contents; a stretch factor would override it.
    auto* tables = new QHBoxLayout();
    tables->addWidget(framed(QStringLiteral("Attente par analyse"), typeTable));
    tables->addWidget(framed(QStringLiteral("Appels par poste"), stationTable));
    tables->addWidget(framed(QStringLiteral("Tickets rappelés deux fois ou plus"), recallTable));

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(figures);
    // Spare height is shared out 3 to 2 between the charts and the tables.
    layout->addLayout(charts, 3);
    layout->addLayout(tables, 2);
    return page;
}

void StatisticsWindow::reload() {
    // Cleared first, so that a failed read leaves none of the previous day's data behind.
    rows = {};
    day = {};
    day.date = date();
    store::DayRecords read;
    try {
        if (!date().isValid())
            return showMessage(QStringLiteral("Choisissez une date."));
        // The station connects at its start and after its refresh; this window only reads.
        if (!connection.isOpen())
            return showMessage(QStringLiteral("La base de données n'est pas connectée : "
                                              "les statistiques ne peuvent pas être lues."));
        if (!callsTable.exists())
            return showMessage(
                QStringLiteral("Les appels ne sont pas enregistrés dans cette base : il n'y a pas "
                               "encore de table des appels.\n\nPour l'ajouter, lancez une fois sur "
                               "la base du laboratoire :\n    appel-calllist create-calls %1\npuis "
                               "rouvrez cette fenêtre. Les postes y inscrivent alors chaque "
                               "appel, rappel et dévalidation.")
                    .arg(connection.database()));
        read = callsTable.readDay(date());
    } catch (const std::exception& error) {
        return showMessage(QStringLiteral("Les statistiques n'ont pas pu être lues.\n\n") +
                           QString::fromUtf8(error.what()));
    }
    showRecords(std::move(read));
}

void StatisticsWindow::showRecords(store::DayRecords records) {
    rows = std::move(records);
    // The day's figures are computed for the selected date at the time given by now.
    day = stats::computeDay(date(), rows, now());
    showFigures();
}

void StatisticsWindow::showMessage(const QString& text) {
    messageLabel->setText(text);
    pages->setCurrentIndex(0);
    exportCallsButton->setEnabled(false);
    exportFiguresButton->setEnabled(false);
}

void StatisticsWindow::showFigures() {
    // The last figure adds up two counts, and its tooltip gives each one.
    const int apart = day.missingRegistration + day.registrationAfterCall;
    const QStringList values = {QString::number(day.registered), QString::number(day.called),
                                QString::number(day.waiting),    waitText(day.wait.median),
                                waitText(day.wait.ninetieth),    QString::number(apart)};
    for (size_t i = 0; i < figureLabels.size(); ++i)
        figureLabels[i]->setText(values.at(qsizetype(i)));
    figureLabels.back()->setToolTip(
        QStringLiteral("Patients appelés sans heure d'inscription : %1\n"
                       "Patients inscrits après leur premier appel : %2")
            .arg(day.missingRegistration)
            .arg(day.registrationAfterCall));
    for (auto [view, chart] : {std::pair{hourChart, callsPerHourChart(day)},
                               std::pair{waitingChart, waitingOverDayChart(day)}}) {
        // The view takes the new chart, but it does not delete the one it had before, so that
        // chart is deleted here once it has been replaced.
        QChart* previous = view->chart();
        view->setChart(chart);
        delete previous;
    }
    fillTables();
    pages->setCurrentIndex(1);
    exportCallsButton->setEnabled(true);
    exportFiguresButton->setEnabled(true);
}

void StatisticsWindow::fillTables() {
    // setRowCount shrinks or grows each table, and setItem replaces the cells that were already
    // there.
    typeTable->setRowCount(int(day.perType.size()));
    for (size_t i = 0; i < day.perType.size(); ++i) {
        const stats::TypeFigures& type = day.perType[i];
        setRow(typeTable, int(i),
               {type.analysisType, QString::number(type.wait.patients), waitText(type.wait.median),
                waitText(type.wait.ninetieth), QString::number(type.apart)});
    }
    stationTable->setRowCount(int(day.perStation.size()));
    for (size_t i = 0; i < day.perStation.size(); ++i) {
        const stats::StationFigures& station = day.perStation[i];
        setRow(stationTable, int(i),
               {station.station, QString::number(station.calls), QString::number(station.recalls),
                QString::number(station.unvalidations)});
    }
    recallTable->setRowCount(int(day.recalledTickets.size()));
    for (size_t i = 0; i < day.recalledTickets.size(); ++i)
        setRow(recallTable, int(i),
               {day.recalledTickets[i].ticket, QString::number(day.recalledTickets[i].recalls)});
    // Their preferred widths follow the new contents.
    for (QTableWidget* widget : {typeTable, stationTable, recallTable})
        widget->updateGeometry();
}

bool StatisticsWindow::exportCalls(const QString& path) {
    // Written from the records kept at the last successful reload.
    return writeCsv(path, stats::callsCsv(rows.calls));
}

bool StatisticsWindow::exportFigures(const QString& path) {
    return writeCsv(path, stats::figuresCsv(day));
}

bool StatisticsWindow::writeCsv(const QString& path, const QByteArray& bytes) {
    // On failure the user sees the path and the reason and gets false back.
    QString reason;
    if (stats::writeFile(path, bytes, &reason))
        return true;
    QMessageBox::warning(
        this, QStringLiteral("Statistiques"),
        QStringLiteral("Le fichier n'a pas pu être enregistré.\n%1 : %2").arg(path, reason));
    return false;
}

void StatisticsWindow::chooseAndExport(bool callsFile) {
    // The suggested name carries the selected date in ISO form.
    const QString name =
        (callsFile ? QStringLiteral("appels-%1.csv") : QStringLiteral("statistiques-%1.csv"))
            .arg(date().toString(Qt::ISODate));
    const QString path = QFileDialog::getSaveFileName(
        this,
        callsFile ? QStringLiteral("Exporter les appels") : QStringLiteral("Exporter les chiffres"),
        name, QStringLiteral("Fichiers CSV (*.csv)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // The result is not needed here, since writeCsv has already warned of any failure.
    if (callsFile)
        exportCalls(path);
    else
        exportFigures(path);
}
