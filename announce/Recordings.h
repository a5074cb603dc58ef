#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace announce {

// What became of one file of the lab's recordings folder.
struct RecordingCheck {
    QString file; // the file name in the folder
    bool used = false;
    QString reason; // why it was rejected (French); empty when used
};

// The lab's own recordings: WAVE files named like the embedded clips ("FA7.wav", "TADKIRA.wav"),
// each replacing that clip. Every file is checked and converted to the clip format when loaded,
// so an announcement plays one format whatever the lab recorded; a rejected file leaves the
// embedded clip in place.
class Recordings {
public:
    Recordings() = default;
    // Reads the folder; `clipNames` are the names a file may carry. An empty folder name: none.
    static Recordings load(const QString& folder, const QStringList& clipNames);

    const QString& folder() const { return folderName; }
    // The lab's clip under that name, in the clip format; none when it has no usable file.
    std::optional<QByteArrayView> clip(const QString& name) const;
    // One entry per file of the folder, in name order; and the folder's own problem if any.
    const QList<RecordingCheck>& checks() const { return fileChecks; }
    const QString& folderProblem() const { return problem; }
    int usedCount() const { return int(images.size()); }

private:
    QString folderName;
    QString problem;
    QHash<QString, QByteArray> images;
    QList<RecordingCheck> fileChecks;
};

} // namespace announce
