/*
 * Builds and converts WAVE images in the clip format. toClipFormat checks a parsed image's length
 * and passes an image already in the format straight through. Any other image is averaged to mono
 * doubles, resampled with a tabulated windowed-sinc filter and rounded back to 16 bits. waveImage
 * writes the 44-byte header around 16-bit samples, and silenceImage uses it with zeroed samples.
 */
#include "announce/ClipFormat.h"

#include "platform/services/WavePlayer.h"

#include <QtMath>
#include <cmath>
#include <numeric>
#include <vector>

namespace announce {

namespace {

// Little-endian, as RIFF requires: 0x12345678 is written as the bytes 78 56 34 12.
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
        // 8-bit WAVE samples are unsigned with 128 as zero: 0 gives -1.0 and 255 gives 127/128.
        return (int(p[0]) - 128) / 128.0;
    case 16:
        return qint16(p[0] | p[1] << 8) / 32768.0;
    case 24:
        // The three bytes go to the top of a 32-bit word and are shifted back down to carry the
        // sign: bytes 00 00 80 give -8388608, so -1.0.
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
        // Channels are averaged, not summed, so the mix stays within [-1, 1).
        mono[size_t(f)] = sum / format.channels;
    }
    return mono;
}

// The windowed-sinc kernel, tabulated once per conversion so that the inner loop does no
// trigonometry (a 10 s recording would otherwise take seconds).
class Kernel {
public:
    static constexpr int halfWidth = 16;

    // 512 points per input sample out to halfWidth samples. The last entry stays zero, so
    // interpolation past the edge falls to zero.
    Kernel() : table(size_t(halfWidth * steps + 2), 0.0) {
        for (size_t i = 0; i + 1 < table.size(); ++i) {
            const double x = double(i) / steps;
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            // A raised-cosine window that reaches zero at x = halfWidth.
            table[i] = sinc * (0.5 + 0.5 * std::cos(M_PI * x / halfWidth));
        }
    }

    double at(double x) const {
        const double position = std::abs(x) * steps;
        const size_t i = size_t(position);
        if (i + 1 >= table.size())
            return 0.0;
        const double f = position - double(i);
        return table[i] * (1 - f) + table[i + 1] * f;
    }

private:
    static constexpr int steps = 512;
    std::vector<double> table;
};

// Windowed-sinc rate conversion; when lowering the rate the filter also cuts what the new rate
// cannot carry, so a 44.1 kHz recording does not alias. The output samples fall on a few
// fractional positions between input samples (80 for 44.1 kHz), so the coefficients of each
// position are computed once and the inner loop only multiplies and adds.
std::vector<double> resample(const std::vector<double>& in, int fromRate) {
    if (fromRate == clipRate)
        return in;
    const Kernel kernel;
    // The cutoff is in input-sample units. For 48 kHz input it is 0.5 × 0.95 = 0.475, so the
    // kernel is stretched to reach ceil(16 / 0.475) = 34 samples on each side. When the rate is
    // raised, it stays 0.95.
    const double cutoff = std::min(1.0, double(clipRate) / fromRate) * 0.95;
    const qsizetype reach = qsizetype(std::ceil(Kernel::halfWidth / cutoff));
    const qsizetype taps = 2 * reach + 2;
    const qint64 divisor = std::gcd(qint64(fromRate), qint64(clipRate));
    // Output i sits at i × fromRate / clipRate input samples, whose fraction takes only clipRate /
    // gcd values: for 44100 Hz the gcd is 300, giving 80 phases.
    const qint64 phases = clipRate / divisor;
    std::vector<double> coefficients(size_t(phases * taps));
    for (qint64 p = 0; p < phases; ++p)
        for (qsizetype j = 0; j < taps; ++j)
            coefficients[size_t(p * taps + j)] =
                kernel.at((double(j - reach) - double(p) / double(phases)) * cutoff) * cutoff;

    // Rounds down: 1000 samples at 44100 Hz give 1000 × 24000 / 44100 = 544 frames.
    const size_t outFrames = size_t(qint64(in.size()) * clipRate / fromRate);
    const qsizetype inFrames = qsizetype(in.size());
    std::vector<double> out(outFrames, 0.0);
    for (size_t i = 0; i < outFrames; ++i) {
        const qint64 position = qint64(i) * fromRate; // in units of 1/clipRate input samples
        const qsizetype whole = qsizetype(position / clipRate);
        // The remainder is a multiple of divisor, since both rates are, so dividing gives the
        // exact phase index.
        const qint64 phase = (position % clipRate) / divisor;
        const double* c = &coefficients[size_t(phase * taps)];
        double sum = 0;
        // Taps outside the input are skipped, treating the signal as zero before its start and
        // after its end.
        const qsizetype first = std::max<qsizetype>(whole - reach, 0);
        const qsizetype last = std::min<qsizetype>(whole - reach + taps - 1, inFrames - 1);
        for (qsizetype k = first; k <= last; ++k)
            sum += in[size_t(k)] * c[k - (whole - reach)];
        out[i] = sum;
    }
    return out;
}

QByteArray to16Bits(const std::vector<double>& samples) {
    QByteArray bytes;
    bytes.reserve(qsizetype(samples.size() * 2));
    for (double v : samples) {
        // Clamped because filter overshoot can pass 1; scaling by 32767 maps -1.0 to -32767.
        const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        putU16(bytes, quint16(qint16(s)));
    }
    return bytes;
}

} // namespace

QByteArray waveImage(const QByteArray& samples16) {
    QByteArray b("RIFF");
    // Counts everything after this field: "WAVE", the 8-byte fmt header with its 16-byte body, the
    // 8-byte data header and the samples.
    putU32(b, quint32(4 + 8 + 16 + 8 + samples16.size()));
    b += "WAVEfmt ";
    putU32(b, 16);
    putU16(b, 1); // integer PCM
    putU16(b, 1);
    putU32(b, clipRate);
    // Byte rate and block align for one 16-bit channel: two bytes per frame.
    putU32(b, clipRate * 2);
    putU16(b, 2);
    putU16(b, 16);
    b += "data";
    putU32(b, quint32(samples16.size()));
    return b + samples16;
}

QByteArray silenceImage(int milliseconds) {
    // 250 ms gives 250 × 24000 / 1000 = 6000 frames, so 12000 zero bytes.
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
    // Measured at the file's own rate, before conversion.
    if (frames > qsizetype(format->sampleRate) * maxClipSeconds) {
        *why = QStringLiteral("l'enregistrement dure plus de %1 secondes").arg(maxClipSeconds);
        return {};
    }
    // Already mono 16-bit at clipRate: the samples are kept unchanged under a fresh header.
    if (format->channels == 1 && format->sampleRate == clipRate && format->bitsPerSample == 16)
        return waveImage(format->samples.toByteArray());
    return waveImage(to16Bits(resample(monoSamples(*format), format->sampleRate)));
}

} // namespace announce
