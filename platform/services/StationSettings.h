#pragma once

#include <QString>
#include <QStringList>

// The language the ticket number is spoken in.
enum class AnnounceLanguage { Arabic, French, ArabicThenFrench };

// Who speaks the station's calls: the station itself, or the waiting-room screen, which hears
// of them through the calls table.
enum class AnnounceWhere { Station, Room };

// The station's own options, kept in appel/appel.ini in the user's configuration folder. Every
// default is the station's behaviour without the file.
struct StationSettings {
    bool recentCalls = false; // display/recentCalls
    QString screen;           // display/screen: a screen name; empty: chosen by the station
    AnnounceLanguage language = AnnounceLanguage::Arabic; // announce/language: ar, fr, ar+fr
    bool chime = false;                                   // announce/chime
    int leadInMs = 0;                                     // announce/leadInMs, 0 to 3000
    QString recordings;                           // announce/recordings: a folder; empty: none
    QString device = QStringLiteral("default");   // announce/device: an ALSA device name
    AnnounceWhere where = AnnounceWhere::Station; // announce/where: station, room
    // announce/room: the waiting room (its room/name) this station's calls are for; empty: any.
    QString room;
    // database/user: the Firebird user the station connects as; the password comes from the
    // password file or ISC_PASSWORD.
    QString databaseUser = QStringLiteral("SYSDBA");

    static constexpr int maxLeadInMs = 3000;

    bool operator==(const StationSettings&) const = default;
};

// What reading the file gave: the settings, and one French sentence per value it could not use
// (that key then keeps its default).
struct LoadedSettings {
    StationSettings settings;
    QStringList problems;
};

// $XDG_CONFIG_HOME/appel/appel.ini, else ~/.config/appel/appel.ini.
QString defaultSettingsFile();

// Reads the file; a missing file gives the defaults without a problem. Never throws: a damaged
// or unreadable file gives the defaults and says so.
LoadedSettings loadSettings(const QString& file);

// Writes every key (replacing the file as a whole). Returns an empty text, or why it failed.
QString saveSettings(const QString& file, const StationSettings& settings);

QString languageCode(AnnounceLanguage language);
QString whereCode(AnnounceWhere where);

// The waiting-room screen's own options, the room/ group of the same file. Its voice follows the
// announce/ keys as the station reads them.
struct RoomSettings {
    QString screen;         // room/screen, as display/screen
    int recentCalls = 6;    // room/recentCalls: the last calls listed, 0 to maxRecentCalls
    bool speakDesk = false; // room/speakDesk: the announcement ends with the desk's number
    // The room served to browsers: room/webPort (0: not served), on room/webAddress, to at most
    // room/webClients pages at once, room/webClientsPerAddress connections from one address;
    // room/webVoice: the pages speak too.
    int webPort = 0;
    QString webAddress = QStringLiteral("127.0.0.1");
    int webClients = 50;
    int webClientsPerAddress = 8;
    bool webVoice = false;
    // room/name: what desks call this room by (announce/room) and how it signs its answers.
    QString name = QStringLiteral("Salle");
    // room/maxDelay: a call is spoken only if it can start within this many seconds of its commit.
    int maxDelaySeconds = 60;
    // room/speakDeskCalls: also speak the calls a desk has spoken itself.
    bool speakDeskCalls = false;
    QString labName = QString(); // room/labName: shown while the room waits for a call

    static constexpr int maxRecentCalls = 12;
    static constexpr int maxMaxDelaySeconds = 300;
    static constexpr int maxWebClients = 1000;

    bool operator==(const RoomSettings&) const = default;
};

struct LoadedRoomSettings {
    StationSettings station;
    RoomSettings room;
    QStringList problems;
};

// Reads the file as loadSettings does, and the room/ group.
LoadedRoomSettings loadRoomSettings(const QString& file);
