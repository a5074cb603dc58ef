#pragma once

#include "announce/Announce.h"
#include "announce/Recordings.h"
#include "platform/services/StationSettings.h"

class WavePlayer;

namespace announce {

// Speaks ticket numbers as the station's settings say: language, chime, lead-in, the lab's
// recordings and the sound device. Without settings applied it speaks exactly like
// announceTicket(number, player).
class Announcer {
public:
    explicit Announcer(WavePlayer& speaker) : player(speaker) {}
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    // Takes the settings; the recordings folder is read again when it changed (or when
    // `reloadRecordings` asks for it, as after the lab replaced files in the same folder).
    void apply(const StationSettings& settings, bool reloadRecordings = false);
    // Throws NumberNotSpeakable or ResourceNotFound before any sound, as announceTicket does.
    // With a desk, the announcement ends with it.
    void announce(int number, std::optional<int> desk = std::nullopt);

    const Options& options() const { return current; }
    const Recordings& recordings() const { return lab; }

private:
    WavePlayer& player;
    Options current;
    Recordings lab;
    QString device = QStringLiteral("default");
    bool loaded = false;
};

} // namespace announce
