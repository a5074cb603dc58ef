#include "store/ChangeCheck.h"

#include "store/Connection.h"
#include "store/Firebird.h"

namespace store {

QStringList ChangeCheck::text() {
    // Each column is hashed on its own, as stored: text columns of different character sets are
    // never joined, and no text meets a literal (of the connection's UTF8), which would convert
    // the Windows-1252 bytes of a NONE column and fail. NULL counts apart from every hash. Marks
    // are tied to their row so that two rows swapping marks still count.
    return {QStringLiteral("select count(*) as ROWS_SEEN, sum(NUM_TIRVO) as IDS,"),
            QStringLiteral(" sum(coalesce(bin_and(hash(VALIDE), 65535), 65536) *"
                           " mod(NUM_TIRVO, 997)) as MARKS,"),
            QStringLiteral(" sum(bin_and(hash(COD_RECH), 65535) + bin_and(hash(NUM_PAS), 65535)"
                           " + coalesce(bin_and(hash(NOM_PAS), 65535), 65536)"
                           " + coalesce(bin_and(hash(PRE_PAS), 65535), 65536)"
                           " + coalesce(bin_and(hash(TYPE_PARA), 65535), 65536)"
                           " + mod(coalesce(COLOR, 0) + coalesce(COLOR_SEXE, 0), 65536)) as TEXTS"),
            QStringLiteral("from LISTE_TIRVO"),
            QStringLiteral("where DAT_VIS >= :DAY_START and DAT_VIS < :DAY_END")};
}

ChangeCheck::ChangeCheck(Connection& connection) : query(connection, text()) {}

QByteArray ChangeCheck::fingerprint(QDate date) {
    query.close();
    query.bindDate(0, date);
    query.bindDate(1, date.addDays(1));
    query.open();
    query.first();
    QByteArray result;
    for (const char* field : {"ROWS_SEEN", "IDS", "MARKS", "TEXTS"})
        result += query.fieldText(field).toLatin1() + '|';
    return result;
}

void ChangeCheck::ping(Connection& connection) {
    if (!fb::attachmentOf(connection))
        throw DbError("Base de données non connectée");
    fb::Status status;
    try {
        fb::attachmentOf(connection)->ping(&status);
    } catch (const Firebird::FbException& error) {
        const std::string text = "Erreur de la base de données : " + fb::message(error);
        if (fb::isConnectionLost(error))
            connection.markLost();
        throw DbError(text);
    }
}

} // namespace store
