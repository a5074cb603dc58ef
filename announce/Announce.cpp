#include "announce/Announce.h"

#include "announce/ClipFormat.h"
#include "announce/Recordings.h"
#include "platform/services/WavePlayer.h"
#include "resources/VoiceClips.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>

namespace announce {

namespace {

// Ends the announcement on every way out, so that the clips played before a missing one are
// heard before the error travels on.
class AnnouncementScope {
public:
    explicit AnnouncementScope(WavePlayer& player) : player(player) { player.beginAnnouncement(); }
    ~AnnouncementScope() { player.endAnnouncement(); }
    AnnouncementScope(const AnnouncementScope&) = delete;
    AnnouncementScope& operator=(const AnnouncementScope&) = delete;

private:
    WavePlayer& player;
};

const QString chimeClip = QStringLiteral("CHIME");
const QString leadInClip = QStringLiteral("SILENCE");

void registerClips() {
    static const bool registered = [] {
        initVoiceClips();
        return true;
    }();
    Q_UNUSED(registered);
}

// The hundred and the remainder of a number above 100, from its text; an empty remainder for
// "00".
struct Split {
    QString hundred;
    QString remainder;
};

Split split(int number) {
    const QString s = QString::number(number);
    QString remainder = s.mid(1, 2);
    if (remainder == QStringLiteral("00"))
        remainder.clear();
    else if (remainder.startsWith(QLatin1Char('0')))
        remainder = remainder.mid(1);
    return {s.left(1) + QStringLiteral("00"), remainder};
}

QByteArrayView clipFor(const QString& name, const Options& options) {
    if (options.recordings)
        if (const auto recorded = options.recordings->clip(name))
            return *recorded;
    return voiceClip(name);
}

} // namespace

ResourceNotFound::ResourceNotFound(const QString& clipName)
    : std::runtime_error(QStringLiteral("Ce numéro de ticket ne peut pas être annoncé : "
                                        "le clip vocal %1 n'existe pas.")
                             .arg(clipName)
                             .toStdString()),
      name(clipName) {}

QStringList clipNames(int number) {
    QStringList clips{QStringLiteral("TADKIRA")};
    if (number <= 100) {
        clips << QStringLiteral("FA%1").arg(number);
        return clips;
    }
    const Split parts = split(number);
    clips << QStringLiteral("FA") + parts.hundred;
    if (!parts.remainder.isEmpty())
        clips << QStringLiteral("WA") << QStringLiteral("FA") + parts.remainder;
    return clips;
}

QStringList frenchClipNames(int number) {
    QStringList clips{QStringLiteral("TICKET")};
    if (number <= 100) {
        clips << QStringLiteral("FR%1").arg(number);
        return clips;
    }
    const Split parts = split(number);
    if (parts.remainder.isEmpty()) {
        clips << QStringLiteral("FR") + parts.hundred;
        return clips;
    }
    // "cent un" but "deux cent un": only the hundred one has no form of its own.
    const bool oneHundred = parts.hundred == QStringLiteral("100");
    clips << (oneHundred ? QStringLiteral("FR100") : QStringLiteral("FRC") + parts.hundred);
    clips << QStringLiteral("FR") + parts.remainder;
    return clips;
}

QStringList announcementClipNames(int number, const Options& options) {
    QStringList clips;
    if (options.chime)
        clips << chimeClip;
    if (options.language != AnnounceLanguage::French)
        clips << clipNames(number);
    if (options.language != AnnounceLanguage::Arabic)
        clips << frenchClipNames(number);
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

void announceTicket(int number, WavePlayer& player) {
    announceTicket(number, player, Options());
}

void announceTicket(int number, WavePlayer& player, const Options& options) {
    AnnouncementScope scope(player);
    if (options.leadInMs > 0)
        player.play(leadInClip, silenceImage(options.leadInMs));
    // The Arabic and French clips are looked up one by one as they are played, so that a
    // missing one ends the announcement after the ones before it were heard.
    for (const QString& name : announcementClipNames(number, options))
        player.play(name, clipFor(name, options));
}

} // namespace announce
