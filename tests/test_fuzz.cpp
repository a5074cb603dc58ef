/*
 * Each slot builds a list of valid or nearly valid seed inputs, then for a fixed number of rounds
 * feeds its reader either random bytes or a Mutator-changed copy of a seed, chosen by the round
 * number. Every slot has its own Mutator, seeded with a different offset of the same constant, so
 * the three input streams differ from each other yet repeat exactly on every run. The wave helper
 * builds well-formed WAVE seeds, and expectedTicket is a separate reference that the ticket
 * parser's result is compared against. A failure message names its round, so the case can be run
 * again.
 */
#include "StationTestMain.h"
#include "board/CallWorkflow.h"
#include "platform/services/WavePlayer.h"
#include "store/StationFile.h"
#include "store/TextCodec.h"

#include <QTest>
#include <climits>
#include <random>

// Seeded, bounded fuzzing of the three readers that take outside bytes: the station file, the
// WAVE header of a voice clip and a ticket number. The same inputs every run; run in the
// sanitizer build, a memory error or undefined behaviour ends the test. Each case also checks
// what the reader promises about its result.
namespace {

// Rounds per slot; with the seed fixed, raising this only appends inputs and leaves the earlier
// rounds unchanged.
constexpr int rounds = 100000;
constexpr unsigned seed = 20261212;

class Mutator {
public:
    // std::mt19937 yields the same sequence for a given seed on every platform, which keeps the
    // inputs reproducible.
    explicit Mutator(unsigned s) : random(s) {}

    // Gives a value from 0 to n - 1, so n must be positive; below(6) gives 0 to 5.
    int below(int n) { return int(random() % unsigned(n)); }

    // A copy of `seedBytes` changed in a few places: bytes flipped, set to edge values, cut,
    // repeated, or a 32-bit field overwritten with a boundary number.
    QByteArray mutate(const QByteArray& seedBytes) {
        QByteArray bytes = seedBytes;
        // One to six changes per copy, so most mutants stay close to their seed.
        const int changes = 1 + below(6);
        for (int i = 0; i < changes; ++i)
            change(bytes);
        return bytes;
    }

    QByteArray randomBytes(int maxSize) {
        // The size runs from 0 to maxSize inclusive, so empty input is among the cases; each byte
        // keeps the low 8 bits of a fresh random number.
        QByteArray bytes(below(maxSize + 1), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random());
        return bytes;
    }

private:
    void change(QByteArray& bytes) {
        static const char edges[] = {'\0',   '\r',   '\n',   '\x7F', '\x80',
                                     '\xC3', '\xEF', '\xFE', '\xFF'};
        static const quint32 numbers[] = {
            0, 1, 2, 7, 8, 15, 16, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF8, 65535, 65536};
        // On an empty array the position is 0, which truncating and inserting can still use; the
        // two cases that write a byte in place check for emptiness themselves.
        const int at = bytes.isEmpty() ? 0 : below(int(bytes.size()));
        switch (below(6)) {
        case 0:
            if (!bytes.isEmpty())
                bytes[at] = char(bytes.at(at) ^ (1 << below(8)));
            break;
        case 1:
            if (!bytes.isEmpty())
                bytes[at] = edges[below(int(sizeof edges))];
            break;
        case 2:
            // Cuts everything from the position on; at position 0 this empties the array.
            bytes.truncate(at);
            break;
        case 3:
            // Inserts up to 15 bytes copied from a random offset of the same array; mid clips at
            // the end, so the copy may be shorter or empty.
            bytes.insert(at, bytes.mid(below(int(bytes.size()) + 1), below(16)));
            break;
        case 4:
            // Writes a boundary number as four little-endian bytes; the start runs from 0 to size
            // - 4, so all four bytes land inside the array.
            if (bytes.size() >= 4) {
                const quint32 n = numbers[below(int(sizeof numbers / sizeof numbers[0]))];
                const int field = below(int(bytes.size()) - 3);
                for (int b = 0; b < 4; ++b)
                    bytes[field + b] = char(n >> (8 * b));
            }
            break;
        default:
            bytes.insert(at, char(random()));
        }
    }

    std::mt19937 random;
};

QByteArray wave(quint16 channels, quint32 rate, quint16 bits, int samples) {
    // Bytes per frame: two 16-bit channels give 4, one 8-bit channel gives 1.
    const quint16 blockAlign = quint16(channels * bits / 8);
    QByteArray body(samples * blockAlign, '\x11');
    QByteArray image;
    const auto u32 = [&image](quint32 v) {
        for (int b = 0; b < 4; ++b)
            image.append(char(v >> (8 * b)));
    };
    const auto u16 = [&image](quint16 v) {
        image.append(char(v));
        image.append(char(v >> 8));
    };
    image.append("RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt header and body (8 +
    // 16), the LIST header and body (8 + 6), the data header (8) and the samples.
    u32(quint32(4 + 8 + 16 + 8 + 6 + 8 + body.size()));
    image.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    // Byte rate; the stereo 16-bit seed gives 44100 × 4 = 176400.
    u32(rate * blockAlign);
    u16(blockAlign);
    u16(bits);
    // A LIST chunk sits between fmt and data, so reaching the samples means passing over a chunk
    // that is not fmt or data.
    image.append("LIST");
    u32(6);
    image.append("INFOab");
    image.append("data");
    u32(quint32(body.size()));
    return image + body;
}

// What the ticket parser must give: an optional sign, decimal digits, a value that fits.
std::optional<int> expectedTicket(const QString& text) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.at(0) == u'-';
    if (!text.isEmpty() && (text.at(0) == u'-' || text.at(0) == u'+'))
        i = 1;
    // An empty string or a bare sign has no digits and is refused.
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        // Only ASCII digits count; the Arabic-Indic digits among the seeds fall outside '0' to '9'
        // and are refused.
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Capping at 2^40 keeps long digit strings from overflowing while staying far above the
        // int range: "99999999999" stops at 1099511627776 and is refused below.
        value = std::min(value * 10 + (c - u'0'), 1LL << 40);
    }
    value = negative ? -value : value;
    // "-2147483648" gives exactly INT_MIN and passes; "2147483648" is one past INT_MAX and is
    // refused.
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return int(value);
}

} // namespace

class TestFuzz : public QObject {
    Q_OBJECT
private slots:
    void stationFile();
    void waveHeader();
    void ticketNumber();
};

void TestFuzz::stationFile() {
    const QByteArray plain = "Poste\r\nAccueil 1\r\n\r\n127.0.0.1:/var/lib/base.fdb\r\n";
    // Seeds cover plain CRLF text, UTF-8 with a BOM, UTF-16 little- and big-endian with BOMs (nine
    // units, hence 18 bytes), Windows-1252 bytes with a lone CR, and UTF-8 holding a four-byte
    // sequence and an encoded surrogate, which is not valid UTF-8.
    const QList<QByteArray> seeds = {
        plain,
        "\xEF\xBB\xBF" + QString::fromUtf8("Poste é\nAccueil\n\nbase.fdb").toUtf8(),
        "\xFF\xFE" +
            QByteArray(reinterpret_cast<const char*>(QStringLiteral("a\r\nb\rc\nd").utf16()), 18),
        QByteArray("\xFE\xFF\0a\0\r\0\n\0b", 10),
        "caf\xE9\rligne\n\x80\x81\x9F\r\n",
        "\xC3\xA9t\xC3\xA9\n\xF0\x9F\x98\x80\n\xED\xA0\x80\n",
    };
    Mutator mutator(seed);
    for (int round = 0; round < rounds; ++round) {
        // Every eighth round uses up to 64 random bytes; the others cycle through the seeds.
        const QByteArray bytes = round % 8 == 0 ? mutator.randomBytes(64)
                                                : mutator.mutate(seeds.at(round % seeds.size()));
        const QStringList lines = store::decodeStationFile(bytes);
        for (const QString& line : lines) {
            if (line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(u'\0')))
                QFAIL(qPrintable(
                    QStringLiteral("round %1: a line keeps a break or a NUL").arg(round)));
        }
        // At most one line more than there are bytes, which leaves room for a single empty line.
        if (lines.size() > bytes.size() + 1)
            QFAIL(qPrintable(QStringLiteral("round %1: more lines than bytes").arg(round)));
        // The codec's two halves agree on what is UTF-8.
        const QString decoded = store::decodeUtf8OrWindows1252(bytes);
        // Valid UTF-8 must decode exactly as Qt's own decoder does, and anything else must go
        // through Windows-1252 as a whole.
        if (store::isValidUtf8(bytes) ? decoded != QString::fromUtf8(bytes)
                                      : decoded != store::decodeWindows1252(bytes))
            QFAIL(qPrintable(QStringLiteral("round %1: UTF-8 or Windows-1252 mixed up: %2")
                                 .arg(round)
                                 .arg(QString::fromLatin1(bytes.toHex(' ')))));
    }
}

void TestFuzz::waveHeader() {
    const QList<QByteArray> seeds = {wave(1, 24000, 16, 40), wave(2, 44100, 16, 9),
                                     wave(1, 8000, 8, 33), wave(2, 48000, 24, 5),
                                     wave(1, 96000, 32, 3)};
    // A different seed, so this stream does not repeat stationFile's inputs.
    Mutator mutator(seed + 1);
    for (int round = 0; round < rounds; ++round) {
        const QByteArray image = round % 8 == 0 ? mutator.randomBytes(128)
                                                : mutator.mutate(seeds.at(round % seeds.size()));
        // A copy of exactly the image's size, so that a read past its end is caught.
        const std::vector<char> exact(image.begin(), image.end());
        const QByteArrayView view(exact.data(), qsizetype(exact.size()));
        const std::optional<WaveFormat> format = readWaveFormat(view);
        // Refusing an image is allowed; only an accepted one has promises to check.
        if (!format)
            continue;
        const bool inside =
            format->samples.data() >= view.data() &&
            format->samples.data() + format->samples.size() <= view.data() + view.size();
        // Whole frames, with blockAlign matching the channels and bit depth: 2 × 24 / 8 = 6.
        const bool whole = format->blockAlign > 0 &&
                           format->samples.size() % format->blockAlign == 0 &&
                           format->blockAlign == format->channels * format->bitsPerSample / 8;
        if (!inside || !whole)
            QFAIL(qPrintable(QStringLiteral("round %1: samples outside the image or not whole "
                                            "frames")
                                 .arg(round)));
    }
}

void TestFuzz::ticketNumber() {
    const QStringList seeds = {
        QStringLiteral("1"),           QStringLiteral("342"),         QStringLiteral("-5"),
        QStringLiteral("+7"),          QStringLiteral("0"),           QStringLiteral("007"),
        QStringLiteral("2147483647"),  QStringLiteral("-2147483648"), QStringLiteral("2147483648"),
        QStringLiteral("99999999999"), QStringLiteral("abc"),         QStringLiteral(""),
        QStringLiteral("1 2"),         QStringLiteral("١٢"),          QStringLiteral("٣")};
    Mutator mutator(seed + 2);
    for (int round = 0; round < rounds; ++round) {
        QString text;
        // Every fourth round reads up to 14 random bytes as at most 7 UTF-16 units, which may
        // include lone surrogates; an odd last byte is dropped.
        if (round % 4 == 0) {
            const QByteArray bytes = mutator.randomBytes(14);
            text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                      bytes.size() / 2);
        } else {
            // A mutated seed is decoded back from UTF-8, so broken sequences become replacement
            // characters that the parser has to refuse.
            text = QString::fromUtf8(mutator.mutate(seeds.at(round % seeds.size()).toUtf8()));
        }
        // The two optionals are compared whole, so acceptance and value must both agree.
        if (CallWorkflow::ticketNumber(text) != expectedTicket(text))
            QFAIL(qPrintable(
                QStringLiteral("round %1: ticket \"%2\" read wrongly").arg(round).arg(text)));
    }
}

STATION_TEST_MAIN(TestFuzz)
#include "test_fuzz.moc"
