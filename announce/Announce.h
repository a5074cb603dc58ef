#pragma once

#include "platform/services/StationSettings.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class WavePlayer;

namespace announce {

class Recordings;

// A voice clip the announcement needs is not in the program: that ticket number cannot be spoken.
class ResourceNotFound : public std::runtime_error {
public:
    explicit ResourceNotFound(const QString& clipName);
    const QString& clipName() const { return name; }

private:
    QString name;
};

// The largest ticket number the clips can say.
constexpr int largestSpokenNumber = 999999;

// A ticket number the clips cannot say (negative, or above largestSpokenNumber). what() is a
// French sentence for the receptionist.
class NumberNotSpeakable : public std::runtime_error {
public:
    explicit NumberNotSpeakable(int number);
    int number() const { return ticket; }

private:
    int ticket;
};

// How an announcement sounds. The defaults are the station's plain Arabic announcement.
struct Options {
    AnnounceLanguage language = AnnounceLanguage::Arabic;
    // The two-note chime before the opening phrase.
    bool chime = false;
    // Silence before the first sound, for screens that wake their speakers late.
    int leadInMs = 0;
    // The lab's own recordings, replacing embedded clips by name; none: the embedded clips.
    const Recordings* recordings = nullptr;
};

// The clip names that speak the ticket number in Arabic, in order: the hundred, "wa" and the
// remainder (FA300 WA FA5); thousands first, the thousand in the form its count takes (FA1000,
// FA2000, FA3 ALAF, FA11 ALFA, FA100 FA1000), joined to the rest by "wa".
// Throws NumberNotSpeakable for a number the clips cannot say.
QStringList clipNames(int number);

// The same in French: "cent" and the exact hundreds with an s ("deux cents", FR200), a hundred
// followed by a remainder or by "mille" without ("deux cent", FRC200); the remainder is one clip
// (FR1 to FR99, "soixante et onze", "quatre-vingts"…); "mille" (FR1000) follows its count
// ("mille" alone for one), and French joins them with no "and". Throws NumberNotSpeakable.
QStringList frenchClipNames(int number);

// Every clip of an announcement with these options, in order, chime included (not the lead-in).
// With a desk, each language's part ends with that desk: "au poste" and its number in French,
// the same in Arabic. Throws NumberNotSpeakable (for the desk's number too).
QStringList announcementClipNames(int number, const Options& options,
                                  std::optional<int> desk = std::nullopt);

// The names of all the clips compiled into the program.
QStringList embeddedClipNames();

// The WAVE image of a clip, straight from the program's resources (no copy).
// Throws ResourceNotFound when there is no such clip.
QByteArrayView voiceClip(const QString& clipName);

// The WAVE image an announcement with these options plays under that name: the lab's recording
// when it has one, the embedded clip otherwise. Throws ResourceNotFound.
QByteArrayView announcementClip(const QString& clipName, const Options& options);

// The ticket number a ticket's text holds: digits with an optional sign, nothing else; nothing
// when it holds anything else or does not fit an int.
std::optional<int> ticketNumber(const QString& text);

// Speaks the ticket number: plays its clips one after the other and returns when the last one
// has been heard. Every clip is found first: NumberNotSpeakable or ResourceNotFound (a clip
// missing) are thrown before any sound. Pumps no window messages.
void announceTicket(int number, WavePlayer& player);
void announceTicket(int number, WavePlayer& player, const Options& options,
                    std::optional<int> desk = std::nullopt);

} // namespace announce
