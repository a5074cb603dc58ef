/*
 * Loads a folder of replacement recordings once. Each file, in name order, is checked for its
 * suffix, a known clip name, its type and its size, then read and converted by toClipFormat.
 * Usable images go into a hash that clip looks up by name, and every file gets a RecordingCheck.
 */
#include "announce/Recordings.h"

#include "announce/ClipFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace announce {

namespace {

// Ten seconds of 192 kHz stereo 32-bit, the richest a recorder writes for a voice, and some room.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

} // namespace

Recordings Recordings::load(const QString& folder, const QStringList& clipNames) {
    Recordings r;
    r.folderName = folder;
    // An empty folder name loads nothing and records no problem.
    if (folder.isEmpty())
        return r;
    const QDir dir(folder);
    if (!dir.exists()) {
        r.problem = QStringLiteral("Le dossier d'enregistrements %1 est introuvable ; les voix "
                                   "intégrées sont utilisées.")
                        .arg(folder);
        return r;
    }
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : files) {
        RecordingCheck check{info.fileName(), false, QString()};
        const QString name = info.completeBaseName();
        if (info.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0)
            check.reason = QStringLiteral("pas un fichier .wav");
        else if (!clipNames.contains(name))
            check.reason = QStringLiteral("aucun clip ne porte le nom %1").arg(name);
        else if (!info.isFile()) // a pipe or a device would block the read
            check.reason = QStringLiteral("pas un fichier ordinaire");
        else if (info.size() > maxFileSize)
            check.reason = QStringLiteral("fichier trop grand (plus de 16 Mo)");
        else {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly))
                check.reason = QStringLiteral("fichier illisible");
            else {
                // toClipFormat writes its French reason straight into the check and sets nothing
                // on success, so reason stays empty.
                const QByteArray image = toClipFormat(file.readAll(), &check.reason);
                check.used = !image.isEmpty();
                if (check.used)
                    r.images.insert(name, image);
            }
        }
        r.fileChecks << check;
    }
    return r;
}

std::optional<QByteArrayView> Recordings::clip(const QString& name) const {
    const auto found = images.constFind(name);
    if (found == images.constEnd())
        return std::nullopt;
    // The view points into the stored QByteArray and is valid only while this Recordings lives
    // unchanged.
    return QByteArrayView(*found);
}

} // namespace announce
