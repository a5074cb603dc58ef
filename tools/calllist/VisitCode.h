#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The most visits one day can have with distinct visit codes.
constexpr int maxVisitsPerDay = 999 + 26 * 36 * 36;

// The visit code of a ticket on a date, 13 characters like the registration program's: the date
// as dd/MM/yyyy and three characters. Tickets 1 to 999 end in "001" to "999" as there; later ones
// continue with a letter and two base-36 digits ("A00" to "ZZZ"), so the codes of one day never
// repeat. Nothing beyond maxVisitsPerDay, nor for a ticket below 1.
std::optional<QString> visitCode(QDate date, int ticket);

// The seconds between two fed visits, fractions included ("0.2"); nothing for a value that is not
// a number, not finite, or below one millisecond.
std::optional<int> feedIntervalMs(const QString& seconds);

// A count of visits to add: a whole number of at least 1.
std::optional<int> visitCount(const QString& text);
