/*
 * Builds the two CSV exports of the statistics, the list of a day's calls and the day's figures,
 * and writes either one to disk. Every row goes through csvLine, which passes each field through
 * field and ends the line with CR LF. The rows are gathered in a QStringList that document joins
 * and prefixes with the byte-order mark. figuresCsv puts the summary block first and then the four
 * tables, each after an empty line and its own header line.
 */
#include "stats/StatisticsCsv.h"

#include <QSaveFile>

namespace stats {

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

// The formula guard runs before quoting, so "-5" becomes "'-5". A value holding ';', '"', CR or LF
// is then wrapped in quotes with each inner quote doubled: a"b;c becomes "a""b;c". An empty field
// stays empty.
QString field(const QString& text) {
    QString value = text;
    if (!value.isEmpty() && QStringLiteral("=+-@").contains(value.front()))
        value.prepend(u'\'');
    if (value.contains(u';') || value.contains(u'"') || value.contains(u'\n') ||
        value.contains(u'\r'))
        return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
    return value;
}

QString number(int value) {
    return QString::number(value);
}

// Each line already ends with CR LF from csvLine, so the lines are joined with nothing between
// them.
QByteArray document(const QStringList& lines) {
    return byteOrderMark + lines.join(QString()).toUtf8();
}

void addSummary(QStringList& lines, const DayStatistics& day) {
    lines << csvLine({QStringLiteral("Statistiques du"), day.date.toString(u"dd/MM/yyyy")})
          << csvLine({QStringLiteral("Patients inscrits"), number(day.registered)})
          << csvLine({QStringLiteral("Patients appelés"), number(day.called)})
          << csvLine({QStringLiteral("Patients en attente"), number(day.waiting)})
          << csvLine({QStringLiteral("Appels"), number(day.calls)})
          << csvLine({QStringLiteral("Rappels"), number(day.recalls)})
          << csvLine({QStringLiteral("Dévalidations"), number(day.unvalidations)})
          << csvLine({QStringLiteral("Attentes mesurées"), number(day.wait.patients)})
          << csvLine({QStringLiteral("Attente médiane (min)"), minutesText(day.wait.median)})
          << csvLine({QStringLiteral("Attente 90e centile (min)"), minutesText(day.wait.ninetieth)})
          << csvLine({QStringLiteral("Sans heure d'inscription"), number(day.missingRegistration)})
          << csvLine(
                 {QStringLiteral("Inscrits après leur appel"), number(day.registrationAfterCall)});
}

void addTables(QStringList& lines, const DayStatistics& day) {
    // csvLine({}) yields a bare CR LF, the empty line that separates each table from the block
    // before it.
    lines << csvLine({})
          << csvLine({QStringLiteral("Analyse"), QStringLiteral("Attentes mesurées"),
                      QStringLiteral("Attente médiane (min)"),
                      QStringLiteral("Attente 90e centile (min)"), QStringLiteral("Hors calcul")});
    for (const TypeFigures& type : day.perType)
        lines << csvLine({type.analysisType, number(type.wait.patients),
                          minutesText(type.wait.median), minutesText(type.wait.ninetieth),
                          number(type.apart)});
    lines << csvLine({}) << csvLine({QStringLiteral("Heure"), QStringLiteral("Appels")});
    // Hours without calls are left out, so the hour table lists only busy hours, such as
    // "08:00;14".
    for (int hour = 0; hour < 24; ++hour)
        if (day.callsPerHour[size_t(hour)] > 0)
            lines << csvLine({QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')),
                              number(day.callsPerHour[size_t(hour)])});
    lines << csvLine({})
          << csvLine({QStringLiteral("Poste"), QStringLiteral("Appels"), QStringLiteral("Rappels"),
                      QStringLiteral("Dévalidations")});
    for (const StationFigures& station : day.perStation)
        lines << csvLine({station.station, number(station.calls), number(station.recalls),
                          number(station.unvalidations)});
    lines << csvLine({})
          << csvLine({QStringLiteral("Ticket rappelé"), QStringLiteral("Code visite"),
                      QStringLiteral("Rappels")});
    for (const RecalledTicket& ticket : day.recalledTickets)
        lines << csvLine({ticket.ticket, ticket.visitCode, number(ticket.recalls)});
}

} // namespace

QString csvLine(const QStringList& fields) {
    QStringList quoted;
    for (const QString& text : fields)
        quoted << field(text);
    return quoted.join(u';') + QStringLiteral("\r\n");
}

// Rounds to one decimal and swaps the point for a comma: 750 seconds gives 12.5 minutes, written
// "12,5". No value gives an empty field.
QString minutesText(std::optional<double> seconds) {
    if (!seconds)
        return QString();
    return QString::number(*seconds / 60.0, 'f', 1).replace(u'.', u',');
}

QString kindName(store::CallKind kind) {
    switch (kind) {
    case store::CallKind::Call:
        return QStringLiteral("Appel");
    case store::CallKind::Recall:
        return QStringLiteral("Rappel");
    case store::CallKind::Unvalidation:
        return QStringLiteral("Dévalidation");
    }
    // Reached only for a value outside the three enumerators, which gets an empty name.
    return QString();
}

QByteArray callsCsv(const std::vector<store::CallRecord>& calls) {
    QStringList lines;
    lines << csvLine({QStringLiteral("Heure"), QStringLiteral("Poste"),
                      QStringLiteral("Code visite"), QStringLiteral("Ticket"),
                      QStringLiteral("Analyse"), QStringLiteral("Nature")});
    for (const store::CallRecord& call : calls)
        lines << csvLine({call.moment.toString(u"dd/MM/yyyy HH:mm:ss"), call.station,
                          call.visitCode.toString(), call.ticket.toString(),
                          call.analysisType.toString(), kindName(call.kind)});
    return document(lines);
}

QByteArray figuresCsv(const DayStatistics& day) {
    QStringList lines;
    addSummary(lines, day);
    addTables(lines, day);
    return document(lines);
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // a short write or a failed commit therefore leaves any earlier file untouched, and error,
    // when given, receives QSaveFile's reason.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace stats
