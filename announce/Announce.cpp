#include "announce/Announce.h"

#include "announce/ClipFormat.h"
#include "announce/Recordings.h"
#include "platform/services/WavePlayer.h"
#include "resources/VoiceClips.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>
#include <QScopeGuard>
#include <limits>

namespace announce {

namespace {

const QString chimeClip = QStringLiteral("CHIME");
const QString leadInClip = QStringLiteral("SILENCE");

void registerClips() {
    static const bool registered = [] {
        initVoiceClips();
        return true;
    }();
    Q_UNUSED(registered);
}

const QString arabicAnd = QStringLiteral("WA");
const QString arabicThousand = QStringLiteral("FA1000");
const QString frenchThousand = QStringLiteral("FR1000");

QString arabicNumber(int number) {
    return QStringLiteral("FA%1").arg(number);
}

// 0 to 999 in Arabic: the hundred, "wa", the remainder.
QStringList arabicBelowThousand(int number) {
    if (number <= 100)
        return {arabicNumber(number)};
    QStringList clips{arabicNumber(number / 100 * 100)};
    if (number % 100 > 0)
        clips << arabicAnd << arabicNumber(number % 100);
    return clips;
}

// 1 to 999 thousands in Arabic, the thousand in the form its count asks for.
QStringList arabicThousands(int count) {
    if (count == 1)
        return {arabicThousand};
    if (count == 2)
        return {QStringLiteral("FA2000")};
    if (count <= 10)
        return {arabicNumber(count), QStringLiteral("ALAF")};
    if (count < 100)
        return {arabicNumber(count), QStringLiteral("ALFA")};
    const int hundred = count / 100 * 100;
    const int rest = count % 100;
    if (rest >= 3)
        return QStringList{arabicNumber(hundred), arabicAnd} + arabicThousands(rest);
    // The hundred takes the thousand itself: "mi'at alf", "mi'ata alf" (two hundred loses its n),
    // and one or two more are the thousand's own forms: "mi'at alf wa alf".
    QStringList clips{hundred == 200 ? QStringLiteral("FAC200") : arabicNumber(hundred),
                      arabicThousand};
    if (rest > 0)
        clips << arabicAnd << arabicThousands(rest);
    return clips;
}

// 0 to 999 in French. Before "mille" the hundreds and eighty take no s: "deux cent mille",
// "quatre-vingt mille".
QStringList frenchBelowThousand(int number, bool beforeThousand) {
    auto frenchNumber = [beforeThousand](int n) {
        return beforeThousand && n == 80 ? QStringLiteral("FRC80") : QStringLiteral("FR%1").arg(n);
    };
    if (number <= 100)
        return {frenchNumber(number)};
    const int hundred = number / 100 * 100;
    const int rest = number % 100;
    // "cent un" but "deux cent un": only the hundred one has no form of its own.
    const bool plural = rest == 0 && !beforeThousand;
    QStringList clips{hundred == 100 || plural ? QStringLiteral("FR%1").arg(hundred)
                                               : QStringLiteral("FRC%1").arg(hundred)};
    if (rest > 0)
        clips << frenchNumber(rest);
    return clips;
}

void checkSpeakable(int number) {
    if (number < 0 || number > largestSpokenNumber)
        throw NumberNotSpeakable(number);
}

} // namespace

ResourceNotFound::ResourceNotFound(const QString& clipName)
    : std::runtime_error(QStringLiteral("Ce numéro de ticket ne peut pas être annoncé : "
                                        "le clip vocal %1 n'existe pas.")
                             .arg(clipName)
                             .toStdString()),
      name(clipName) {}

NumberNotSpeakable::NumberNotSpeakable(int number)
    : std::runtime_error(
          (number < 0 ? QStringLiteral("Ticket %1 : un numéro négatif ne peut pas être annoncé")
                      : QStringLiteral("Ticket %1 : numéro trop grand pour être annoncé"))
              .arg(number)
              .toStdString()),
      ticket(number) {}

QStringList clipNames(int number) {
    checkSpeakable(number);
    QStringList clips{QStringLiteral("TADKIRA")};
    const int thousands = number / 1000;
    const int rest = number % 1000;
    if (thousands == 0)
        return clips + arabicBelowThousand(rest);
    clips << arabicThousands(thousands);
    if (rest > 0)
        clips << arabicAnd << arabicBelowThousand(rest);
    return clips;
}

QStringList frenchClipNames(int number) {
    checkSpeakable(number);
    QStringList clips{QStringLiteral("TICKET")};
    const int thousands = number / 1000;
    const int rest = number % 1000;
    if (thousands == 0)
        return clips + frenchBelowThousand(rest, false);
    // "mille" alone, not "un mille".
    if (thousands > 1)
        clips << frenchBelowThousand(thousands, true);
    clips << frenchThousand;
    if (rest > 0)
        clips << frenchBelowThousand(rest, false);
    return clips;
}

QStringList announcementClipNames(int number, const Options& options, std::optional<int> desk) {
    QStringList clips;
    if (options.chime)
        clips << chimeClip;
    // The desk's number without the opening "ticket number".
    if (options.language != AnnounceLanguage::French) {
        clips << clipNames(number);
        if (desk)
            clips << QStringLiteral("MAKTAB") << clipNames(*desk).mid(1);
    }
    if (options.language != AnnounceLanguage::Arabic) {
        clips << frenchClipNames(number);
        if (desk)
            clips << QStringLiteral("POSTE") << frenchClipNames(*desk).mid(1);
    }
    return clips;
}

QStringList embeddedClipNames() {
    registerClips();
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/voice")).entryList(QDir::Files))
        names << QFileInfo(file).completeBaseName();
    return names;
}

QByteArrayView voiceClip(const QString& clipName) {
    registerClips();
    const QResource resource(QStringLiteral(":/voice/%1.wav").arg(clipName));
    if (!resource.isValid())
        throw ResourceNotFound(clipName);
    // The build stores the clips uncompressed, so the resource's bytes are the image itself.
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        throw std::runtime_error("voice clip stored compressed: " + clipName.toStdString());
    return QByteArrayView(reinterpret_cast<const char*>(resource.data()), resource.size());
}

QByteArrayView announcementClip(const QString& name, const Options& options) {
    if (options.recordings)
        if (const auto recorded = options.recordings->clip(name))
            return *recorded;
    return voiceClip(name);
}

std::optional<int> ticketNumber(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(value);
}

void announceTicket(int number, WavePlayer& player) {
    announceTicket(number, player, Options());
}

void announceTicket(int number, WavePlayer& player, const Options& options,
                    std::optional<int> desk) {
    // Every clip is found before the first sound: a number or a clip the station lacks is
    // reported without half an announcement in the waiting room.
    const QStringList names = announcementClipNames(number, options, desk);
    QList<QByteArrayView> images;
    for (const QString& name : names)
        images << announcementClip(name, options);
    // Ends the announcement on every way out, a failing player included.
    player.beginAnnouncement();
    const auto scope = qScopeGuard([&player] { player.endAnnouncement(); });
    if (options.leadInMs > 0)
        player.play(leadInClip, silenceImage(options.leadInMs));
    for (qsizetype i = 0; i < names.size(); ++i)
        player.play(names[i], images[i]);
}

} // namespace announce
