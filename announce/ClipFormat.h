#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace announce {

// The format of every clip the station plays: PCM mono, 24000 samples per second, 16 bits. All
// the sounds of one announcement share it, so the device is opened once and nothing pauses.
constexpr int clipRate = 24000;

// A clip at most this long is accepted from the lab's recordings.
constexpr int maxClipSeconds = 10;

// A WAVE image of the clip format holding the given 16-bit samples.
QByteArray waveImage(const QByteArray& samples16);

// Silence of the given length, as a WAVE image of the clip format.
QByteArray silenceImage(int milliseconds);

// Converts a WAVE image of integer PCM (8 to 32 bits, any channel count, any rate) to the clip
// format: channels mixed down, rate converted. Returns an empty array and sets `why` (French)
// when the image is not one the station can use.
QByteArray toClipFormat(QByteArrayView image, QString* why);

} // namespace announce
