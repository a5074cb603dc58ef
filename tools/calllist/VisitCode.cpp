/*
 * Turns a date and ticket number into a visit code, and checks the two numbers given on the
 * command line. Each function gives nothing when its input is out of range.
 */
#include "VisitCode.h"

#include <cmath>

namespace {

// Maps 0 to 35 onto '0'–'9' then 'A'–'Z'. It has no range check; its callers pass values reduced
// modulo 36.
QChar base36(int digit) {
    return digit < 10 ? QChar(u'0' + digit) : QChar(u'A' + digit - 10);
}

} // namespace

std::optional<QString> visitCode(QDate date, int ticket) {
    if (ticket < 1 || ticket > maxVisitsPerDay || !date.isValid())
        return std::nullopt;
    const QString day = date.toString(QStringLiteral("dd/MM/yyyy"));
    if (ticket <= 999)
        return day + QStringLiteral("%1").arg(ticket, 3, 10, QLatin1Char('0'));
    // Ticket 1000 gives rank 0, so "A00". Ticket 2295 gives rank 1295: 1295/1296 = 0 gives 'A',
    // 1295/36%36 = 35 gives 'Z', 1295%36 = 35 gives 'Z', so "AZZ". Ticket 2296 gives "B00".
    const int rank = ticket - 1000;
    const QChar letter(u'A' + rank / (36 * 36));
    return day + letter + base36(rank / 36 % 36) + base36(rank % 36);
}

std::optional<int> feedIntervalMs(const QString& seconds) {
    bool ok = false;
    const double value = seconds.trimmed().toDouble(&ok);
    // A day at most: a longer wait is a typing mistake, and it keeps the result in range.
    if (!ok || !std::isfinite(value) || value < 0.001 || value > 86400)
        return std::nullopt;
    // "0.2" gives 200. The ceiling of 86400 gives 86,400,000 ms, well within int.
    return int(std::lround(value * 1000));
}

std::optional<int> visitCount(const QString& text) {
    bool ok = false;
    // toInt rejects "2.5" and empty text, so these give nothing.
    const int count = text.trimmed().toInt(&ok);
    if (!ok || count < 1)
        return std::nullopt;
    return count;
}
