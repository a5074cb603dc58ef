#include "store/TextCodec.h"

#include "store/DbText.h"

#include <QStringDecoder>
#include <QUtf8StringView>
#include <array>

namespace store {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned bytes map to the C1
// controls of the same value, as Windows itself does.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString decodeWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(windows1252High[byte - 0x80])
                                               : QChar::fromLatin1(c);
    }
    return text;
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result is taken: a discarded result checks nothing.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Boards decode thousands of short values per build: a check without a decoder object, then one
// conversion, costs a fraction of a decoder per value.
QString decodeUtf8OrWindows1252(const QByteArray& bytes) {
    if (QUtf8StringView(bytes).isValidUtf8())
        return QString::fromUtf8(bytes);
    return decodeWindows1252(bytes);
}

QString DbText::toString() const {
    return charSet == CharSetWin1252 ? decodeWindows1252(bytes) : decodeUtf8OrWindows1252(bytes);
}

} // namespace store
