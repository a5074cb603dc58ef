#pragma once

#include <QStringList>

// The playback devices ALSA lists (its configured PCM names and the cards' devices), "default"
// first. Asks ALSA each time, so a device plugged in since is there.
QStringList alsaPlaybackDevices();
