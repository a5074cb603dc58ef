/*
 * Keeps the options an Announcer speaks with: apply copies language, chime and a clamped lead-in
 * from the settings and reloads the lab recordings only when needed, and announce passes those
 * options and the device to announceTicket.
 */
#include "announce/Announcer.h"

#include "platform/services/WavePlayer.h"

namespace announce {

void Announcer::apply(const StationSettings& settings, bool reloadRecordings) {
    current.language = settings.language;
    current.chime = settings.chime;
    current.leadInMs = std::clamp(settings.leadInMs, 0, StationSettings::maxLeadInMs);
    if (!loaded || reloadRecordings || settings.recordings != lab.folder()) {
        lab = Recordings::load(settings.recordings, embeddedClipNames());
        loaded = true;
    }
    // With no usable file, recordings stays null and every clip comes from the embedded resources.
    current.recordings = lab.usedCount() > 0 ? &lab : nullptr;
    device = settings.device;
    player.useDevice(device);
}

void Announcer::announce(int number, std::optional<int> desk) {
    // Set each time: another announcer (the settings dialog's test) may share the player.
    player.useDevice(device);
    announceTicket(number, player, current, desk);
}

} // namespace announce
