#include "room/RoomVoice.h"

namespace room {

RoomVoice::RoomVoice(WavePlayer& player, const StationSettings& settings, bool withDesk)
    : announcer(player), speakDesk(withDesk) {
    announcer.apply(settings);
}

void RoomVoice::speak(const RoomCall& call) {
    const std::optional<int> number = announce::ticketNumber(call.ticket);
    if (!number)
        return;
    const std::optional<int> desk = speakDesk ? deskNumber(call.desk) : std::nullopt;
    announcer.announce(*number, desk);
}

} // namespace room
