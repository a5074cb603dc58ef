// The spoken announcement: which clips a ticket number composes, the clips themselves, and the
// real ALSA path, captured through a file sink.
#include "CapturedSound.h"
#include "RecordingWavePlayer.h"
#include "StationTestMain.h"
#include "announce/Announce.h"
#include "announce/Announcer.h"
#include "announce/ClipFormat.h"
#include "announce/Recordings.h"
#include "platform/services/SoundDevices.h"
#include "platform/services/WavePlayer.h"

#include <QDir>
#include <QFile>
#include <QResource>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace {

quint32 u32(const QByteArray& b, qsizetype at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}

quint16 u16(const QByteArray& b, qsizetype at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

void putU32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void putU16(QByteArray& b, qsizetype at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

QStringList allClipNames() {
    QStringList names{QStringLiteral("TADKIRA"), QStringLiteral("WA")};
    for (int n = 0; n <= 100; ++n)
        names << QStringLiteral("FA%1").arg(n);
    for (int n = 200; n <= 900; n += 100)
        names << QStringLiteral("FA%1").arg(n);
    names << QStringLiteral("FA1000") << QStringLiteral("FA2000") << QStringLiteral("ALAF")
          << QStringLiteral("ALFA") << QStringLiteral("FAC200");
    return names;
}

QByteArray clipBytes(const QString& name) {
    const QByteArrayView view = announce::voiceClip(name);
    return QByteArray(view.data(), view.size());
}

QByteArray samplesOf(const QString& name) {
    const auto format = readWaveFormat(announce::voiceClip(name));
    return format ? format->samples.toByteArray() : QByteArray();
}

// A small valid image: fmt, LIST/INFO, data, like the clips.
QByteArray smallWave() {
    QByteArray fmt(16, '\0');
    putU16(fmt, 0, 1);
    putU16(fmt, 2, 1);
    putU32(fmt, 4, 24000);
    putU32(fmt, 8, 48000);
    putU16(fmt, 12, 2);
    putU16(fmt, 14, 16);
    QByteArray info("INFOINAM\x04\0\0\0abc\0", 16);
    QByteArray data(200, '\x11');
    QByteArray body = "WAVE";
    body += "fmt " + QByteArray("\x10\0\0\0", 4) + fmt;
    QByteArray listSize(4, '\0');
    putU32(listSize, 0, quint32(info.size()));
    body += "LIST" + listSize + info;
    QByteArray dataSize(4, '\0');
    putU32(dataSize, 0, quint32(data.size()));
    body += "data" + dataSize + data;
    QByteArray riffSize(4, '\0');
    putU32(riffSize, 0, quint32(body.size()));
    return "RIFF" + riffSize + body;
}

// A player that keeps the format of every image it is given, to check that an announcement never
// needs a second device opening.
class FormatRecordingPlayer final : public WavePlayer {
public:
    void play(const QString& clipName, QByteArrayView waveImage) override {
        clips << clipName;
        const auto format = readWaveFormat(waveImage);
        formats << (format ? QStringLiteral("%1/%2/%3")
                                 .arg(format->channels)
                                 .arg(format->sampleRate)
                                 .arg(format->bitsPerSample)
                           : QStringLiteral("unreadable"));
        samples << (format ? format->samples.toByteArray() : QByteArray());
    }
    void useDevice(const QString& name) override { device = name; }

    QStringList clips;
    QStringList formats;
    QList<QByteArray> samples;
    QString device;
};

// A WAVE image of integer PCM with the given layout and samples (one value per channel and
// frame, already interleaved).
QByteArray pcmWave(int channels, int rate, const QList<qint16>& interleaved) {
    QByteArray data;
    for (qint16 v : interleaved) {
        data += char(v & 0xFF);
        data += char((v >> 8) & 0xFF);
    }
    QByteArray fmt(16, '\0');
    putU16(fmt, 0, 1);
    putU16(fmt, 2, quint16(channels));
    putU32(fmt, 4, quint32(rate));
    putU32(fmt, 8, quint32(rate * channels * 2));
    putU16(fmt, 12, quint16(channels * 2));
    putU16(fmt, 14, 16);
    QByteArray sizes(8, '\0');
    putU32(sizes, 0, 16);
    putU32(sizes, 4, quint32(data.size()));
    QByteArray body = "WAVEfmt " + sizes.left(4) + fmt + "data" + sizes.mid(4) + data;
    QByteArray riff(4, '\0');
    putU32(riff, 0, quint32(body.size()));
    return "RIFF" + riff + body;
}

// A tone of the given length as 16-bit samples.
QList<qint16> tone(int rate, int channels, int milliseconds, double hertz) {
    QList<qint16> out;
    const int frames = rate * milliseconds / 1000;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out << qint16(8000 * std::sin(2 * M_PI * hertz * i / rate));
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

constexpr qsizetype fmtBody = 20;                          // after RIFF, size, WAVE, "fmt ", size
constexpr qsizetype listChunk = fmtBody + 16;              // "LIST"
constexpr qsizetype dataChunk = listChunk + 8 + 4 + 8 + 4; // "data" of smallWave()

} // namespace

class TestAnnounce : public QObject {
    Q_OBJECT

private:
    QTemporaryDir work;
    std::optional<CapturedSound> sound;
    QString noDeviceConfig;

    // Points alsa-lib at a configuration of our own; it re-reads it when the path changes.
    void useAlsaConfig(const QString& path) {
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(path));
    }

    QByteArray takeCapture() { return sound->take(); }

private slots:
    void initTestCase() {
        QVERIFY(work.isValid());
        sound.emplace(work.path());
        noDeviceConfig = work.filePath(QStringLiteral("no-device.conf"));
        QFile none(noDeviceConfig);
        QVERIFY(none.open(QIODevice::WriteOnly));
        none.write("pcm.!default { type hw; card 7 }\n");
        none.close();
    }

    void composition_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("clips");
        auto row = [](int n, std::initializer_list<const char*> names) {
            QTest::addRow("%d", n) << n << (QStringList{QStringLiteral("TADKIRA")} + clips(names));
        };
        row(0, {"FA0"});
        row(7, {"FA7"});
        row(42, {"FA42"});
        row(99, {"FA99"});
        row(100, {"FA100"});
        row(101, {"FA100", "WA", "FA1"});
        row(105, {"FA100", "WA", "FA5"});
        row(110, {"FA100", "WA", "FA10"});
        row(120, {"FA100", "WA", "FA20"});
        row(200, {"FA200"});
        row(305, {"FA300", "WA", "FA5"});
        row(999, {"FA900", "WA", "FA99"});
        // Thousands: alf for one, alfan for two, alaf after 3 to 10, the accusative alfan (ALFA)
        // after 11 to 99, alf again after a hundred; "wa" before the rest.
        row(1000, {"FA1000"});
        row(1001, {"FA1000", "WA", "FA1"});
        row(1010, {"FA1000", "WA", "FA10"});
        row(1100, {"FA1000", "WA", "FA100"});
        row(1234, {"FA1000", "WA", "FA200", "WA", "FA34"});
        row(2000, {"FA2000"});
        row(2001, {"FA2000", "WA", "FA1"});
        row(2005, {"FA2000", "WA", "FA5"});
        row(3000, {"FA3", "ALAF"});
        row(10000, {"FA10", "ALAF"});
        row(10200, {"FA10", "ALAF", "WA", "FA200"});
        row(11000, {"FA11", "ALFA"});
        row(21000, {"FA21", "ALFA"});
        row(80000, {"FA80", "ALFA"});
        row(99999, {"FA99", "ALFA", "WA", "FA900", "WA", "FA99"});
        row(100000, {"FA100", "FA1000"});
        row(101000, {"FA100", "FA1000", "WA", "FA1000"});
        row(102000, {"FA100", "FA1000", "WA", "FA2000"});
        row(103000, {"FA100", "WA", "FA3", "ALAF"});
        row(111000, {"FA100", "WA", "FA11", "ALFA"});
        row(123456, {"FA100", "WA", "FA23", "ALFA", "WA", "FA400", "WA", "FA56"});
        row(200000, {"FAC200", "FA1000"}); // mi'ata alf: two hundred loses its n
        row(201000, {"FAC200", "FA1000", "WA", "FA1000"});
        row(202500, {"FAC200", "FA1000", "WA", "FA2000", "WA", "FA500"});
        row(210000, {"FA200", "WA", "FA10", "ALAF"});
        row(300000, {"FA300", "FA1000"});
        row(999999, {"FA900", "WA", "FA99", "ALFA", "WA", "FA900", "WA", "FA99"});
    }

    void composition() {
        QFETCH(int, number);
        QFETCH(QStringList, clips);
        QCOMPARE(announce::clipNames(number), clips);
        RecordingWavePlayer player;
        announce::announceTicket(number, player);
        QCOMPARE(player.clips, clips);
        QCOMPARE(player.events.first(), QStringLiteral("begin"));
        QCOMPARE(player.events.last(), QStringLiteral("end"));
    }

    void unspeakableNumberPlaysNothing_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        const QString negative = QStringLiteral("Ticket %1 : un numéro négatif ne peut pas être "
                                                "annoncé");
        const QString tooLarge = QStringLiteral("Ticket %1 : numéro trop grand pour être annoncé");
        for (int n : {-3, -1, INT_MIN})
            QTest::addRow("%d", n) << n << negative.arg(n);
        for (int n : {1000000, 1000001, 1234567, INT_MAX})
            QTest::addRow("%d", n) << n << tooLarge.arg(n);
    }

    void unspeakableNumberPlaysNothing() {
        QFETCH(int, number);
        QFETCH(QString, message);
        // The number the error carries and its text; nothing when the number was spoken.
        auto refusal = [](auto compose) {
            try {
                compose();
            } catch (const announce::NumberNotSpeakable& error) {
                return QStringLiteral("%1: %2")
                    .arg(error.number())
                    .arg(QString::fromUtf8(error.what()));
            }
            return QString();
        };
        const QString expected = QStringLiteral("%1: %2").arg(number).arg(message);
        QCOMPARE(refusal([&] { announce::clipNames(number); }), expected);
        QCOMPARE(refusal([&] { announce::frenchClipNames(number); }), expected);
        RecordingWavePlayer player;
        QCOMPARE(refusal([&] { announce::announceTicket(number, player); }), expected);
        // Through the station's announcer, with every sound before the number on: not even the
        // lead-in or the chime is played, and the device is not opened.
        announce::Announcer announcer(player);
        StationSettings settings;
        settings.language = AnnounceLanguage::ArabicThenFrench;
        settings.chime = true;
        settings.leadInMs = 200;
        announcer.apply(settings);
        QCOMPARE(refusal([&] { announcer.announce(number); }), expected);
        QCOMPARE(player.events, QStringList());
    }

    void frenchComposition_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("clips");
        auto row = [](int n, std::initializer_list<const char*> names) {
            QTest::addRow("%d", n) << n << (QStringList{QStringLiteral("TICKET")} + clips(names));
        };
        row(0, {"FR0"});
        row(7, {"FR7"});
        row(71, {"FR71"}); // soixante et onze
        row(80, {"FR80"}); // quatre-vingts
        row(91, {"FR91"}); // quatre-vingt-onze
        row(100, {"FR100"});
        row(101, {"FR100", "FR1"});   // cent un
        row(180, {"FR100", "FR80"});  // cent quatre-vingts
        row(200, {"FR200"});          // deux cents
        row(201, {"FRC200", "FR1"});  // deux cent un
        row(271, {"FRC200", "FR71"}); // deux cent soixante et onze
        row(305, {"FRC300", "FR5"});
        row(380, {"FRC300", "FR80"}); // trois cent quatre-vingts
        row(391, {"FRC300", "FR91"});
        row(900, {"FR900"});
        row(999, {"FRC900", "FR99"});
        // "mille", invariable, after its count; no "un mille"; no s on cent or vingt before it.
        row(1000, {"FR1000"});
        row(1001, {"FR1000", "FR1"});
        row(1080, {"FR1000", "FR80"});  // mille quatre-vingts
        row(1100, {"FR1000", "FR100"}); // mille cent
        row(1200, {"FR1000", "FR200"}); // mille deux cents
        row(1234, {"FR1000", "FRC200", "FR34"});
        row(2000, {"FR2", "FR1000"});
        row(2001, {"FR2", "FR1000", "FR1"});
        row(3000, {"FR3", "FR1000"});
        row(10000, {"FR10", "FR1000"});
        row(11000, {"FR11", "FR1000"});
        row(21000, {"FR21", "FR1000"}); // vingt et un mille
        row(71000, {"FR71", "FR1000"});
        row(80000, {"FRC80", "FR1000"});         // quatre-vingt mille
        row(80080, {"FRC80", "FR1000", "FR80"}); // quatre-vingt mille quatre-vingts
        row(81000, {"FR81", "FR1000"});
        row(99999, {"FR99", "FR1000", "FRC900", "FR99"});
        row(100000, {"FR100", "FR1000"}); // cent mille
        row(101000, {"FR100", "FR1", "FR1000"});
        row(123456, {"FR100", "FR23", "FR1000", "FRC400", "FR56"});
        row(180000, {"FR100", "FRC80", "FR1000"});
        row(200000, {"FRC200", "FR1000"}); // deux cent mille
        row(280000, {"FRC200", "FRC80", "FR1000"});
        row(999999, {"FRC900", "FR99", "FR1000", "FRC900", "FR99"});
    }

    void frenchComposition() {
        QFETCH(int, number);
        QFETCH(QStringList, clips);
        QCOMPARE(announce::frenchClipNames(number), clips);
        for (const QString& name : clips)
            QVERIFY2(!announce::voiceClip(name).isEmpty(), qPrintable(name));
    }

    // The thousands and the rest are composed apart, so 0 to 999 and every count of thousands
    // cover every name a number up to 999 999 can ask for.
    void everyNumberHasItsClips() {
        const QStringList embedded = announce::embeddedClipNames();
        for (int n = 0; n <= 999; ++n)
            for (int number : {n, n * 1000})
                for (const QString& name :
                     announce::clipNames(number) + announce::frenchClipNames(number))
                    QVERIFY2(embedded.contains(name), qPrintable(name));
    }

    void embeddedClipsShareOneFormat() {
        const QStringList names = announce::embeddedClipNames();
        QVERIFY(names.contains(QStringLiteral("CHIME")));
        QVERIFY(names.contains(QStringLiteral("TICKET")));
        for (const QString& name : names) {
            const auto format = readWaveFormat(announce::voiceClip(name));
            QVERIFY2(format, qPrintable(name));
            QCOMPARE(format->channels, 1);
            QCOMPARE(format->sampleRate, 24000);
            QCOMPARE(format->bitsPerSample, 16);
        }
    }

    void optionsCompose_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("chime");
        QTest::addColumn<int>("leadInMs");
        QTest::addColumn<QStringList>("clips");
        const int ar = int(AnnounceLanguage::Arabic);
        const int fr = int(AnnounceLanguage::French);
        const int both = int(AnnounceLanguage::ArabicThenFrench);
        QTest::newRow("defaults") << ar << false << 0 << clips({"TADKIRA", "FA300", "WA", "FA5"});
        QTest::newRow("french") << fr << false << 0 << clips({"TICKET", "FRC300", "FR5"});
        QTest::newRow("arabic then french")
            << both << false << 0
            << clips({"TADKIRA", "FA300", "WA", "FA5", "TICKET", "FRC300", "FR5"});
        QTest::newRow("chime") << ar << true << 0
                               << clips({"CHIME", "TADKIRA", "FA300", "WA", "FA5"});
        QTest::newRow("lead-in and chime")
            << fr << true << 400 << clips({"SILENCE", "CHIME", "TICKET", "FRC300", "FR5"});
    }

    void optionsCompose() {
        QFETCH(int, language);
        QFETCH(bool, chime);
        QFETCH(int, leadInMs);
        QFETCH(QStringList, clips);
        announce::Options options;
        options.language = AnnounceLanguage(language);
        options.chime = chime;
        options.leadInMs = leadInMs;
        FormatRecordingPlayer player;
        announce::announceTicket(305, player, options);
        QCOMPARE(player.clips, clips);
        // One format throughout: the device is opened once.
        QCOMPARE(player.formats.count(QStringLiteral("1/24000/16")), player.formats.size());
        if (leadInMs > 0)
            QCOMPARE(player.samples.first(), QByteArray(leadInMs * 48, '\0'));
    }

    void missingClipSaysTheTicketCannotBeSpoken() {
        try {
            announce::voiceClip(QStringLiteral("FA-5"));
            QFAIL("no error for a missing clip");
        } catch (const announce::ResourceNotFound& error) {
            const QString text = QString::fromUtf8(error.what());
            QVERIFY2(
                text.startsWith(QStringLiteral("Ce numéro de ticket ne peut pas être annoncé")),
                qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("FA-5")));
        }
    }

    // The exact bytes the device gets for silence + chime + clips, in one stream.
    void alsaPlaysLeadInChimeAndClipsInOneStream() {
        sound->use();
        takeCapture();
        AlsaWavePlayer player;
        announce::Options options;
        options.chime = true;
        options.leadInMs = 250;
        announce::announceTicket(42, player, options);
        const QByteArray expected =
            QByteArray(250 * 48, '\0') + samplesOf(QStringLiteral("CHIME")) +
            samplesOf(QStringLiteral("TADKIRA")) + samplesOf(QStringLiteral("FA42"));
        const QByteArray captured = takeCapture();
        QCOMPARE(captured.size(), expected.size());
        QVERIFY(captured == expected);
    }

    void alsaPlaysOnTheChosenDevice() {
        // "lab" captures; the default device does not exist.
        const QString config = work.filePath(QStringLiteral("named.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("pcm.!default { type hw; card 7 }\n" +
                   fileSinkDevice(QStringLiteral("lab"), sound->capturePath()).toUtf8());
        file.close();
        useAlsaConfig(config);
        takeCapture();
        AlsaWavePlayer player;
        QVERIFY_THROWS_EXCEPTION(SoundDeviceError, announce::announceTicket(7, player));
        QCOMPARE(takeCapture(), QByteArray());
        player.useDevice(QStringLiteral("lab"));
        announce::announceTicket(7, player);
        QVERIFY(takeCapture() ==
                samplesOf(QStringLiteral("TADKIRA")) + samplesOf(QStringLiteral("FA7")));
        player.useDevice(QString()); // back to the default
        QCOMPARE(player.device(), QStringLiteral("default"));
    }

    void alsaListsItsPlaybackDevices() {
        const QString config = work.filePath(QStringLiteral("hints.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("pcm.!default { type null }\n"
                   "pcm.lab { type null; hint { show on; description \"Lab TV\" } }\n"
                   "pcm.mic { type null; hint { show on; description \"Mic\"; "
                   "device_input 1 } }\n");
        file.close();
        useAlsaConfig(config);
        const QStringList devices = alsaPlaybackDevices();
        QCOMPARE(devices.first(), QStringLiteral("default"));
        QCOMPARE(devices.count(QStringLiteral("default")), 1);
        QVERIFY2(devices.contains(QStringLiteral("lab")),
                 qPrintable(devices.join(QLatin1Char(','))));
    }

    void recordingsFolder() {
        QTemporaryDir folder;
        const QString dir = folder.path();
        const QList<qint16> mono = tone(24000, 1, 300, 440);
        writeFile(dir + QStringLiteral("/FA7.wav"), pcmWave(1, 24000, mono));          // good
        writeFile(dir + QStringLiteral("/FA8.wav"), pcmWave(1, 24000, mono).left(30)); // damaged
        writeFile(dir + QStringLiteral("/TADKIRA.wav"),
                  pcmWave(2, 44100, tone(44100, 2, 500, 440)));                  // stereo 44.1k
        writeFile(dir + QStringLiteral("/FA5000.wav"), pcmWave(1, 24000, mono)); // no such clip
        writeFile(dir + QStringLiteral("/notes.txt"), "hello");
        // A pipe under a clip's name must not block the station's start.
        QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("/FA9.wav")).constData(), 0600),
                 0);
        // FA42.wav is missing: the embedded clip speaks.

        const announce::Recordings lab =
            announce::Recordings::load(dir, announce::embeddedClipNames());
        QVERIFY(lab.folderProblem().isEmpty());
        QHash<QString, announce::RecordingCheck> byFile;
        for (const auto& check : lab.checks())
            byFile.insert(check.file, check);
        QCOMPARE(byFile.size(), 6);
        QVERIFY(!byFile[QStringLiteral("FA9.wav")].used);
        QVERIFY(byFile[QStringLiteral("FA7.wav")].used);
        QVERIFY(byFile[QStringLiteral("TADKIRA.wav")].used);
        QVERIFY(!byFile[QStringLiteral("FA8.wav")].used);
        QVERIFY(byFile[QStringLiteral("FA8.wav")].reason.contains(QStringLiteral("WAVE")));
        QVERIFY(!byFile[QStringLiteral("FA5000.wav")].used);
        QVERIFY(!byFile[QStringLiteral("notes.txt")].used);
        QCOMPARE(lab.usedCount(), 2);

        // The stereo 44.1 kHz file was converted: half a second at 24 kHz mono.
        const auto converted = readWaveFormat(*lab.clip(QStringLiteral("TADKIRA")));
        QVERIFY(converted);
        QCOMPARE(converted->channels, 1);
        QCOMPARE(converted->sampleRate, 24000);
        QVERIFY(qAbs(converted->samples.size() - 24000) <= 2);
        // Same tone, same level: RMS of a 8000-amplitude sine, away from the edges.
        double power = 0;
        const auto* pcm = reinterpret_cast<const qint16*>(converted->samples.data());
        for (int i = 1000; i < 11000; ++i)
            power += double(pcm[i]) * pcm[i];
        const double rms = std::sqrt(power / 10000);
        QVERIFY2(qAbs(rms - 8000 / std::sqrt(2.0)) < 0.02 * 8000 / std::sqrt(2.0),
                 qPrintable(QString::number(rms)));
        // The good file is kept sample for sample.
        QCOMPARE(readWaveFormat(*lab.clip(QStringLiteral("FA7")))->samples.toByteArray(),
                 readWaveFormat(pcmWave(1, 24000, mono))->samples.toByteArray());

        announce::Options options;
        options.recordings = &lab;
        options.chime = true;
        FormatRecordingPlayer player;
        announce::announceTicket(7, player, options);
        QCOMPARE(player.clips, clips({"CHIME", "TADKIRA", "FA7"}));
        QCOMPARE(player.formats.count(QStringLiteral("1/24000/16")), 3);
        QCOMPARE(player.samples[2], readWaveFormat(pcmWave(1, 24000, mono))->samples.toByteArray());
        announce::announceTicket(42, player, options); // no FA42 recording: embedded
        QCOMPARE(player.samples.last(), samplesOf(QStringLiteral("FA42")));
        announce::announceTicket(8, player, options); // damaged FA8: embedded
        QCOMPARE(player.samples.last(), samplesOf(QStringLiteral("FA8")));
    }

    void recordingsFolderMissing() {
        const announce::Recordings lab = announce::Recordings::load(
            work.filePath(QStringLiteral("no-such-folder")), announce::embeddedClipNames());
        QVERIFY(!lab.folderProblem().isEmpty());
        QCOMPARE(lab.usedCount(), 0);
        QVERIFY(!lab.clip(QStringLiteral("FA7")));
    }

    void announcerFollowsTheSettings() {
        FormatRecordingPlayer player;
        announce::Announcer announcer(player);
        announcer.announce(305); // nothing applied: as announceTicket
        QCOMPARE(player.clips, announce::clipNames(305));
        StationSettings settings;
        settings.language = AnnounceLanguage::ArabicThenFrench;
        settings.chime = true;
        settings.leadInMs = 100;
        settings.device = QStringLiteral("hdmi:CARD=PCH,DEV=0");
        announcer.apply(settings);
        QCOMPARE(player.device, settings.device);
        player.clips.clear();
        announcer.announce(71);
        QCOMPARE(player.clips, clips({"SILENCE", "CHIME", "TADKIRA", "FA71", "TICKET", "FR71"}));
    }

    void everyClipIsEmbeddedInTheStatedFormat_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : allClipNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyClipIsEmbeddedInTheStatedFormat() {
        QFETCH(QString, name);
        const QResource resource(QStringLiteral(":/voice/%1.wav").arg(name));
        announce::voiceClip(name); // registers the clips
        QVERIFY(resource.isValid());
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);

        const QByteArray b = clipBytes(name);
        QFile source(QStringLiteral(TEST_DATA_DIR "/../../resources/voice/%1.wav").arg(name));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(b, source.readAll());

        // RIFF, fmt (16 bytes), LIST/INFO, data, nothing after.
        QCOMPARE(b.left(4), QByteArray("RIFF"));
        QCOMPARE(qsizetype(u32(b, 4)), b.size() - 8);
        QCOMPARE(b.mid(8, 4), QByteArray("WAVE"));
        QCOMPARE(b.mid(12, 4), QByteArray("fmt "));
        QCOMPARE(u32(b, 16), 16u);
        QCOMPARE(u16(b, 20), quint16(1));  // PCM
        QCOMPARE(u16(b, 22), quint16(1));  // mono
        QCOMPARE(u32(b, 24), 24000u);      // samples per second
        QCOMPARE(u32(b, 28), 48000u);      // bytes per second
        QCOMPARE(u16(b, 32), quint16(2));  // block align
        QCOMPARE(u16(b, 34), quint16(16)); // bits per sample
        QCOMPARE(b.mid(36, 4), QByteArray("LIST"));
        const qsizetype listSize = u32(b, 40);
        QCOMPARE(b.mid(44, 4), QByteArray("INFO"));
        const qsizetype data = 44 + listSize + (listSize & 1);
        QCOMPARE(b.mid(data, 4), QByteArray("data"));
        const qsizetype dataSize = u32(b, data + 4);
        QCOMPARE(data + 8 + dataSize, b.size());
        const double seconds = double(dataSize) / 48000;
        QVERIFY2(seconds > 0.2 && seconds < 2.0, qPrintable(QString::number(seconds)));

        const auto format = readWaveFormat(b);
        QVERIFY(format);
        QCOMPARE(format->samples.size(), dataSize);
        QCOMPARE(format->samples.data(), b.constData() + data + 8);
    }

    void damagedHeaderIsRejected_data() {
        QTest::addColumn<QByteArray>("image");
        const QByteArray good = smallWave();
        auto damaged = [&](const char* what, auto change) {
            QByteArray b = good;
            change(b);
            QTest::newRow(what) << b;
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("riff header only") << good.left(12);
        QTest::newRow("cut inside fmt") << good.left(30);
        QTest::newRow("cut inside data") << good.left(good.size() - 50);
        damaged("not RIFF", [](QByteArray& b) { b.replace(0, 4, "RIFX"); });
        damaged("not WAVE", [](QByteArray& b) { b.replace(8, 4, "AVI "); });
        damaged("float samples", [](QByteArray& b) { putU16(b, fmtBody, 3); });
        damaged("no channels", [](QByteArray& b) { putU16(b, fmtBody + 2, 0); });
        damaged("rate zero", [](QByteArray& b) { putU32(b, fmtBody + 4, 0); });
        damaged("byte rate wrong", [](QByteArray& b) { putU32(b, fmtBody + 8, 12345); });
        damaged("block align wrong", [](QByteArray& b) { putU16(b, fmtBody + 12, 7); });
        damaged("12 bits", [](QByteArray& b) { putU16(b, fmtBody + 14, 12); });
        damaged("fmt too short", [](QByteArray& b) { putU32(b, 16, 8); });
        damaged("chunk size past the end",
                [](QByteArray& b) { putU32(b, listChunk + 4, 1u << 30); });
        damaged("data size past the end",
                [](QByteArray& b) { putU32(b, dataChunk + 4, 0xFFFFFFF0u); });
        damaged("data before fmt", [](QByteArray& b) { b.replace(12, 4, "junk"); });
        damaged("no data chunk", [](QByteArray& b) { b.replace(dataChunk, 4, "date"); });
    }

    void damagedHeaderIsRejected() {
        QFETCH(QByteArray, image);
        QVERIFY(readWaveFormat(smallWave()));
        QVERIFY(!readWaveFormat(image));

        // The real player skips it: nothing reaches the device, no crash.
        sound->use();
        sound->take();
        AlsaWavePlayer player;
        player.beginAnnouncement();
        player.play(QStringLiteral("DAMAGED"), image);
        player.endAnnouncement();
        QCOMPARE(takeCapture(), QByteArray());
    }

    void alsaPlaysTheClipSamples_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("305") << 305;
        QTest::newRow("999") << 999;
        QTest::newRow("7") << 7;
    }

    void alsaPlaysTheClipSamples() {
        QFETCH(int, number);
        sound->use();
        takeCapture();
        AlsaWavePlayer player;
        announce::announceTicket(number, player);
        QByteArray expected;
        for (const QString& name : announce::clipNames(number))
            expected += samplesOf(name);
        const QByteArray captured = takeCapture();
        QCOMPARE(captured.size(), expected.size());
        QVERIFY(captured == expected);
    }

    void alsaPlaysNothingForAnUnspeakableNumber() {
        sound->use();
        takeCapture();
        AlsaWavePlayer player;
        QVERIFY_THROWS_EXCEPTION(announce::NumberNotSpeakable,
                                 announce::announceTicket(-3, player));
        QVERIFY_THROWS_EXCEPTION(announce::NumberNotSpeakable,
                                 announce::announceTicket(1000000, player));
        QCOMPARE(takeCapture(), QByteArray());
    }

    // A device that does not open (none at all, a name that exists nowhere, a television
    // unplugged) stops the announcement with a message naming it; the next one tries again.
    void alsaWithoutDeviceSaysWhichOne_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("named");
        QTest::newRow("default, no card") << QString() << QStringLiteral("« default »");
        QTest::newRow("unknown name") << QStringLiteral("hdmi:CARD=Absent,DEV=0")
                                      << QStringLiteral("« hdmi:CARD=Absent,DEV=0 »");
    }

    void alsaWithoutDeviceSaysWhichOne() {
        QFETCH(QString, device);
        QFETCH(QString, named);
        useAlsaConfig(noDeviceConfig);
        AlsaWavePlayer player;
        player.useDevice(device);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                announce::announceTicket(999, player);
                QFAIL("a missing device was taken for heard");
            } catch (const SoundDeviceError& error) {
                const QString text = QString::fromUtf8(error.what());
                QVERIFY2(text.startsWith(QStringLiteral("Pas de son")), qPrintable(text));
                QVERIFY2(text.contains(named), qPrintable(text));
                // The system's reason in French, not the C library's English.
                QVERIFY2(!text.contains(QStringLiteral("No such")), qPrintable(text));
            }
        }
        QVERIFY_THROWS_EXCEPTION(
            SoundDeviceError,
            player.play(QStringLiteral("WA"), announce::voiceClip(QStringLiteral("WA"))));
        QCOMPARE(takeCapture(), QByteArray());
    }

    // Through the announcer, as the station speaks: the device of its settings is named.
    void announcerPassesTheMissingDeviceOn() {
        useAlsaConfig(noDeviceConfig);
        AlsaWavePlayer player;
        announce::Announcer announcer(player);
        StationSettings settings;
        settings.device = QStringLiteral("plughw:5,0");
        announcer.apply(settings);
        try {
            announcer.announce(12);
            QFAIL("a missing device was taken for heard");
        } catch (const SoundDeviceError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("« plughw:5,0 »")),
                     error.what());
        }
    }

    void alsaClipOutsideAnAnnouncement() {
        sound->use();
        takeCapture();
        AlsaWavePlayer player;
        player.play(QStringLiteral("WA"), announce::voiceClip(QStringLiteral("WA")));
        player.play(QStringLiteral("FA5"), announce::voiceClip(QStringLiteral("FA5")));
        QVERIFY(takeCapture() ==
                samplesOf(QStringLiteral("WA")) + samplesOf(QStringLiteral("FA5")));
    }
};

STATION_TEST_MAIN(TestAnnounce)
#include "test_announce.moc"
