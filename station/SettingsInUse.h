#pragma once

#include "announce/Announcer.h"
#include "platform/services/StationSettings.h"

#include <QString>
#include <QStringList>

class WavePlayer;

// The station's options as the settings file says them, and the announcer that speaks with them.
// With no settings file everything behaves as without options.
class SettingsInUse {
public:
    // An empty file name: the user's appel/appel.ini. What cannot be used is said once on the
    // error output.
    SettingsInUse(WavePlayer& player, const QString& settingsFile);

    announce::Announcer& announcer() { return speaker; }
    WavePlayer& player() { return sound; }
    const StationSettings& settings() const { return current.settings; }
    const QStringList& problems() const { return current.problems; }
    const QString& file() const { return fileName; }

    // Reads the file again and applies it to the announcer (recordings read again).
    void reload();

private:
    WavePlayer& sound;
    QString fileName;
    LoadedSettings current;
    announce::Announcer speaker;
};
