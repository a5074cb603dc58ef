/*
 * Builds the rows of one demo visit for the call list. A patient is drawn at random from fixed
 * name lists and given a visit code for the date and ticket. The patient is then repeated once per
 * analysis: every row shares the patient's fields and differs only in analysis type and tile
 * colour. No type appears twice in a visit. All draws come from the object's random member.
 */
#include "DemoVisits.h"
#include "VisitCode.h"

#include <stdexcept>
#include <utility>

namespace {

// Each name is drawn with bounded(size), so every entry has the same chance.
const QStringList surnames = {
    QStringLiteral("Benaïssa"),  QStringLiteral("Lefèvre"),   QStringLiteral("Chérif"),
    QStringLiteral("El Amrani"), QStringLiteral("Boucher"),   QStringLiteral("Haddad"),
    QStringLiteral("Müller"),    QStringLiteral("Aït Ahmed"), QStringLiteral("Moreau"),
    QStringLiteral("Belkacem"),  QStringLiteral("Gérard"),    QStringLiteral("Benslimane"),
    QStringLiteral("Dupré"),     QStringLiteral("Zerrouki"),  QStringLiteral("Fontaine"),
    QStringLiteral("Mansouri"),  QStringLiteral("Lemaître"),  QStringLiteral("Saïdi"),
    QStringLiteral("Rousseau"),  QStringLiteral("Benchérif"), QStringLiteral("Noël"),
    QStringLiteral("Kaddour"),   QStringLiteral("Perrière"),  QStringLiteral("Ouazzani"),
    QStringLiteral("Leclerc"),   QStringLiteral("Bouazza"),   QStringLiteral("Ménard"),
    QStringLiteral("Tahiri"),    QStringLiteral("Bréhier"),   QStringLiteral("Rahmouni"),
};
const QStringList womenNames = {
    QStringLiteral("Hélène"), QStringLiteral("Fatima"), QStringLiteral("Chloé"),
    QStringLiteral("Aïcha"),  QStringLiteral("Zoé"),    QStringLiteral("Gaëlle"),
    QStringLiteral("Naïma"),  QStringLiteral("Amélie"), QStringLiteral("Khadija"),
    QStringLiteral("Noémie"), QStringLiteral("Leïla"),  QStringLiteral("Salomé"),
};
const QStringList menNames = {
    QStringLiteral("François"), QStringLiteral("Mohamed"), QStringLiteral("Jérôme"),
    QStringLiteral("Loïc"),     QStringLiteral("Karim"),   QStringLiteral("Noël"),
    QStringLiteral("Rachid"),   QStringLiteral("André"),   QStringLiteral("Youcef"),
    QStringLiteral("Raphaël"),  QStringLiteral("Mehdi"),   QStringLiteral("Hervé"),
};

// Analysis types with their tile colours (red in the low byte). Some are longer than an analysis
// tile is wide at its usual size, as a laboratory's own names often are.
const std::vector<std::pair<QString, int>> analysisTypes = {
    {QStringLiteral("NFS"), 0x8080FF},
    {QStringLiteral("HÉMATO"), 0x80FFFF},
    {QStringLiteral("SÉRO"), 0x80FF80},
    {QStringLiteral("TSH"), 0xFF80C0},
    {QStringLiteral("ECBU"), 0x40C0FF},
    {QStringLiteral("CRP"), 0x00E0E0},
    {QStringLiteral("COAG"), 0xC0C0C0},
    {QStringLiteral("GROUPE"), 0xA0A0FF},
    {QStringLiteral("GLYCÉMIE"), 0xE0E0A0},
    {QStringLiteral("HEMOGRAMME"), 0xB0B0FF},
    {QStringLiteral("CHOLESTEROL TOTAL"), 0x90E0FF},
    {QStringLiteral("GROUPAGE SANGUIN"), 0xC0A0FF},
    {QStringLiteral("HÉMOGLOBINE GLYQUÉE"), 0xA0FFD0},
};

constexpr int womenColour = 0xC1B6FF; // pink
constexpr int menColour = 0xFACE87;   // light blue

} // namespace

std::vector<CallListRow> DemoVisits::visit(QDate date, int ticket, const QDateTime& arrival) {
    // The sex is drawn first and decides the first-name list, the SEXE_PAS letter and COLOR_SEXE
    // together, so the three always agree.
    const bool woman = random.bounded(2) == 0;
    const QStringList& firstNames = woman ? womenNames : menNames;
    // A missing code is reported as the day having more than maxVisitsPerDay visits, and throws
    // instead of producing rows without a COD_RECH.
    const std::optional<QString> code = visitCode(date, ticket);
    if (!code)
        throw std::runtime_error(QStringLiteral("plus de %1 visites le %2 : pas de code de visite "
                                                "libre")
                                     .arg(maxVisitsPerDay)
                                     .arg(date.toString(QStringLiteral("dd/MM/yyyy")))
                                     .toStdString());
    CallListRow patient;
    patient.COD_RECH = *code;
    patient.NUM_PAS = QString::number(ticket);
    patient.NOM_PAS = surnames.at(random.bounded(int(surnames.size())));
    patient.PRE_PAS = firstNames.at(random.bounded(int(firstNames.size())));
    // DAT_VIS holds the day at midnight while TEMP_PAS keeps the arrival time; the call list's
    // daily count compares DAT_VIS cast to a date.
    patient.DAT_VIS = QDateTime(date, QTime(0, 0));
    patient.TEMP_PAS = arrival;
    patient.SEXE_PAS = woman ? QStringLiteral("F") : QStringLiteral("M");
    patient.COLOR_SEXE = woman ? womenColour : menColour;

    // Draws are made from a local copy that shrinks, so analysisTypes stays whole for the next
    // visit.
    std::vector<std::pair<QString, int>> types = analysisTypes;
    // Between 1 and 5 analyses, never more than the 13 types listed, so a type is always left to
    // draw below.
    const int count = 1 + random.bounded(5);
    std::vector<CallListRow> rows;
    for (int i = 0; i < count; ++i) {
        const auto pick = types.begin() + random.bounded(int(types.size()));
        // Each row starts as a full copy of the patient, so code, ticket, names, times and sex
        // match across a visit's rows.
        CallListRow row = patient;
        row.TYPE_PARA = pick->first;
        row.COLOR = pick->second;
        // Erasing the drawn type rules out duplicates: with 13 types, the second draw is among 12.
        types.erase(pick);
        rows.push_back(row);
    }
    return rows;
}
