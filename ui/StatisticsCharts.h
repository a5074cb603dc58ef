#pragma once

#include "stats/DayStatistics.h"

class QChart;

// The two charts of the statistics window; the caller owns the chart it gets.
QChart* callsPerHourChart(const stats::DayStatistics& day);
QChart* waitingOverDayChart(const stats::DayStatistics& day);
