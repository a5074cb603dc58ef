/*
 * Passes each clip on to the wrapped player; on an announcement's first clip it calls prepare,
 * then reports the start once, before playing.
 */
#include "room/SoundStartPlayer.h"

namespace room {

void SoundStartPlayer::beginAnnouncement() {
    reported = false;
    player.beginAnnouncement();
}

void SoundStartPlayer::play(const QString& clipName, QByteArrayView waveImage) {
    if (!reported) {
        player.prepare(waveImage);
        reported = true;
        if (started)
            started();
    }
    player.play(clipName, waveImage);
}

} // namespace room
