/*
 * Starts the list with default, then walks ALSA's PCM name hints. It adds each named device that
 * can play, skipping null, input-only devices and duplicates, and frees the hint array before
 * returning.
 */
#include "platform/services/SoundDevices.h"

#include <alsa/asoundlib.h>

namespace {

QString hint(void* entry, const char* field) {
    char* value = snd_device_name_get_hint(entry, field);
    const QString text = value ? QString::fromLocal8Bit(value) : QString();
    // snd_device_name_get_hint returns an allocated copy, so it is freed here; free on null does
    // nothing.
    free(value);
    return text;
}

} // namespace

QStringList alsaPlaybackDevices() {
    QStringList devices{QStringLiteral("default")};
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints)
        return devices;
    for (void** entry = hints; *entry; ++entry) {
        const QString name = hint(*entry, "NAME");
        const QString direction = hint(*entry, "IOID"); // empty: both ways
        if (name.isEmpty() || name == QLatin1String("null") || direction == QLatin1String("Input"))
            continue;
        if (!devices.contains(name))
            devices << name;
    }
    snd_device_name_free_hint(hints);
    return devices;
}
