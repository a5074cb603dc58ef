#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <stdexcept>

// What a WAVE image holds, as far as playing it needs: the PCM format and where the samples are.
struct WaveFormat {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    QByteArrayView samples; // points into the image
};

// Reads a RIFF WAVE image of uncompressed PCM. Returns nothing when the header is damaged or
// describes something else, so that a bad clip is skipped instead of played as noise.
std::optional<WaveFormat> readWaveFormat(QByteArrayView image);

// The sound device could not be opened, or stopped taking sound: nothing more is heard. The
// message is French and names the device.
struct SoundDeviceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Plays WAVE images from memory, synchronously: play() returns when the clip has been handed
// over, endAnnouncement() when the last one has been heard. The clips of one announcement are
// played between beginAnnouncement() and endAnnouncement(), so a player can keep the device open
// across them and leave no gap. A damaged clip is skipped; a device that cannot play throws
// SoundDeviceError, so that a call is never taken for heard when it was not.
class WavePlayer {
public:
    virtual ~WavePlayer();

    virtual void beginAnnouncement() {}
    virtual void play(const QString& clipName, QByteArrayView waveImage) = 0;
    virtual void endAnnouncement() noexcept {}
    // The sound device to play on from the next announcement on; players without devices
    // ignore it.
    virtual void useDevice(const QString& deviceName) { Q_UNUSED(deviceName); }
    // Within an announcement: opens the device for that clip's format without playing it, so that
    // a device that cannot play throws here; players without devices do nothing.
    virtual void prepare(QByteArrayView waveImage) { Q_UNUSED(waveImage); }
};

struct _snd_pcm;

// The ALSA player, on the "default" device unless told another. A device that does not exist, is
// unplugged or refuses the clip's format throws SoundDeviceError at the first clip.
class AlsaWavePlayer final : public WavePlayer {
public:
    AlsaWavePlayer();
    ~AlsaWavePlayer() override;
    AlsaWavePlayer(const AlsaWavePlayer&) = delete;
    AlsaWavePlayer& operator=(const AlsaWavePlayer&) = delete;

    void beginAnnouncement() override;
    void play(const QString& clipName, QByteArrayView waveImage) override;
    void endAnnouncement() noexcept override;
    void useDevice(const QString& deviceName) override;
    void prepare(QByteArrayView waveImage) override;
    const QString& device() const { return deviceName; }

private:
    void openFor(const WaveFormat& format);
    void write(const WaveFormat& format);
    void close() noexcept;
    [[noreturn]] void fail(const char* what, int alsaError);

    _snd_pcm* pcm = nullptr;
    QString deviceName = QStringLiteral("default");
    bool inAnnouncement = false;
    int openChannels = 0;
    int openRate = 0;
    int openBits = 0;
};
