#pragma once

#include "platform/services/WavePlayer.h"

#include <functional>

namespace room {

// Passes the clips on to the room's player and says once per announcement when its sound starts:
// the device has been opened for the first clip, so nothing is reported for a device that cannot
// play. Runs on the voice's thread.
class SoundStartPlayer final : public WavePlayer {
public:
    explicit SoundStartPlayer(WavePlayer& inner) : player(inner) {}

    void setStartReport(std::function<void()> report) { started = std::move(report); }

    void beginAnnouncement() override;
    void play(const QString& clipName, QByteArrayView waveImage) override;
    void endAnnouncement() noexcept override { player.endAnnouncement(); }
    void useDevice(const QString& deviceName) override { player.useDevice(deviceName); }
    void prepare(QByteArrayView waveImage) override { player.prepare(waveImage); }

private:
    WavePlayer& player;
    std::function<void()> started;
    bool reported = false;
};

} // namespace room
