#pragma once

#include "platform/services/StationSettings.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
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

// The clip names that speak the ticket number in Arabic, in order. Worked on the number's decimal
// text: a first digit of 1 to 9 is its hundred, the next two characters its remainder, further
// digits are not spoken. A negative number composes a name that does not exist ("FA-3").
QStringList clipNames(int number);

// The same in French: "cent" and the exact hundreds with an s ("deux cents", FR200), a hundred
// followed by a remainder without ("deux cent", FRC200); the remainder is one clip (FR1 to FR99,
// "soixante et onze", "quatre-vingts"…); French joins them with no "and".
QStringList frenchClipNames(int number);

// Every clip of an announcement with these options, in order, chime included (not the lead-in).
QStringList announcementClipNames(int number, const Options& options);

// The names of all the clips compiled into the program.
QStringList embeddedClipNames();

// The WAVE image of a clip, straight from the program's resources (no copy).
// Throws ResourceNotFound when there is no such clip.
QByteArrayView voiceClip(const QString& clipName);

// Speaks the ticket number: plays its clips one after the other and returns when the last one
// has been heard. A missing clip throws ResourceNotFound after the clips before it were heard.
// Pumps no window messages.
void announceTicket(int number, WavePlayer& player);
void announceTicket(int number, WavePlayer& player, const Options& options);

} // namespace announce
