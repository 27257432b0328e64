/*
 * Accepts a non-empty path only if it names a folder that can be read and entered, and only if its
 * canonical path, with links resolved, lies neither at nor under /proc, /sys or /dev. The file
 * system that holds it must also be none of the kernel's listed types.
 */
#include "userfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// File systems of the kernel's own making.
const QStringList kKernelFileSystems{
    QStringLiteral("proc"),       QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
    QStringLiteral("devpts"),     QStringLiteral("debugfs"),     QStringLiteral("tracefs"),
    QStringLiteral("securityfs"), QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),
    QStringLiteral("configfs"),   QStringLiteral("pstore"),      QStringLiteral("bpf"),
    QStringLiteral("efivarfs"),   QStringLiteral("mqueue"),      QStringLiteral("hugetlbfs"),
    QStringLiteral("fusectl"),    QStringLiteral("binfmt_misc"), QStringLiteral("selinuxfs"),
    QStringLiteral("nsfs"),       QStringLiteral("rpc_pipefs"),
};

// Their usual places, also where a container mounts a plain tmpfs on /dev.
const QStringList kKernelFolders{QStringLiteral("/proc"), QStringLiteral("/sys"),
                                 QStringLiteral("/dev")};

} // namespace

bool IsUserFolder(const QString &folder)
{
    if (folder.isEmpty()) return false;
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) return false;
    const QString path = info.canonicalFilePath();
    for (const QString &kernel : kKernelFolders)
        if (path == kernel || path.startsWith(kernel + QLatin1Char('/'))) return false;
    // The file system type is looked up for the canonical path, so a link into a kernel mount is
    // refused as well.
    return !kKernelFileSystems.contains(QString::fromLatin1(QStorageInfo(path).fileSystemType()));
}
