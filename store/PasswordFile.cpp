/*
 * Finds and reads the database password from files in the user's configuration folder, refusing
 * any file whose type, owner or permissions would let another user supply or read it.
 * readPasswordFiles tries the paths of passwordFilePaths in order and stops at the first that
 * yields a password. A missing file or an empty first line moves on to the next path, while a
 * refused file throws a DbError that ends the search.
 */
#include "store/PasswordFile.h"

#include "store/DbError.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

// The password is one short line; more is not a password file.
constexpr qint64 maxBytes = 1024;

// The message gives the reason first, then the path in parentheses.
DbError refused(const QString& path, const QString& why) {
    return DbError(QStringLiteral("Mot de passe refusé : %1 (%2)").arg(why, path).toStdString());
}

} // namespace

QStringList passwordFilePaths() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".config"));
    const QDir folder(QDir(base).filePath(QStringLiteral("appel")));
    return {folder.filePath(QStringLiteral("database.password")),
            folder.filePath(QStringLiteral("sysdba.password"))};
}

std::optional<QString> readPasswordFiles() {
    for (const QString& path : passwordFilePaths())
        if (std::optional<QString> password = readPasswordFile(path))
            return password;
    return std::nullopt;
}

std::optional<QString> readPasswordFile(const QString& path) {
    // stat follows symbolic links, so a link is judged by the file it points to. Any stat failure,
    // not only a missing file, counts as no file.
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    if (!S_ISREG(info.st_mode))
        throw refused(path, QStringLiteral("ce n'est pas un fichier ordinaire"));
    // 0066 selects the group and others read and write bits; any one of them refuses the file,
    // while execute bits are let through.
    if ((info.st_mode & 0066) != 0)
        throw refused(path, QStringLiteral("d'autres utilisateurs peuvent lire ou modifier le "
                                           "fichier ; faites chmod 600"));
    // Root reads any file: one that another user owns could hand the station that user's choice.
    if (info.st_uid != geteuid())
        throw refused(path, QStringLiteral("le fichier appartient à un autre utilisateur ; "
                                           "faites chown %1")
                                .arg(geteuid()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw refused(path, QStringLiteral("fichier illisible : %1").arg(file.errorString()));
    // Reading one byte past the limit tells a file of exactly maxBytes, which is accepted, from a
    // longer one, which is refused.
    QByteArray line = file.read(maxBytes + 1);
    if (line.size() > maxBytes)
        throw refused(path, QStringLiteral("fichier trop grand"));
    // Only the first line counts, and a Windows line ending loses its carriage return:
    // "secret\r\nrest" gives "secret".
    if (const qsizetype end = line.indexOf('\n'); end >= 0)
        line.truncate(end);
    if (line.endsWith('\r'))
        line.chop(1);
    // An empty first line counts as no file, so readPasswordFiles goes on to the next path.
    if (line.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(line);
}

} // namespace store
