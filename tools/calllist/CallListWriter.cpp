/*
 * Writes visit rows into LISTE_TIRVO through one connection. The constructor prepares two
 * parameterised queries once, and later calls reuse them. insert binds a row's eleven fields and
 * executes the insert. visitCount binds a date, opens the count query and reads a single number.
 * createTable runs the script that tableDefinition loads from the program's Qt resources.
 */
#include "CallListWriter.h"

#include "store/Connection.h"
#include "store/Query.h"

#include <QFile>
#include <stdexcept>

// NUM_TIRVO is not bound because the database draws it from GEN_LISTE_TIRVO, so parameter index 0
// is COD_RECH.
CallListWriter::CallListWriter(store::Connection& database)
    : connection(database),
      insertRow(std::make_unique<store::Query>(
          database,
          QStringList{
              QStringLiteral("insert into LISTE_TIRVO (NUM_TIRVO, COD_RECH, NUM_PAS, NOM_PAS, "
                             "PRE_PAS, DAT_VIS, TEMP_PAS, SEXE_PAS, VALIDE, COLOR, TYPE_PARA, "
                             "COLOR_SEXE)"),
              QStringLiteral("values (next value for GEN_LISTE_TIRVO, :COD_RECH, :NUM_PAS, "
                             ":NOM_PAS, :PRE_PAS, :DAT_VIS, :TEMP_PAS, :SEXE_PAS, :VALIDE, "
                             ":COLOR, :TYPE_PARA, :COLOR_SEXE)")})),
      countVisits(std::make_unique<store::Query>(
          database, QStringList{QStringLiteral("select count(distinct COD_RECH) from LISTE_TIRVO "
                                               "where cast(DAT_VIS as date) = :DAT_VIS")})) {}

CallListWriter::~CallListWriter() = default;

QString CallListWriter::tableDefinition() {
    QFile file(QStringLiteral(":/calllist/calllist_table.sql"));
    // Failing to open the resource throws, rather than handing createTable an empty script to run.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("définition de la table absente du programme");
    return QString::fromUtf8(file.readAll());
}

void CallListWriter::createTable() {
    connection.executeScript(tableDefinition());
}

void CallListWriter::insert(const CallListRow& row) {
    // Optional text that is empty is stored as NULL, not as an empty string, while COD_RECH and
    // NUM_PAS are always bound as text.
    const auto textOrNull = [this](int index, const QString& text) {
        if (text.isEmpty())
            insertRow->bindNull(index);
        else
            insertRow->bindText(index, text);
    };
    insertRow->bindText(0, row.COD_RECH);
    insertRow->bindText(1, row.NUM_PAS);
    textOrNull(2, row.NOM_PAS);
    textOrNull(3, row.PRE_PAS);
    insertRow->bindDateTime(4, row.DAT_VIS);
    insertRow->bindDateTime(5, row.TEMP_PAS);
    textOrNull(6, row.SEXE_PAS);
    textOrNull(7, row.VALIDE);
    insertRow->bindInteger(8, row.COLOR);
    textOrNull(9, row.TYPE_PARA);
    insertRow->bindInteger(10, row.COLOR_SEXE);
    insertRow->execute();
}

int CallListWriter::visitCount(QDate date) {
    countVisits->bindDate(0, date);
    countVisits->open();
    countVisits->first();
    // An empty result gives 0. The count is of distinct COD_RECH on the calendar day, so a visit
    // with three analysis rows counts once.
    const int count = countVisits->eof() ? 0 : countVisits->fieldInteger("COUNT");
    countVisits->close();
    return count;
}
