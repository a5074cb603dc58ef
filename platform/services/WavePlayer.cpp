/*
 * Parses a WAVE image held in memory and plays it through ALSA. readWaveFormat walks the RIFF
 * chunks and returns the format together with a view of the sample bytes inside the caller's
 * image. AlsaWavePlayer keeps one PCM open across the clips of an announcement and reopens it only
 * when a clip's channels, rate or sample size differ. It drains and closes the PCM when the
 * announcement ends, or after a clip played outside one. Device errors are thrown as
 * SoundDeviceError with a French message.
 */
#include "platform/services/WavePlayer.h"

#include "platform/services/SystemErrorText.h"

#include <alsa/asoundlib.h>
#include <cstdint>
#include <cstring>

namespace {

quint32 readU32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    // RIFF stores numbers little-endian: the bytes 10 27 00 00 give 0x2710, that is 10000.
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

quint16 readU16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint16(b[0] | b[1] << 8);
}

bool isTag(const char* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// alsa-lib prints its own complaints (no card, unknown PCM) on stderr; the station reports none.
void ignoreAlsaMessages(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_format_t alsaFormat(int bitsPerSample) {
    switch (bitsPerSample) {
    // WAVE stores 8-bit samples unsigned and wider ones signed, all little-endian; 24-bit samples
    // are packed in three bytes.
    case 8:
        return SND_PCM_FORMAT_U8;
    case 16:
        return SND_PCM_FORMAT_S16_LE;
    case 24:
        return SND_PCM_FORMAT_S24_3LE;
    case 32:
        return SND_PCM_FORMAT_S32_LE;
    default:
        return SND_PCM_FORMAT_UNKNOWN;
    }
}

// How far ahead of the speaker the clips are written; draining waits this long at most.
constexpr unsigned latencyMicroseconds = 100000;

} // namespace

std::optional<WaveFormat> readWaveFormat(QByteArrayView image) {
    const char* base = image.data();
    const qsizetype size = image.size();
    if (size < 12 || !isTag(base, "RIFF") || !isTag(base + 8, "WAVE"))
        return std::nullopt;
    // The chunks end where the RIFF size says, or at the end of the image if it says more.
    const qsizetype end = std::min<qsizetype>(size, qsizetype(readU32(base + 4)) + 8);

    std::optional<WaveFormat> format;
    qsizetype pos = 12;
    while (pos + 8 <= end) {
        const char* chunk = base + pos;
        const qsizetype length = readU32(chunk + 4);
        // end - pos - 8 is the room left after this 8-byte header; a body longer than that is
        // rejected.
        if (length > end - pos - 8)
            return std::nullopt; // a chunk that runs past the image
        const char* body = chunk + 8;
        if (isTag(chunk, "fmt ")) {
            if (length < 16 || readU16(body) != 1) // 1: integer PCM
                return std::nullopt;
            WaveFormat f;
            f.channels = readU16(body + 2);
            f.sampleRate = int(readU32(body + 4));
            const quint32 byteRate = readU32(body + 8);
            f.blockAlign = readU16(body + 12);
            f.bitsPerSample = readU16(body + 14);
            // For 2 channels of 16 bits at 44100 Hz, the block is 4 bytes and the byte rate is
            // 176400; any mismatch rejects the file.
            if (f.channels < 1 || f.channels > 8 || f.sampleRate < 1000 || f.sampleRate > 384000 ||
                alsaFormat(f.bitsPerSample) == SND_PCM_FORMAT_UNKNOWN ||
                f.blockAlign != f.channels * f.bitsPerSample / 8 ||
                byteRate != quint32(f.sampleRate) * quint32(f.blockAlign))
                return std::nullopt;
            format = f;
        } else if (isTag(chunk, "data")) {
            if (!format)
                return std::nullopt; // samples of an unknown format
            // A trailing partial frame is cut off: 10 bytes with blockAlign 4 keep 8.
            format->samples = QByteArrayView(body, length - length % format->blockAlign);
            return format;
        }
        // A body of odd length is followed by one pad byte, so chunks start at even offsets.
        pos += 8 + length + (length & 1);
    }
    return std::nullopt;
}

WavePlayer::~WavePlayer() = default;

AlsaWavePlayer::AlsaWavePlayer() {
    snd_lib_error_set_handler(ignoreAlsaMessages);
}

AlsaWavePlayer::~AlsaWavePlayer() {
    close();
}

void AlsaWavePlayer::beginAnnouncement() {
    close();
    inAnnouncement = true;
}

void AlsaWavePlayer::play(const QString&, QByteArrayView waveImage) {
    const std::optional<WaveFormat> format = readWaveFormat(waveImage);
    if (!format)
        return;
    // When openFor or write throws, the PCM has already been closed and cleared, so the skipped
    // close below is not needed.
    openFor(*format);
    write(*format);
    if (!inAnnouncement)
        close();
}

void AlsaWavePlayer::prepare(QByteArrayView waveImage) {
    // Opens the device for a clip's format without writing, so that play with the same format
    // finds it open; an unreadable image is ignored.
    if (const std::optional<WaveFormat> format = readWaveFormat(waveImage))
        openFor(*format);
}

void AlsaWavePlayer::endAnnouncement() noexcept {
    close();
    inAnnouncement = false;
}

void AlsaWavePlayer::useDevice(const QString& name) {
    close();
    // An empty name falls back to default; the new device is opened by the next clip.
    deviceName = name.isEmpty() ? QStringLiteral("default") : name;
}

void AlsaWavePlayer::fail(const char* what, int alsaError) {
    // ALSA's own codes start far above the system's; its texts are English.
    const QString why = -alsaError < SND_ERROR_BEGIN
                            ? systemErrorText(-alsaError)
                            : QStringLiteral("erreur ALSA : %1")
                                  .arg(QString::fromLocal8Bit(snd_strerror(alsaError)));
    throw SoundDeviceError(QStringLiteral("Pas de son : le périphérique audio « %1 » %2 (%3)")
                               .arg(deviceName, QString::fromUtf8(what), why)
                               .toStdString());
}

void AlsaWavePlayer::openFor(const WaveFormat& format) {
    // The device name need not be compared, because useDevice closes the PCM whenever it changes.
    if (pcm && openChannels == format.channels && openRate == format.sampleRate &&
        openBits == format.bitsPerSample)
        return;
    close(); // a clip in another format: finish the previous one first
    if (const int error =
            snd_pcm_open(&pcm, deviceName.toLocal8Bit().constData(), SND_PCM_STREAM_PLAYBACK, 0);
        error < 0) {
        pcm = nullptr;
        fail("ne s'ouvre pas", error);
    }
    // The 1 lets alsa-lib resample in software when the device lacks the clip's rate.
    if (const int error = snd_pcm_set_params(
            pcm, alsaFormat(format.bitsPerSample), SND_PCM_ACCESS_RW_INTERLEAVED,
            unsigned(format.channels), unsigned(format.sampleRate), 1, latencyMicroseconds);
        error < 0) {
        snd_pcm_close(pcm);
        pcm = nullptr;
        fail("refuse le format des annonces", error);
    }
    openChannels = format.channels;
    openRate = format.sampleRate;
    openBits = format.bitsPerSample;
}

void AlsaWavePlayer::write(const WaveFormat& format) {
    const char* data = format.samples.data();
    snd_pcm_uframes_t left = snd_pcm_uframes_t(format.samples.size() / format.blockAlign);
    while (left > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, left);
        if (written < 0) {
            // An underrun or a suspend: recover and go on. A device that went away (a television
            // unplugged) ends the announcement.
            if (const int error = snd_pcm_recover(pcm, int(written), 1); error < 0) {
                snd_pcm_drop(pcm);
                snd_pcm_close(pcm);
                pcm = nullptr;
                openChannels = openRate = openBits = 0;
                fail("s'est interrompu", error);
            }
            continue;
        }
        // writei may write fewer frames than asked; the pointer moves by the bytes of the frames
        // actually written.
        data += written * format.blockAlign;
        left -= snd_pcm_uframes_t(written);
    }
}

void AlsaWavePlayer::close() noexcept {
    if (!pcm)
        return;
    // Drain waits for the queued frames to play out before the close, so the end of the clip is
    // heard.
    snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    pcm = nullptr;
    openChannels = openRate = openBits = 0;
}
