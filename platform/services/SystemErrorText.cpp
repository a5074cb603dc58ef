/*
 * Maps common errno values to short French phrases with a switch. Related codes share a phrase,
 * such as ENODEV and ENXIO, and any other number becomes a generic sentence that carries the
 * number.
 */
#include "platform/services/SystemErrorText.h"

#include <cerrno>

QString systemErrorText(int errorNumber) {
    switch (errorNumber) {
    case ENOENT:
        return QStringLiteral("fichier ou périphérique introuvable");
    case ENODEV:
    case ENXIO:
        return QStringLiteral("périphérique absent");
    case EBUSY:
        return QStringLiteral("périphérique occupé par un autre programme");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    // EDQUOT, a used-up disk quota, also reads as a full disk.
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("disque plein");
    case EROFS:
        return QStringLiteral("disque en lecture seule");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie");
    case ENOMEM:
        return QStringLiteral("mémoire insuffisante");
    case EINVAL:
        return QStringLiteral("paramètre refusé");
    case EPIPE:
        return QStringLiteral("flux interrompu");
    case ESTRPIPE:
        return QStringLiteral("flux suspendu");
    case EAGAIN:
        return QStringLiteral("ressource momentanément indisponible");
    case ELOOP:
        return QStringLiteral("trop de liens symboliques");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EISDIR:
        return QStringLiteral("c'est un dossier");
    case EEXIST:
        return QStringLiteral("existe déjà");
    case ETIMEDOUT:
        return QStringLiteral("délai dépassé");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers ouverts");
    default:
        // For an unlisted code such as 71, the text ends in n° 71. A negative number keeps its
        // sign, which is why WavePlayer's fail negates ALSA's codes before calling.
        return QStringLiteral("erreur système n° %1").arg(errorNumber);
    }
}
