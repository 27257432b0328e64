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

// The reading number of the file's last line of a reading (events' lines have none), the file's
// lines ending at `end`; 0 when none.
qint64 LastReading(int fd, off_t end, CsvStyle style)
{
    constexpr off_t kChunk = 4096;
    QByteArray tail; // the file's bytes from some line's start to `end`
    off_t from = end;
    while (from > 0) {
        const off_t start = std::max<off_t>(0, from - kChunk);
        QByteArray chunk(int(from - start), '\0');
        if (::pread(fd, chunk.data(), std::size_t(chunk.size()), start) != chunk.size()) return 0;
        tail.prepend(chunk);
        from = start;
        // The whole lines in the tail, last first; the heading ends the search. The tail ends
        // with a line's line feed.
        while (tail.size() > 1) {
            const qsizetype lineEnd = tail.size() - 1;
            const qsizetype lineStart = tail.lastIndexOf('\n', lineEnd - 1) + 1;
            if (lineStart == 0 && from > 0) break; // may be cut: read further back
            if (lineStart == 0) return 0;          // the heading
            const QByteArrayView line = QByteArrayView(tail).sliced(lineStart, lineEnd - lineStart);
            if (!SpreadsheetCsv::isEventLine(line, style)) {
                // The reading's cell, after the time and its offset.
                const char sep = style.separator();
                const qsizetype cell = line.indexOf(sep, line.indexOf(sep) + 1) + 1;
                const qsizetype cellEnd = line.indexOf(sep, cell);
                bool ok = false;
                const qint64 reading = cell > 0 && cellEnd > cell
                                           ? line.sliced(cell, cellEnd - cell).toLongLong(&ok)
                                           : 0;
                return ok && reading > 0 ? reading : 0;
            }
            tail.truncate(lineStart);
        }
    }
    return 0;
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
        out.lastReading = LastReading(out.fd, end, style);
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
