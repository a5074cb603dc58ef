#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/mount.h>

// A small file system of its own mounted on a folder, so that a test can fill the disk; mounting
// needs root, so a test skips when `mounted` is false.
class SmallDisk {
public:
    explicit SmallDisk(const QString& path) : where(QFile::encodeName(path)) {
        mounted = mount("appel-test", where.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0;
    }
    ~SmallDisk() {
        if (mounted)
            umount2(where.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Writes a file that takes the disk's free space.
    bool fill(const QString& path) const {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        while (file.write(block) == block.size() && file.flush()) {
        }
        return true;
    }

    bool mounted = false;

private:
    QByteArray where;
};
