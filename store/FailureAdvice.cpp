/*
 * Turns a classified database failure into a French sentence saying what the station's user can do
 * about it, and puts that sentence in front of the client library's own message. explainedFailure
 * asks adviceFor first, so a failure with no advice passes the library's text through unchanged.
 */
#include "store/FailureAdvice.h"

namespace store {

// Each enumerator has its own case. The return after the switch is reached only for a value
// outside the enumeration, such as one cast from an integer, and gives the same empty text as
// Other.
QString adviceFor(DbFailure failure) {
    switch (failure) {
    case DbFailure::Other:
        return QString();
    case DbFailure::LoginRefused:
        return QStringLiteral("Le serveur Firebird refuse l'utilisateur ou le mot de passe : "
                              "vérifiez database/user dans appel.ini et le mot de passe "
                              "(ISC_PASSWORD ou database.password).");
    case DbFailure::NoPermission:
        return QStringLiteral("Cet utilisateur n'a pas le droit de faire cette opération : "
                              "faites-la faire par l'administrateur (SYSDBA).");
    case DbFailure::ServerUnreachable:
        return QStringLiteral("Le serveur de la base ne répond pas : vérifiez qu'il est allumé, "
                              "que Firebird y tourne, le réseau et le pare-feu (port 3050).");
    case DbFailure::FileNotAccessible:
        return QStringLiteral("Le fichier de la base est introuvable ou inaccessible : vérifiez "
                              "le chemin (ligne 4 de Ch.txt) et que le serveur Firebird peut le "
                              "lire et l'écrire.");
    case DbFailure::LockConflict:
        return QStringLiteral("Un autre programme modifie les mêmes lignes en ce moment : "
                              "réessayez dans un instant.");
    case DbFailure::UnknownTable:
        return QStringLiteral("Une table manque dans la base : vérifiez la base indiquée "
                              "(ligne 4 de Ch.txt) ou créez la table (appel-calllist).");
    case DbFailure::UnknownCharacterSet:
        return QStringLiteral("Le jeu de caractères demandé n'existe pas sur ce serveur Firebird : "
                              "vérifiez sa version et son installation.");
    }
    return QString();
}

// Example: LockConflict with the library text "lock conflict on no wait transaction" gives the
// retry sentence, then " [Message de Firebird : lock conflict on no wait transaction]".
QString explainedFailure(DbFailure failure, const QString& libraryText) {
    const QString advice = adviceFor(failure);
    if (advice.isEmpty())
        return libraryText;
    return advice + QStringLiteral(" [Message de Firebird : ") + libraryText + QLatin1Char(']');
}

} // namespace store
