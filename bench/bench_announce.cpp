// Figures of the spoken announcement:
//   - each clip's duration, loudness (ITU-R BS.1770 integrated, LUFS) and peak;
//   - the announcement played through the real ALSA player into a sink that consumes the samples
//     at the playback rate, like a sound card: wall time against the sum of the clips' durations,
//     and the longest moment the sink found no samples when it needed some (an audible gap);
//   - the player's own time with an unpaced sink and without a device.
// The paced sink is this program itself, started by alsa-lib's file plugin with --paced-sink.
#include "BenchSupport.h"
#include "announce/Announce.h"
#include "announce/ClipFormat.h"
#include "announce/Recordings.h"
#include "platform/services/WavePlayer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QStringList allClipNames() {
    QStringList names{QStringLiteral("TADKIRA")};
    for (int n = 0; n <= 100; ++n)
        names << QStringLiteral("FA%1").arg(n);
    for (int n = 200; n <= 900; n += 100)
        names << QStringLiteral("FA%1").arg(n);
    names << QStringLiteral("WA") << QStringLiteral("FA1000") << QStringLiteral("FA2000")
          << QStringLiteral("ALAF") << QStringLiteral("ALFA") << QStringLiteral("FAC200");
    return names;
}

std::vector<double> samplesOf(const WaveFormat& format) {
    const auto* p = reinterpret_cast<const unsigned char*>(format.samples.data());
    std::vector<double> x(size_t(format.samples.size() / 2));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = double(qint16(quint16(p[2 * i] | p[2 * i + 1] << 8))) / 32768.0;
    return x;
}

struct Biquad {
    double b0, b1, b2, a1, a2;
    void run(std::vector<double>& x) const {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
};

// The two K-weighting stages of BS.1770, designed for the clip's rate.
void kWeight(std::vector<double>& x, double rate) {
    const double A = std::pow(10.0, 3.999843853973347 / 40);
    double w0 = 2 * M_PI * 1681.974450955533 / rate;
    double alpha = std::sin(w0) / (2 * 0.7071752369554196);
    double c = std::cos(w0), s = 2 * std::sqrt(A) * alpha;
    double a0 = (A + 1) - (A - 1) * c + s;
    Biquad shelf{A * ((A + 1) + (A - 1) * c + s) / a0, -2 * A * ((A - 1) + (A + 1) * c) / a0,
                 A * ((A + 1) + (A - 1) * c - s) / a0, 2 * ((A - 1) - (A + 1) * c) / a0,
                 ((A + 1) - (A - 1) * c - s) / a0};
    w0 = 2 * M_PI * 38.13547087602444 / rate;
    alpha = std::sin(w0) / (2 * 0.5003270373238773);
    c = std::cos(w0);
    a0 = 1 + alpha;
    Biquad highPass{(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0,
                    (1 - alpha) / a0};
    shelf.run(x);
    highPass.run(x);
}

// Integrated loudness with the absolute and relative gates; a clip shorter than one 400 ms
// block is measured as one block.
double loudness(std::vector<double> x, double rate) {
    kWeight(x, rate);
    const size_t block = size_t(0.4 * rate), step = size_t(0.1 * rate);
    std::vector<double> powers;
    auto power = [&](size_t from, size_t n) {
        double sum = 0;
        for (size_t i = from; i < from + n; ++i)
            sum += x[i] * x[i];
        return sum / double(n);
    };
    if (x.size() <= block)
        powers.push_back(power(0, x.size()));
    else
        for (size_t s = 0; s + block <= x.size(); s += step)
            powers.push_back(power(s, block));
    auto lufs = [](double p) { return -0.691 + 10 * std::log10(p); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double p : powers)
            if (p > 0 && lufs(p) > gate) {
                sum += p;
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    const double relativeGate = lufs(gatedMean(-70)) - 10;
    return lufs(gatedMean(relativeGate));
}

double peakDb(const std::vector<double>& x) {
    double peak = 0;
    for (double v : x)
        peak = std::max(peak, std::abs(v));
    return 20 * std::log10(peak);
}

double clipSeconds(const QString& name) {
    const auto format = readWaveFormat(announce::voiceClip(name));
    return double(format->samples.size()) / (format->sampleRate * format->blockAlign);
}

// The sink: reads stdin at `bytesPerSecond` in 2.5 ms slices from the first byte on, with the
// pipe shrunk to one page so the writer cannot run far ahead. Appends to `report`: bytes
// consumed, then the longest and the total time spent waiting for samples that were due.
int pacedSink(int bytesPerSecond, const char* report) {
    fcntl(0, F_SETPIPE_SZ, 4096);
    const int slice = bytesPerSecond / 400;
    std::vector<char> buffer(static_cast<size_t>(slice));
    long long total = 0;
    Clock::duration longestWait{}, totalWait{};
    Clock::time_point start;
    for (long long n = 0;; ++n) {
        if (n > 0)
            std::this_thread::sleep_until(start + n * std::chrono::microseconds(2500));
        int got = 0;
        const auto due = Clock::now();
        while (got < slice) {
            const ssize_t r = read(0, buffer.data() + got, size_t(slice - got));
            if (r <= 0)
                break;
            if (n == 0 && got == 0)
                start = Clock::now();
            got += int(r);
        }
        total += got;
        if (got < slice) // end of stream
            break;
        if (n > 0) {
            const auto wait = Clock::now() - due;
            longestWait = std::max(longestWait, wait);
            totalWait += wait;
        }
    }
    if (FILE* f = std::fopen(report, "a")) {
        using std::chrono::microseconds;
        std::fprintf(
            f, "%lld %lld %lld\n", total,
            static_cast<long long>(std::chrono::duration_cast<microseconds>(longestWait).count()),
            static_cast<long long>(std::chrono::duration_cast<microseconds>(totalWait).count()));
        std::fclose(f);
    }
    return 0;
}

// Points alsa-lib at a configuration file of its own. A new file each time: alsa-lib notices a
// changed path at once, a rewritten file only when its time stamp changes.
void useAlsaConfig(const QTemporaryDir& work, const QString& name, const QString& pcm) {
    const QString path = work.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(pcm.toUtf8());
    file.close();
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(path));
}

// Times play() calls: the longest time between one clip's end of writing and the next one's start
// is the player's own share of any gap.
class TimingPlayer final : public WavePlayer {
public:
    explicit TimingPlayer(WavePlayer& measured) : inner(measured) {}
    void beginAnnouncement() override {
        inner.beginAnnouncement();
        lastEnd = {};
    }
    void play(const QString& name, QByteArrayView image) override {
        const auto begin = Clock::now();
        if (lastEnd != Clock::time_point{})
            longestBetween = std::max(longestBetween, begin - lastEnd);
        inner.play(name, image);
        lastEnd = Clock::now();
    }
    void endAnnouncement() noexcept override { inner.endAnnouncement(); }
    Clock::duration longestBetween{};

private:
    WavePlayer& inner;
    Clock::time_point lastEnd{};
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A 44.1 kHz stereo 16-bit WAVE image as long as the clip, as a lab's recorder would write it.
QByteArray stereo44k(const QString& clip) {
    const auto format = readWaveFormat(announce::voiceClip(clip));
    const qsizetype frames = format->samples.size() / 2 * 44100 / 24000;
    QByteArray data(frames * 4, '\0');
    for (qsizetype i = 0; i < frames; ++i) {
        const qsizetype from = i * 24000 / 44100 * 2;
        data[4 * i] = data[4 * i + 2] = format->samples[from];
        data[4 * i + 1] = data[4 * i + 3] = format->samples[from + 1];
    }
    QByteArray header("RIFF....WAVEfmt ");
    auto u32 = [](quint32 v) {
        return QByteArray(reinterpret_cast<const char*>(&v), 4); // little-endian machine
    };
    auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    header += u32(16) + u16(1) + u16(2) + u32(44100) + u32(44100 * 4) + u16(4) + u16(16);
    header += "data" + u32(quint32(data.size()));
    QByteArray image = header + data;
    image.replace(4, 4, u32(quint32(image.size() - 8)));
    return image;
}

// The lab's recordings: reading a folder of the Arabic clips recorded at 44.1 kHz stereo
// (converted on load), of the same clips already in the clip format, against only reading the
// same files.
void measureRecordings(QTextStream& out, const QTemporaryDir& work) {
    const QString converted = work.filePath(QStringLiteral("lab-44k"));
    const QString native = work.filePath(QStringLiteral("lab-24k"));
    QDir().mkpath(converted);
    QDir().mkpath(native);
    for (const QString& name : allClipNames()) {
        QFile a(QStringLiteral("%1/%2.wav").arg(converted, name));
        if (a.open(QIODevice::WriteOnly))
            a.write(stereo44k(name));
        QFile b(QStringLiteral("%1/%2.wav").arg(native, name));
        if (b.open(QIODevice::WriteOnly))
            b.write(announce::voiceClip(name).toByteArray());
    }
    const QStringList names = announce::embeddedClipNames();
    auto timeLoad = [&](const QString& folder) {
        const auto begin = Clock::now();
        const announce::Recordings lab = announce::Recordings::load(folder, names);
        const double t = ms(Clock::now() - begin);
        return lab.usedCount() == allClipNames().size() ? t : -1.0;
    };
    auto timeRead = [&](const QString& folder) {
        const auto begin = Clock::now();
        qsizetype bytes = 0;
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
            QFile f(info.filePath());
            if (f.open(QIODevice::ReadOnly))
                bytes += f.readAll().size();
        }
        return bytes > 0 ? ms(Clock::now() - begin) : -1.0;
    };
    std::vector<double> load44, read44, load24, read24;
    for (int run = 0; run < 9; ++run) { // interleaved
        load44.push_back(timeLoad(converted));
        read44.push_back(timeRead(converted));
        load24.push_back(timeLoad(native));
        read24.push_back(timeRead(native));
    }
    out << QStringLiteral("Lab recordings, %1 files, median of 9 (ms): 44.1 kHz stereo: load and "
                          "convert %2, only reading the files %3; 24 kHz mono: load %4, reading "
                          "%5\n\n")
               .arg(allClipNames().size())
               .arg(median(load44), 0, 'f', 1)
               .arg(median(read44), 0, 'f', 1)
               .arg(median(load24), 0, 'f', 1)
               .arg(median(read24), 0, 'f', 1);
    out.flush();
}

// One announcement with every sound option on, through the paced sink already configured: the
// lead-in, the chime and both languages must come out as one stream without a gap.
void measureOptionsPaced(QTextStream& out, TimingPlayer& player, const QString& report) {
    announce::Options options;
    options.language = AnnounceLanguage::ArabicThenFrench;
    options.chime = true;
    options.leadInMs = 500;
    double expected = options.leadInMs / 1000.0;
    for (const QString& clip : announce::announcementClipNames(305, options))
        expected += clipSeconds(clip);
    QFile::remove(report);
    player.longestBetween = {};
    const auto begin = Clock::now();
    announce::announceTicket(305, player, options);
    const double wall = ms(Clock::now() - begin) / 1000;
    QFile sinkReport(report);
    long long bytes = 0, longestWaitUs = 0, totalWaitUs = 0;
    if (sinkReport.open(QIODevice::ReadOnly))
        std::sscanf(sinkReport.readAll().constData(), "%lld %lld %lld", &bytes, &longestWaitUs,
                    &totalWaitUs);
    out << QStringLiteral("305 with lead-in 500 ms, chime, Arabic then French: sounds %1 s, wall "
                          "%2 s, ratio %3, longest wait %4 ms, player between sounds %5 ms (%6 "
                          "bytes, %7 expected)\n\n")
               .arg(expected, 0, 'f', 3)
               .arg(wall, 0, 'f', 3)
               .arg(wall / expected, 0, 'f', 3)
               .arg(longestWaitUs / 1000.0, 0, 'f', 2)
               .arg(ms(player.longestBetween), 0, 'f', 3)
               .arg(bytes)
               .arg(qint64(expected * 48000 + 0.5));
    out.flush();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--paced-sink")
        return pacedSink(std::atoi(argv[2]), argv[3]);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    out << "clip       seconds     LUFS  peak dBFS\n";
    double minLufs = 1e9, maxLufs = -1e9, minSec = 1e9, maxSec = 0;
    for (const QString& name : allClipNames()) {
        const auto format = readWaveFormat(announce::voiceClip(name));
        const std::vector<double> x = samplesOf(*format);
        const double seconds = double(x.size()) / format->sampleRate;
        const double lu = loudness(x, format->sampleRate);
        minLufs = std::min(minLufs, lu);
        maxLufs = std::max(maxLufs, lu);
        minSec = std::min(minSec, seconds);
        maxSec = std::max(maxSec, seconds);
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(name, -8)
                   .arg(seconds, 8, 'f', 3)
                   .arg(lu, 8, 'f', 2)
                   .arg(peakDb(x), 9, 'f', 2);
    }
    out << QStringLiteral("durations %1 s to %2 s; loudness %3 to %4 LUFS (spread %5 LU)\n\n")
               .arg(minSec, 0, 'f', 3)
               .arg(maxSec, 0, 'f', 3)
               .arg(minLufs, 0, 'f', 2)
               .arg(maxLufs, 0, 'f', 2)
               .arg(maxLufs - minLufs, 0, 'f', 2);
    out.flush();

    QTemporaryDir work;
    measureRecordings(out, work);
    const QString report = work.filePath(QStringLiteral("sink.txt"));
    AlsaWavePlayer alsa;
    TimingPlayer player(alsa);

    // Real-time: the sink consumes 48000 bytes/s, as a 24000 Hz 16-bit mono device does.
    useAlsaConfig(work, QStringLiteral("paced.conf"),
                  QStringLiteral("pcm.!default { type file; slave.pcm { type null }; "
                                 "file \"|%1 --paced-sink 48000 %2\"; format \"raw\" }\n")
                      .arg(QCoreApplication::applicationFilePath(), report));
    out << "Real-time sink (ALSA file plugin -> pipe -> consumer at 48000 bytes/s):\n"
        << "number  clips                                          clips s   wall s   ratio  "
           "longest wait ms  "
           "player between clips ms\n";
    double worstRatio = 0, worstWait = 0;
    for (int number : {999, 305, 101, 7, 1234, 123456}) {
        const QStringList clips = announce::clipNames(number);
        double clipsTotal = 0;
        for (const QString& clip : clips)
            clipsTotal += clipSeconds(clip);
        QFile::remove(report);
        player.longestBetween = {};
        const auto begin = Clock::now();
        announce::announceTicket(number, player);
        const double wall = ms(Clock::now() - begin) / 1000;
        QFile sinkReport(report);
        long long bytes = 0, longestWaitUs = 0, totalWaitUs = 0;
        if (sinkReport.open(QIODevice::ReadOnly))
            std::sscanf(sinkReport.readAll().constData(), "%lld %lld %lld", &bytes, &longestWaitUs,
                        &totalWaitUs);
        worstRatio = std::max(worstRatio, wall / clipsTotal);
        worstWait = std::max(worstWait, longestWaitUs / 1000.0);
        out << QStringLiteral("%1  %2 %3 %4 %5 %6 %7   (%8 bytes, %9 expected)\n")
                   .arg(number, 6)
                   .arg(clips.join(QLatin1Char(' ')), -46)
                   .arg(clipsTotal, 8, 'f', 3)
                   .arg(wall, 8, 'f', 3)
                   .arg(wall / clipsTotal, 7, 'f', 3)
                   .arg(longestWaitUs / 1000.0, 16, 'f', 2)
                   .arg(ms(player.longestBetween), 24, 'f', 3)
                   .arg(bytes)
                   .arg(qint64(clipsTotal * 48000 + 0.5));
        out.flush();
    }
    out << QStringLiteral(
               "worst ratio %1 (target <= 1.05); longest gap heard by the sink %2 ms\n\n")
               .arg(worstRatio, 0, 'f', 3)
               .arg(worstWait, 0, 'f', 2);
    measureOptionsPaced(out, player, report);

    // The player's own cost: a sink that takes everything at once, and no device at all.
    useAlsaConfig(work, QStringLiteral("unpaced.conf"),
                  QStringLiteral("pcm.!default { type file; slave.pcm { type null }; "
                                 "file \"|cat > /dev/null\"; format \"raw\" }\n"));
    // A device that does not open throws at the first clip: then it is the failure that is timed.
    QString failure;
    auto timeIt = [&](int runs) {
        failure.clear();
        const auto begin = Clock::now();
        for (int i = 0; i < runs; ++i) {
            try {
                announce::announceTicket(999, alsa);
            } catch (const SoundDeviceError& error) {
                failure = QString::fromUtf8(error.what());
            }
        }
        return ms(Clock::now() - begin) / runs;
    };
    auto failed = [&] {
        return failure.isEmpty() ? QString() : QStringLiteral(" (fails: %1)").arg(failure);
    };
    const double unpaced = timeIt(20);
    out << QStringLiteral("announcing 999 with an unpaced sink: %1 ms per announcement (player "
                          "overhead)%2\n")
               .arg(unpaced, 0, 'f', 2)
               .arg(failed());
    useAlsaConfig(work, QStringLiteral("no-card.conf"),
                  QStringLiteral("pcm.!default { type hw; card 7 }\n"));
    const double noCard = timeIt(20);
    out << QStringLiteral("announcing 999 with a missing card: %1 ms per announcement%2\n")
               .arg(noCard, 0, 'f', 3)
               .arg(failed());
    qunsetenv("ALSA_CONFIG_PATH");
    const double machine = timeIt(20);
    out << QStringLiteral(
               "announcing 999 with this machine's ALSA set-up: %1 ms per announcement%2\n")
               .arg(machine, 0, 'f', 3)
               .arg(failed());
    return 0;
}
