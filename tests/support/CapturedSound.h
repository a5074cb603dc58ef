#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// What ALSA's file plugin captured so far; the file is removed, so that the next announcement is
// captured alone.
inline QByteArray takeCapturedSound(const QString& capturePath) {
    QFile file(capturePath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    file.close();
    QFile::remove(capturePath);
    return bytes;
}
