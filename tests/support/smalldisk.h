// A small tmpfs of a test's own, so a full or read-only disk is real and nothing else is
// touched. Mounting needs root (or the capability); a test skips without it.
#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>

struct SmallDisk
{
    QTemporaryDir dir;
    bool mounted = false;

    explicit SmallDisk(const char *size = "size=64k")
    {
        mounted = dir.isValid() && ::mount("tmpfs", path().constData(), "tmpfs", 0, size) == 0;
    }
    ~SmallDisk()
    {
        if (mounted) ::umount2(path().constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    QString filePath(const QString &name) const { return dir.filePath(name); }

    // Fills the disk, then frees `room` bytes of it again.
    bool fill(qint64 room)
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
        const QByteArray chunk(4096, 'f');
        while (filler.write(chunk) == chunk.size()) {
        }
        return filler.resize(qMax<qint64>(0, filler.size() - room));
    }
    bool unfill() { return QFile::remove(dir.filePath(QStringLiteral("filler"))); }

    // The whole disk read-only, or writable again (nothing may be open for writing on it).
    bool setReadOnly(bool readOnly)
    {
        return ::mount("tmpfs", path().constData(), "tmpfs",
                       MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
    }

private:
    QByteArray path() const { return QFile::encodeName(dir.path()); }
};
