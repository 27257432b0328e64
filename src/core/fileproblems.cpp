/*
 * Turns the mode lstat gives into the user's word for what a name holds and into a reason it
 * cannot be written as a file, and turns an error number into the system's text.
 */
#include "fileproblems.h"

#include "usertexts.h"

#include <QFile>

#include <cstring>
#include <sys/stat.h>

QString FileKindText(mode_t mode)
{
    if (S_ISREG(mode)) return UserText::kKindFile;
    if (S_ISDIR(mode)) return UserText::kKindFolder;
    if (S_ISLNK(mode)) return UserText::kKindLink;
    if (S_ISFIFO(mode)) return UserText::kKindPipe;
    if (S_ISSOCK(mode)) return UserText::kKindSocket;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return UserText::kKindDevice;
    return UserText::kKindOther;
}

QString NotAFileReason(mode_t mode)
{
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return UserText::kIsAFolder;
    if (S_ISLNK(mode)) return UserText::kIsALink;
    const QString kind = FileKindText(mode);
    // Kinds without a word of their own get the no-file-to-write wording.
    if (kind == UserText::kKindOther) return UserText::IsNoFileToWrite(kind);
    return UserText::IsNotAFile(kind);
}

QString NotAFileReason(const QString &path)
{
    struct stat st
    {
    };
    // lstat reports a link itself rather than its target; any lstat failure, such as a name not
    // yet there, gives no reason.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return NotAFileReason(st.st_mode);
}

QString ErrnoText(int error)
{
    // strerror's text is in the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}
