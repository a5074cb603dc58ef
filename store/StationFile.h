#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace store {

class Connection;

// The station file could not be used; the message is shown to the receptionist.
struct StationFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The station file as the station uses it: line 2 names the station on the status bar, line 4 is
// the database's location; the other lines are not read but kept.
struct StationFile {
    // The file's own name; only the folders searched vary.
    static constexpr const char* fileName = "Ch.txt";
    // The station needs four short lines; a larger file is refused before it is read whole.
    static constexpr qint64 maximumBytes = 64 * 1024;

    QString path;
    QStringList lines;
    QString stationName;
    QString databaseLocation;
};

// Decodes the bytes of a station file into its lines: a byte-order mark selects UTF-8, UTF-16 LE
// or UTF-16 BE; without one the bytes are UTF-8 where valid, Windows-1252 otherwise. Lines end at
// CR LF, LF or CR; a final line without a break counts; a NUL ends the text; nothing is trimmed.
QStringList decodeStationFile(const QByteArray& bytes);

// The lines as a station file, or an error when fewer than four lines are there.
StationFile stationFileFromLines(const QString& path, const QStringList& lines);

// Where the station file is looked for, in this order: the working folder, the user's
// configuration folder ($XDG_CONFIG_HOME/appel, else ~/.config/appel), then /etc/appel.
QStringList stationFileFolders(const QString& workingFolder);

// Reads the first station file found in the folders; when none has one, the message names every
// folder looked in.
StationFile readStationFile(const QStringList& folders);

// What both programs read at start: the first station file of stationFileFolders(workingFolder).
StationFile findStationFile(const QString& workingFolder);
// Points the connection at the database the station file names, reached as `user` (the password
// comes from the connection's password files); it is opened later.
void useStationDatabase(Connection& connection, const StationFile& file, const QString& user);

} // namespace store
