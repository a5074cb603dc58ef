/*
 * Reads and writes the station's INI file through QSettings. loadSettings and loadRoomSettings
 * check the file's type and size and open it. They then pass each known key through a Reader,
 * which replaces a default only when the key is present and valid, and otherwise appends a French
 * problem sentence. Absent keys keep their defaults without a word. saveSettings rewrites the
 * whole file from a StationSettings and carries the room group over unchanged. languageCode and
 * whereCode give the texts written and compared.
 */
#include "platform/services/StationSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <vector>

namespace {

// A settings file is a few lines; anything far larger is not one of ours.
constexpr qint64 maxFileSize = 64 * 1024;

// Group/key paths as QSettings reads them in an INI file: the part before the slash is the
// [section].
const char* const keyRecentCalls = "display/recentCalls";
const char* const keyScreen = "display/screen";
const char* const keyLanguage = "announce/language";
const char* const keyChime = "announce/chime";
const char* const keyLeadIn = "announce/leadInMs";
const char* const keyRecordings = "announce/recordings";
const char* const keyDevice = "announce/device";
const char* const keyWhere = "announce/where";
const char* const keyAnnounceRoom = "announce/room";
const char* const keyDatabaseUser = "database/user";
const char* const keyRoomScreen = "room/screen";
const char* const keyRoomRecentCalls = "room/recentCalls";
const char* const keyRoomSpeakDesk = "room/speakDesk";
const char* const keyRoomLabName = "room/labName";
const char* const keyRoomWebPort = "room/webPort";
const char* const keyRoomWebAddress = "room/webAddress";
const char* const keyRoomWebClients = "room/webClients";
const char* const keyRoomWebClientsPerAddress = "room/webClientsPerAddress";
const char* const keyRoomWebVoice = "room/webVoice";
const char* const keyRoomName = "room/name";
const char* const keyRoomMaxDelay = "room/maxDelay";
const char* const keyRoomSpeakDeskCalls = "room/speakDeskCalls";
const char* const roomGroup = "room";

// QSettings turns a value with commas into a list; the station's values are plain texts.
QString text(const QSettings& ini, const char* key) {
    // For an unquoted value a,b, QSettings returns the list [a, b]; joining gives one text again,
    // so the checks see what was written.
    const QVariant value = ini.value(QLatin1String(key));
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// Validates keys one at a time against a read-only QSettings and appends to the caller's problem
// list. Both are held by reference, so a Reader must not outlive them.
class Reader {
public:
    Reader(const QSettings& file, QStringList& found) : ini(file), problems(found) {}

    void readBool(const char* key, bool& target) {
        if (!ini.contains(QLatin1String(key)))
            return;
        // Case and surrounding spaces are ignored, so " TRUE " reads as true; yes or on is
        // rejected, and the target is left unchanged.
        const QString value = text(ini, key).trimmed().toLower();
        if (value == QLatin1String("true") || value == QLatin1String("1"))
            target = true;
        else if (value == QLatin1String("false") || value == QLatin1String("0"))
            target = false;
        else
            reject(key, QStringLiteral("true ou false"));
    }

    void readLeadIn(int& target) { readNumber(keyLeadIn, target, 0, StationSettings::maxLeadInMs); }

    void readNumber(const char* key, int& target, int lowest, int highest) {
        if (!ini.contains(QLatin1String(key)))
            return;
        bool ok = false;
        // toInt accepts only a whole decimal number in int range. Values such as 1.5, 12ms or an
        // overflowing number set ok to false and are rejected like an out-of-range one. For
        // example, room/webPort=70000 leaves the port at its default and adds a problem.
        const int value = text(ini, key).trimmed().toInt(&ok);
        if (ok && value >= lowest && value <= highest)
            target = value;
        else
            reject(key, QStringLiteral("un nombre de %1 à %2").arg(lowest).arg(highest));
    }

    void readLanguage(AnnounceLanguage& target) {
        if (!ini.contains(QLatin1String(keyLanguage)))
            return;
        const QString value = text(ini, keyLanguage).trimmed();
        // Codes are compared exactly after trimming, so letter case matters: AR is rejected.
        if (value == QLatin1String("ar"))
            target = AnnounceLanguage::Arabic;
        else if (value == QLatin1String("fr"))
            target = AnnounceLanguage::French;
        else if (value == QLatin1String("ar+fr"))
            target = AnnounceLanguage::ArabicThenFrench;
        else
            reject(keyLanguage, QStringLiteral("ar, fr ou ar+fr"));
    }

    void readWhere(AnnounceWhere& target) {
        if (!ini.contains(QLatin1String(keyWhere)))
            return;
        const QString value = text(ini, keyWhere).trimmed();
        // Accepts exactly the texts whereCode returns, so what saveSettings writes reads back.
        if (value == whereCode(AnnounceWhere::Station))
            target = AnnounceWhere::Station;
        else if (value == whereCode(AnnounceWhere::Room))
            target = AnnounceWhere::Room;
        else
            reject(keyWhere, QStringLiteral("station ou room"));
    }

    // A name or a path: any text without control characters.
    void readText(const char* key, QString& target, bool emptyAllowed) {
        if (!ini.contains(QLatin1String(key)))
            return;
        const QString value = text(ini, key).trimmed();
        // Trimming has already removed whitespace at the ends; this catches control characters
        // such as a tab inside the value.
        const bool control = std::any_of(value.begin(), value.end(), [](QChar c) {
            return c.category() == QChar::Other_Control;
        });
        // With emptyAllowed set, display/screen= with nothing after it is accepted and sets the
        // field back to empty.
        if (control || (value.isEmpty() && !emptyAllowed))
            reject(key, emptyAllowed ? QStringLiteral("un texte sans caractère de contrôle")
                                     : QStringLiteral("un nom non vide"));
        else
            target = value;
    }

    // An IPv4 or IPv6 address of this machine's interfaces, or 0.0.0.0 / :: for all of them.
    void readAddress(const char* key, QString& target) {
        if (!ini.contains(QLatin1String(key)))
            return;
        const QString value = text(ini, key).trimmed();
        if (QHostAddress(value).isNull())
            reject(key, QStringLiteral("une adresse IP, par exemple 127.0.0.1 ou 0.0.0.0"));
        else
            target = value;
    }

private:
    void reject(const char* key, const QString& expected) {
        // The offending value is cut to 80 characters, so a long value cannot flood the message.
        problems << QStringLiteral("Réglage %1 : valeur « %2 » non valide (attendu : %3) ; "
                                   "valeur par défaut utilisée.")
                        .arg(QLatin1String(key), text(ini, key).left(80), expected);
    }

    const QSettings& ini;
    QStringList& problems;
};

} // namespace

QString defaultSettingsFile() {
    // GenericConfigLocation follows $XDG_CONFIG_HOME and falls back to ~/.config.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("appel/appel.ini"));
}

// Arabic, and any value outside the enum, falls through to the ar return after the switch.
QString languageCode(AnnounceLanguage language) {
    switch (language) {
    case AnnounceLanguage::French:
        return QStringLiteral("fr");
    case AnnounceLanguage::ArabicThenFrench:
        return QStringLiteral("ar+fr");
    case AnnounceLanguage::Arabic:
        break;
    }
    return QStringLiteral("ar");
}

QString whereCode(AnnounceWhere where) {
    return where == AnnounceWhere::Room ? QStringLiteral("room") : QStringLiteral("station");
}

LoadedSettings loadSettings(const QString& file) {
    LoadedSettings loaded;
    const QFileInfo info(file);
    // A missing file is the normal first run: defaults and no problem.
    if (!info.exists())
        return loaded;
    const QString defaults = QStringLiteral("Réglages par défaut utilisés. ");
    // A folder, a device or a file over 64 KiB is reported and not opened.
    if (!info.isFile() || info.size() > maxFileSize) {
        loaded.problems << defaults +
                               QStringLiteral("%1 n'est pas un fichier de réglages.").arg(file);
        return loaded;
    }
    const QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        loaded.problems << defaults +
                               QStringLiteral("Le fichier %1 est illisible ou abîmé.").arg(file);
        return loaded;
    }
    StationSettings& s = loaded.settings;
    Reader read(ini, loaded.problems);
    // Each read leaves its field at the default when the key is absent or invalid; the order of
    // the calls only sets the order of the problem sentences.
    read.readBool(keyRecentCalls, s.recentCalls);
    read.readText(keyScreen, s.screen, true);
    read.readLanguage(s.language);
    read.readBool(keyChime, s.chime);
    read.readLeadIn(s.leadInMs);
    read.readText(keyRecordings, s.recordings, true);
    // The device and the database user may not be empty, unlike the texts above.
    read.readText(keyDevice, s.device, false);
    read.readWhere(s.where);
    read.readText(keyAnnounceRoom, s.room, true);
    read.readText(keyDatabaseUser, s.databaseUser, false);
    return loaded;
}

QString saveSettings(const QString& file, const StationSettings& s) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return QStringLiteral("Impossible de créer le dossier de %1.").arg(file);
    QSettings ini(file, QSettings::IniFormat);
    // The waiting-room screen's group is not the station's to drop.
    ini.beginGroup(QLatin1String(roomGroup));
    std::vector<std::pair<QString, QVariant>> room;
    // childKeys lists only keys directly in [room]; their values are copied out before clear
    // empties the file.
    for (const QString& key : ini.childKeys())
        room.emplace_back(key, ini.value(key));
    ini.endGroup();
    // clear drops every key, the room ones and any others not written below, which is why the room
    // group was copied out first.
    ini.clear();
    ini.beginGroup(QLatin1String(roomGroup));
    for (const auto& [key, value] : room)
        ini.setValue(key, value);
    ini.endGroup();
    ini.setValue(QLatin1String(keyRecentCalls), s.recentCalls);
    ini.setValue(QLatin1String(keyScreen), s.screen);
    ini.setValue(QLatin1String(keyLanguage), languageCode(s.language));
    ini.setValue(QLatin1String(keyChime), s.chime);
    ini.setValue(QLatin1String(keyLeadIn), s.leadInMs);
    ini.setValue(QLatin1String(keyRecordings), s.recordings);
    ini.setValue(QLatin1String(keyDevice), s.device);
    ini.setValue(QLatin1String(keyWhere), whereCode(s.where));
    // An empty room is not written, so the key is absent and reads back as the empty default.
    if (!s.room.isEmpty())
        ini.setValue(QLatin1String(keyAnnounceRoom), s.room);
    ini.setValue(QLatin1String(keyDatabaseUser), s.databaseUser);
    // sync writes to disk and sets status, so a failed write shows only after it.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return QStringLiteral("Impossible d'écrire %1.").arg(file);
    return QString();
}

LoadedRoomSettings loadRoomSettings(const QString& file) {
    // The station part and its problems come first, so room problems follow them in the list.
    LoadedSettings station = loadSettings(file);
    LoadedRoomSettings loaded{station.settings, RoomSettings(), station.problems};
    // A file loadSettings could not use has said so already.
    const QFileInfo info(file);
    // These are the same checks as in loadSettings, repeated so that an unusable file gets no room
    // problems on top of its one sentence. A missing file fails isFile too, so it gives the
    // defaults silently.
    if (!info.isFile() || info.size() > maxFileSize)
        return loaded;
    const QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return loaded;
    Reader read(ini, loaded.problems);
    read.readText(keyRoomScreen, loaded.room.screen, true);
    read.readNumber(keyRoomRecentCalls, loaded.room.recentCalls, 0, RoomSettings::maxRecentCalls);
    read.readBool(keyRoomSpeakDesk, loaded.room.speakDesk);
    read.readText(keyRoomLabName, loaded.room.labName, true);
    read.readNumber(keyRoomWebPort, loaded.room.webPort, 0, 65535);
    read.readAddress(keyRoomWebAddress, loaded.room.webAddress);
    // The lower bound is 1: zero clients is rejected, not read as none.
    read.readNumber(keyRoomWebClients, loaded.room.webClients, 1, RoomSettings::maxWebClients);
    read.readNumber(keyRoomWebClientsPerAddress, loaded.room.webClientsPerAddress, 1,
                    RoomSettings::maxWebClients);
    read.readBool(keyRoomWebVoice, loaded.room.webVoice);
    read.readText(keyRoomName, loaded.room.name, false);
    read.readNumber(keyRoomMaxDelay, loaded.room.maxDelaySeconds, 1,
                    RoomSettings::maxMaxDelaySeconds);
    read.readBool(keyRoomSpeakDeskCalls, loaded.room.speakDeskCalls);
    return loaded;
}
