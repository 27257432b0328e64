#include "fileproblems.h"

#include <QFile>

#include <cstring>
#include <sys/stat.h>

QString FileKindText(mode_t mode)
{
    if (S_ISREG(mode)) return QStringLiteral("a file");
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISLNK(mode)) return QStringLiteral("a symbolic link");
    if (S_ISFIFO(mode)) return QStringLiteral("a named pipe (FIFO)");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

QString NotAFileReason(mode_t mode)
{
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return QStringLiteral("It is a folder.");
    if (S_ISLNK(mode))
        return QStringLiteral("It is a symbolic link; only a file itself is written to.");
    const QString kind = FileKindText(mode);
    if (kind.startsWith(QLatin1String("not ")))
        return QStringLiteral("It is %1; only a file can be written to.").arg(kind);
    return QStringLiteral("It is %1, not a file.").arg(kind);
}

QString NotAFileReason(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return NotAFileReason(st.st_mode);
}

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
