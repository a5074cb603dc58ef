/*
 * Finds, reads and decodes the station file, and points a connection at the database it names.
 * readStationFile() tries each folder in turn and stops at the first one with anything under the
 * file's name. readBounded() refuses anything that is not a regular file, as well as a file that
 * is too large; decodeStationFile() turns the bytes into lines, and stationFileFromLines() takes
 * the station's name and the database's location from them. Each failure is thrown as a
 * StationFileError whose message names the file, along with the path or the folders looked in.
 */
#include "store/StationFile.h"

#include "store/Connection.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <filesystem>

namespace store {

namespace {

QString decodeByMark(const QByteArray& bytes) {
    // The byte-order mark is removed before decoding, so it never shows up in the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    return decodeUtf8OrWindows1252(bytes);
}

StationFileError unreadable(const QString& path, const QString& reason) {
    return StationFileError(QStringLiteral("Fichier %1 illisible : %2 (%3)")
                                .arg(QString::fromLatin1(StationFile::fileName), reason, path)
                                .toStdString());
}

// Reads at most the bound; a pipe or a device in the file's place is not opened, since reading
// it could block the start for ever.
QByteArray readBounded(const QString& path) {
    std::error_code error;
    // The error_code form reports a failure instead of throwing; a link is followed, so a broken
    // one ends up here and is refused.
    if (!std::filesystem::is_regular_file(path.toStdString(), error))
        throw unreadable(path, QStringLiteral("ce n'est pas un fichier ordinaire"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(path, file.errorString());
    // One byte past the bound is read, so a file of exactly 65536 bytes is accepted and a larger
    // one is detected without being read whole.
    const QByteArray bytes = file.read(StationFile::maximumBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw unreadable(path, file.errorString());
    if (bytes.size() > StationFile::maximumBytes)
        throw StationFileError(QStringLiteral("Fichier %1 trop grand : plus de %2 octets (%3)")
                                   .arg(QString::fromLatin1(StationFile::fileName))
                                   .arg(StationFile::maximumBytes)
                                   .arg(path)
                                   .toStdString());
    return bytes;
}

} // namespace

QStringList decodeStationFile(const QByteArray& bytes) {
    QString text = decodeByMark(bytes);
    // Everything from the first NUL on is dropped, including the rest of the line it falls in.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);

    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break, so "a\r\n\nb" gives "a", "" and "b".
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A final break adds no empty line: "a\n" gives just "a".
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

StationFile stationFileFromLines(const QString& path, const QStringList& lines) {
    if (lines.size() < 4)
        throw StationFileError(
            QStringLiteral("Fichier %1 incomplet : %2 ligne(s) au lieu de 4 au moins")
                .arg(QString::fromLatin1(StationFile::fileName))
                .arg(lines.size())
                .toStdString());
    // Indexes 1 and 3 are the second and fourth lines, taken untrimmed.
    return {path, lines, lines.at(1), lines.at(3)};
}

QStringList stationFileFolders(const QString& workingFolder) {
    QString configuration = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset.
    if (configuration.isEmpty())
        configuration = QDir::homePath() + QStringLiteral("/.config");
    return {workingFolder, configuration + QStringLiteral("/appel"), QStringLiteral("/etc/appel")};
}

StationFile readStationFile(const QStringList& folders) {
    const QString name = QString::fromLatin1(StationFile::fileName);
    QStringList looked;
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        // Anything in the file's place counts as found, a broken link too: it is refused when read.
        std::error_code error;
        // symlink_status does not follow links, so a broken link counts as found.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path.toStdString(), error))) {
            looked.append(QDir::toNativeSeparators(QDir(folder).absolutePath()));
            continue;
        }
        // Once a folder has an entry, no later folder is tried, even when reading that entry
        // fails.
        return stationFileFromLines(path, decodeStationFile(readBounded(path)));
    }
    throw StationFileError(QStringLiteral("Fichier %1 introuvable : cherché dans %2")
                               .arg(name, looked.join(QStringLiteral(", ")))
                               .toStdString());
}

StationFile findStationFile(const QString& workingFolder) {
    return readStationFile(stationFileFolders(workingFolder));
}

void useStationDatabase(Connection& connection, const StationFile& file, const QString& user) {
    // Only the database and the user are set here; nothing is opened.
    connection.setDatabase(file.databaseLocation);
    connection.setUser(user);
}

} // namespace store
