/*
 * Builds the two charts of the statistics window with Qt Charts. Both start from emptyChart and
 * get their axes from attachAxes: a time axis along the bottom and a whole-number count axis at
 * the left. The chart takes its series and axes once they are added to it, and the caller owns the
 * chart that is returned.
 */
#include "ui/StatisticsCharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

namespace {

// No legend, since each chart has one series; small margins and square corners.
QChart* emptyChart(const QString& title) {
    auto* chart = new QChart();
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    return chart;
}

// A count axis with whole numbers and at least a few steps.
QValueAxis* countAxis(int largest) {
    auto* axis = new QValueAxis();
    // The top is the largest value plus a tenth of it rounded up, and never less than 4. For
    // example, 23 gives 23 + 3 = 26 with 9 ticks, and 0 gives 4 with 5 ticks. applyNiceNumbers may
    // then widen the range and change the tick count.
    const int top = std::max(4, largest + (largest + 9) / 10);
    axis->setRange(0, top);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTickCount(std::min(top, 8) + 1);
    axis->applyNiceNumbers();
    return axis;
}

// The time along the bottom, the count (from 0 to at least the largest) at the left.
void attachAxes(QChart* chart, QAbstractSeries* series, QAbstractAxis* time, int largest) {
    // The axis has to be added to the chart before the series can attach to it.
    chart->addAxis(time, Qt::AlignBottom);
    series->attachAxis(time);
    QValueAxis* count = countAxis(largest);
    chart->addAxis(count, Qt::AlignLeft);
    series->attachAxis(count);
}

} // namespace

QChart* callsPerHourChart(const stats::DayStatistics& day) {
    QChart* chart = emptyChart(QStringLiteral("Appels par heure"));
    // The opening hours, widened to every hour that had a call.
    int first = 7;
    int last = 17;
    // For example, calls at 6h and at 19h widen the range to 6h–19h, which gives 14 bars. Hours
    // without calls inside the range still get a bar of 0.
    for (int hour = 0; hour < 24; ++hour) {
        if (day.callsPerHour[size_t(hour)] > 0) {
            first = std::min(first, hour);
            last = std::max(last, hour);
        }
    }
    auto* set = new QBarSet(QStringLiteral("Appels"));
    set->setColor(QColor(0x00, 0x99, 0x99));
    QStringList hours;
    int largest = 0;
    for (int hour = first; hour <= last; ++hour) {
        *set << day.callsPerHour[size_t(hour)];
        largest = std::max(largest, day.callsPerHour[size_t(hour)]);
        hours << QStringLiteral("%1h").arg(hour);
    }
    auto* series = new QBarSeries();
    series->append(set);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis();
    x->append(hours);
    attachAxes(chart, series, x, largest);
    return chart;
}

QChart* waitingOverDayChart(const stats::DayStatistics& day) {
    QChart* chart = emptyChart(QStringLiteral("Patients en attente au fil de la journée"));
    auto* series = new QLineSeries();
    series->setColor(QColor(0xD0, 0x50, 0x20));
    QPen pen = series->pen();
    pen.setWidth(3);
    series->setPen(pen);
    int largest = 0;
    for (const stats::WaitingPoint& point : day.waitingOverDay) {
        // QDateTimeAxis places points by milliseconds since the epoch, taken from the day's date
        // and the point's time.
        series->append(double(QDateTime(day.date, point.time).toMSecsSinceEpoch()), point.waiting);
        largest = std::max(largest, point.waiting);
    }
    chart->addSeries(series);
    // Whole hours, so that the ticks fall on them (every other hour on a long day).
    int first = 7;
    int last = 18;
    // For example, points from 07:40 to 19:10 give first 7 and last 20. Those 13 hours are more
    // than 12, so the step is 2, last is rounded up to 21, and the axis shows 8 ticks. With no
    // points the axis runs from 7 to 18 with 12 ticks.
    if (!day.waitingOverDay.empty()) {
        first = day.waitingOverDay.front().time.hour();
        const QTime end = day.waitingOverDay.back().time;
        last = std::max(first + 1, end.hour() + (end.minute() > 0 ? 1 : 0));
    }
    const int step = last - first > 12 ? 2 : 1;
    last = first + (last - first + step - 1) / step * step;
    auto* x = new QDateTimeAxis();
    x->setFormat(QStringLiteral("HH:mm"));
    x->setRange(QDateTime(day.date, QTime(first, 0)),
                last >= 24 ? QDateTime(day.date.addDays(1), QTime(0, 0))
                           : QDateTime(day.date, QTime(last, 0)));
    x->setTickCount((last - first) / step + 1);
    attachAxes(chart, series, x, largest);
    return chart;
}
