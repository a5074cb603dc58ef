#include "announce/ClipFormat.h"

#include "platform/services/WavePlayer.h"

#include <QtMath>
#include <cmath>
#include <vector>

namespace announce {

namespace {

void putU32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

void putU16(QByteArray& b, quint16 v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
}

// One sample of any supported width as a value in [-1, 1).
double sampleAt(const unsigned char* p, int bits) {
    switch (bits) {
    case 8:
        return (int(p[0]) - 128) / 128.0;
    case 16:
        return qint16(p[0] | p[1] << 8) / 32768.0;
    case 24:
        return (qint32(quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24) >> 8) /
               8388608.0;
    default:
        return qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 |
                      quint32(p[3]) << 24) /
               2147483648.0;
    }
}

std::vector<double> monoSamples(const WaveFormat& format) {
    const auto* data = reinterpret_cast<const unsigned char*>(format.samples.data());
    const qsizetype frames = format.samples.size() / format.blockAlign;
    const int width = format.bitsPerSample / 8;
    std::vector<double> mono(size_t(frames), 0.0);
    for (qsizetype f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < format.channels; ++c)
            sum += sampleAt(data + f * format.blockAlign + c * width, format.bitsPerSample);
        mono[size_t(f)] = sum / format.channels;
    }
    return mono;
}

// Windowed-sinc rate conversion; when lowering the rate the filter also cuts what the new rate
// cannot carry, so a 44.1 kHz recording does not alias.
std::vector<double> resample(const std::vector<double>& in, int fromRate) {
    if (fromRate == clipRate)
        return in;
    const double ratio = double(clipRate) / fromRate;
    const double cutoff = std::min(1.0, ratio) * 0.95;
    const int halfWidth = 16;
    const double reach = halfWidth / cutoff;
    const size_t outFrames = size_t(std::floor(double(in.size()) * ratio));
    std::vector<double> out(outFrames, 0.0);
    for (size_t i = 0; i < outFrames; ++i) {
        const double centre = double(i) / ratio;
        const qsizetype first = qsizetype(std::ceil(centre - reach));
        const qsizetype last = qsizetype(std::floor(centre + reach));
        double sum = 0;
        for (qsizetype k = std::max<qsizetype>(first, 0);
             k <= std::min<qsizetype>(last, qsizetype(in.size()) - 1); ++k) {
            const double x = (double(k) - centre) * cutoff;
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double window = 0.5 + 0.5 * std::cos(M_PI * x / halfWidth);
            sum += in[size_t(k)] * sinc * window;
        }
        out[i] = sum * cutoff;
    }
    return out;
}

QByteArray to16Bits(const std::vector<double>& samples) {
    QByteArray bytes;
    bytes.reserve(qsizetype(samples.size() * 2));
    for (double v : samples) {
        const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        putU16(bytes, quint16(qint16(s)));
    }
    return bytes;
}

} // namespace

QByteArray waveImage(const QByteArray& samples16) {
    QByteArray b("RIFF");
    putU32(b, quint32(4 + 8 + 16 + 8 + samples16.size()));
    b += "WAVEfmt ";
    putU32(b, 16);
    putU16(b, 1); // integer PCM
    putU16(b, 1);
    putU32(b, clipRate);
    putU32(b, clipRate * 2);
    putU16(b, 2);
    putU16(b, 16);
    b += "data";
    putU32(b, quint32(samples16.size()));
    return b + samples16;
}

QByteArray silenceImage(int milliseconds) {
    const qsizetype frames = qsizetype(milliseconds) * clipRate / 1000;
    return waveImage(QByteArray(frames * 2, '\0'));
}

QByteArray toClipFormat(QByteArrayView image, QString* why) {
    const std::optional<WaveFormat> format = readWaveFormat(image);
    if (!format) {
        *why = QStringLiteral("ce n'est pas un fichier WAVE en PCM entier, ou il est abîmé");
        return {};
    }
    const qsizetype frames = format->samples.size() / format->blockAlign;
    if (frames == 0) {
        *why = QStringLiteral("le fichier ne contient aucun son");
        return {};
    }
    if (frames > qsizetype(format->sampleRate) * maxClipSeconds) {
        *why = QStringLiteral("l'enregistrement dure plus de %1 secondes").arg(maxClipSeconds);
        return {};
    }
    if (format->channels == 1 && format->sampleRate == clipRate && format->bitsPerSample == 16)
        return waveImage(format->samples.toByteArray());
    return waveImage(to16Bits(resample(monoSamples(*format), format->sampleRate)));
}

} // namespace announce
