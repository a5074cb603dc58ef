#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <stdexcept>

// The ALSA configuration line of a device that appends what is played on it to a file. The file
// plugin appends through a pipe: its plain-file form truncates at every open.
inline QString fileSinkDevice(const QString& device, const QString& capturePath) {
    return QStringLiteral("pcm.%1 { type file; slave.pcm { type null }; file \"|cat >> %2\"; "
                          "format \"raw\" }\n")
        .arg(device, capturePath);
}

// ALSA's default device captured to a file of a folder: the configuration is written there at
// once, and alsa-lib reads it once use() points ALSA_CONFIG_PATH at it.
class CapturedSound {
public:
    explicit CapturedSound(const QString& folder)
        : configFile(QDir(folder).filePath(QStringLiteral("file-sink.conf"))),
          captureFile(QDir(folder).filePath(QStringLiteral("capture.raw"))) {
        QFile config(configFile);
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            config.write(fileSinkDevice(QStringLiteral("!default"), captureFile).toUtf8()) < 0)
            throw std::runtime_error("cannot write " + configFile.toStdString());
    }

    QString configPath() const { return configFile; }
    QString capturePath() const { return captureFile; }
    // alsa-lib re-reads its configuration when the path changes.
    void use() const { qputenv("ALSA_CONFIG_PATH", QFile::encodeName(configFile)); }

    // What was captured so far; the file is removed, so that the next announcement is captured
    // alone.
    QByteArray take() const {
        QFile file(captureFile);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        file.close();
        QFile::remove(captureFile);
        return bytes;
    }

private:
    QString configFile;
    QString captureFile;
};
