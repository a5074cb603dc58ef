#pragma once

#include "platform/services/WavePlayer.h"

#include <QStringList>
#include <functional>
#include <initializer_list>

// A player for tests: it plays nothing and remembers what it was asked to play.
class RecordingWavePlayer final : public WavePlayer {
public:
    void beginAnnouncement() override { events << QStringLiteral("begin"); }
    void play(const QString& clipName, QByteArrayView waveImage) override {
        if (duringPlay)
            duringPlay();
        clips << clipName;
        events << clipName;
        bytes += qsizetype(waveImage.size());
    }
    void endAnnouncement() noexcept override { events << QStringLiteral("end"); }

    QStringList clips;  // clip names, in the order played
    QStringList events; // "begin", clip names and "end", in order
    qsizetype bytes = 0;
    // Runs while a clip plays, as if the receptionist or another station acted meanwhile.
    std::function<void()> duringPlay;
};

// Clip names as the player records them, written as a list of plain names.
inline QStringList clips(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}
