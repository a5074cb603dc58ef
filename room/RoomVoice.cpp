/*
 * Turns a call into an announcement: the ticket's number and, with speakDesk, the desk's number,
 * played by the announcer configured from the station's settings. The announcer plays through the
 * SoundStartPlayer wrapper, whose start callback is passed on with the call speak last stored.
 */
#include "room/RoomVoice.h"

namespace room {

RoomVoice::RoomVoice(WavePlayer& player, const StationSettings& settings, bool withDesk)
    : starting(player), announcer(starting), speakDesk(withDesk) {
    announcer.apply(settings);
    // speak stores speaking before announcing, so the report names the call whose first clip is
    // starting.
    starting.setStartReport([this] {
        if (startReport)
            startReport(speaking);
    });
}

void RoomVoice::setStartReport(std::function<void(const RoomCall&)> report) {
    startReport = std::move(report);
}

std::optional<RoomVoice::Spoken> RoomVoice::spokenAs(const RoomCall& call) const {
    const std::optional<int> number = announce::ticketNumber(call.ticket);
    if (!number)
        return std::nullopt;
    return Spoken{*number, speakDesk ? deskNumber(call.desk) : std::nullopt};
}

void RoomVoice::speak(const RoomCall& call) {
    speaking = call;
    if (const std::optional<Spoken> spoken = spokenAs(call))
        announcer.announce(spoken->number, spoken->desk);
}

QStringList RoomVoice::clipNames(const RoomCall& call) const {
    const std::optional<Spoken> spoken = spokenAs(call);
    if (!spoken)
        return {};
    try {
        // A number the announcer cannot say gives no clips, as a ticket that is no number does.
        return announce::announcementClipNames(spoken->number, announcer.options(), spoken->desk);
    } catch (const announce::NumberNotSpeakable&) {
        return {};
    }
}

QByteArrayView RoomVoice::clip(const QString& name) const {
    return announce::announcementClip(name, announcer.options());
}

} // namespace room
