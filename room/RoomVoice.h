#pragma once

#include "announce/Announcer.h"
#include "room/RoomCall.h"

class WavePlayer;

namespace room {

// Speaks a call as the station would, with the station's announce/ settings; with speakDesk, the
// announcement ends with the desk's number. A ticket that is no number is not spoken.
class RoomVoice {
public:
    RoomVoice(WavePlayer& player, const StationSettings& settings, bool speakDesk);
    void speak(const RoomCall& call);

private:
    announce::Announcer announcer;
    bool speakDesk;
};

} // namespace room
