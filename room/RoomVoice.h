#pragma once

#include "announce/Announcer.h"
#include "room/RoomCall.h"
#include "room/SoundStartPlayer.h"

#include <functional>

class WavePlayer;

namespace room {

// Speaks a call as the station would, with the station's announce/ settings; with speakDesk, the
// announcement ends with the desk's number. A ticket that is no number is not spoken.
class RoomVoice {
public:
    RoomVoice(WavePlayer& player, const StationSettings& settings, bool speakDesk);
    // Told on the voice's thread when a call's sound starts (its device opened), before the
    // first clip is heard.
    void setStartReport(std::function<void(const RoomCall&)> report);
    void speak(const RoomCall& call);
    // The clips speak() plays for that call, in order; none for a call it does not speak.
    QStringList clipNames(const RoomCall& call) const;
    // Silence before an announcement's first clip.
    int leadInMs() const { return announcer.options().leadInMs; }
    // The sound of one of those clips. Throws announce::ResourceNotFound.
    QByteArrayView clip(const QString& name) const;

private:
    struct Spoken {
        int number;
        std::optional<int> desk;
    };
    std::optional<Spoken> spokenAs(const RoomCall& call) const;

    SoundStartPlayer starting;
    announce::Announcer announcer;
    bool speakDesk;
    std::function<void(const RoomCall&)> startReport;
    RoomCall speaking; // the voice thread's own
};

} // namespace room
