#include "recordingfile.h"

#include "fileproblems.h"
#include "spreadsheetcsv.h"
#include "usertexts.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordingFile {

bool WriteAll(int fd, const char *data, qint64 size, int &error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n == 0 ? ENOSPC : errno;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

namespace {

// The reading number of the file's last whole line, which ends at `end`; 0 when none.
qint64 LastReading(int fd, off_t end, char separator)
{
    if (end <= 1) return 0;
    constexpr off_t kTail = 512;
    const off_t from = std::max<off_t>(0, end - kTail);
    QByteArray tail(int(end - from), '\0');
    const ssize_t n = ::pread(fd, tail.data(), std::size_t(tail.size()), from);
    if (n != tail.size()) return 0;
    tail.chop(1); // the last line's end
    const qsizetype start = tail.lastIndexOf('\n') + 1;
    const QList<QByteArray> fields = tail.mid(start).split(separator);
    bool ok = false;
    const qint64 reading = fields.value(2).toLongLong(&ok); // after the time and its offset
    return ok && reading > 0 ? reading : 0;
}

} // namespace

Opened Open(const QString &path, Existing existing, CsvStyle style)
{
    Opened out;
    const auto fail = [&out](const QString &why) {
        if (out.fd >= 0) ::close(out.fd);
        out.fd = -1;
        out.error = why;
        return out;
    };
    if (path.isEmpty()) return fail(UserText::kNoFileName);
    const QByteArray name = QFile::encodeName(path);
    // Looked at before opening: opening a pipe or a device may wait or do something.
    if (const QString problem = NotAFileReason(path); !problem.isEmpty()) return fail(problem);
    out.fd = ::open(name.constData(),
                    O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (out.fd < 0) return fail(ErrnoText(errno));
    struct stat st
    {
    };
    if (::fstat(out.fd, &st) != 0) return fail(ErrnoText(errno));
    if (const QString problem = NotAFileReason(st.st_mode); !problem.isEmpty())
        return fail(problem);
    out.id = {quint64(st.st_dev), quint64(st.st_ino)};
    // Two recordings into one file would mix their lines.
    if (::flock(out.fd, LOCK_EX | LOCK_NB) != 0)
        return fail(errno == EWOULDBLOCK ? UserText::kAnotherRecording : ErrnoText(errno));
    ::fcntl(out.fd, F_SETFL, ::fcntl(out.fd, F_GETFL) & ~O_NONBLOCK);
    bool hasHeading = false;
    if (existing == Existing::Replace || st.st_size == 0) {
        if (::ftruncate(out.fd, 0) != 0) return fail(ErrnoText(errno));
    } else {
        QByteArray start(128, '\0');
        const ssize_t n = ::pread(out.fd, start.data(), std::size_t(start.size()), 0);
        if (n < 0) return fail(ErrnoText(errno));
        start.truncate(n);
        // Lines of another layout or style would make a file no reader takes whole.
        if (SpreadsheetCsv::styleOf(start) != style) return fail(UserText::kNotThisRecordingKind);
        // A line cut off by a crash would run into the next one: the recording goes on after
        // the last whole line.
        off_t end = st.st_size;
        char c = 0;
        while (end > 0 && ::pread(out.fd, &c, 1, end - 1) == 1 && c != '\n')
            --end;
        if (end != st.st_size && ::ftruncate(out.fd, end) != 0) return fail(ErrnoText(errno));
        hasHeading = end > 0;
        out.lastReading = LastReading(out.fd, end, style.separator());
    }
    if (!hasHeading) {
        int error = 0;
        const QByteArray heading = SpreadsheetCsv::heading(style);
        if (!WriteAll(out.fd, heading.constData(), heading.size(), error))
            return fail(ErrnoText(error));
    }
    return out;
}

std::optional<FileId> FileIdOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace RecordingFile
