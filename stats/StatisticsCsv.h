#pragma once

#include "stats/DayStatistics.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// CSV files a French spreadsheet opens as they are: UTF-8 with a byte-order mark, ';' between
// fields, CR LF between lines, decimal commas.
namespace stats {

QByteArray callsCsv(const std::vector<store::CallRecord>& calls);
QByteArray figuresCsv(const DayStatistics& day);

// A wait in minutes with one decimal and a comma ("12,5"); empty when there is none.
QString minutesText(std::optional<double> seconds);
// The French name of a kind of call ("Appel", "Rappel", "Dévalidation").
QString kindName(store::CallKind kind);

// One CSV line from its fields: quoted where needed, and text that a spreadsheet would take for
// a formula (starting with = + - @) kept as text.
QString csvLine(const QStringList& fields);

// Writes bytes to a file in one go; false with the reason in error when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error);

} // namespace stats
