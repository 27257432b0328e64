/*
 * Opens a file for a recording and writes readings into it on a thread of its own.
 * RecordingFile::open checks the path's kind, opens and locks the file, then either empties it or
 * trims a continued recording to its last whole line, and writes the heading when none is left.
 * Recorder::start hands the open descriptor to a Writer, whose Worker thread drains a queue shared
 * through a Channel, writes the lines and syncs them on an interval. take thins readings by
 * interval and queues lines through append. A failure goes from the worker through the sink, is
 * queued to the Recorder's thread, and ends the recording in writerFailed.
 */
#include "recorder.h"

#include "journalfiles.h"
#include "spreadsheetcsv.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using JournalFiles::ErrnoText;
using SteadyClock = std::chrono::steady_clock;

namespace RecordingFile {

namespace {

// Empty for a regular file; otherwise a sentence for the user naming the kind. A symbolic link is
// seen only when the mode comes from lstat, as in open's first check, and the last test catches
// any kind not named above.
QString kindProblem(mode_t mode)
{
    if (S_ISDIR(mode)) return QStringLiteral("It is a folder.");
    if (S_ISLNK(mode))
        return QStringLiteral("It is a symbolic link; a recording is written only to a file "
                              "itself.");
    if (S_ISFIFO(mode))
        return QStringLiteral("It is a named pipe (FIFO), not a file; a recording can only be "
                              "written to a file.");
    if (S_ISSOCK(mode))
        return QStringLiteral("It is a socket, not a file; a recording can only be written to "
                              "a file.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("It is a device, not a file; a recording can only be written to "
                              "a file.");
    if (!S_ISREG(mode))
        return QStringLiteral("It is not a regular file; a recording can only be written to a "
                              "file.");
    return {};
}

// Loops because write may take fewer bytes than asked, and retries a call interrupted before it
// wrote anything. A write that returns 0 sets no errno, so it is reported as ENOSPC. When it
// returns false, bytes written in earlier rounds stay in the file.
bool writeAll(int fd, const char *data, qint64 size, int &error)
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

} // namespace

Opened open(const QString &path, Recorder::Existing existing)
{
    Opened out;
    // Every failure returns through this and closes any descriptor already opened, so the caller
    // sees fd -1 exactly when error holds the reason.
    const auto fail = [&out](const QString &why) {
        if (out.fd >= 0) ::close(out.fd);
        out.fd = -1;
        out.error = why;
        return out;
    };
    if (path.isEmpty()) return fail(QStringLiteral("No file name was given."));
    const QByteArray name = QFile::encodeName(path);
    // Looked at before opening: opening a pipe or a device may wait or do something.
    struct stat st
    {
    };
    // When lstat fails, for example because the file does not exist yet, the kind is checked only
    // after opening, through fstat.
    if (::lstat(name.constData(), &st) == 0) {
        if (const QString problem = kindProblem(st.st_mode); !problem.isEmpty())
            return fail(problem);
    }
    // O_NONBLOCK keeps open from waiting on a pipe put at the path after the lstat check.
    // O_NOFOLLOW makes open fail on a link. O_APPEND puts every write at the file's end.
    out.fd = ::open(name.constData(),
                    O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (out.fd < 0) return fail(ErrnoText(errno));
    // The kind is checked again on what was actually opened, because the path can change between
    // lstat and open.
    if (::fstat(out.fd, &st) != 0) return fail(ErrnoText(errno));
    if (const QString problem = kindProblem(st.st_mode); !problem.isEmpty()) return fail(problem);
    // Two recordings into one file would mix their lines.
    if (::flock(out.fd, LOCK_EX | LOCK_NB) != 0)
        return fail(errno == EWOULDBLOCK
                        ? QStringLiteral("Another recording is being written to it.")
                        : ErrnoText(errno));
    ::fcntl(out.fd, F_SETFL, ::fcntl(out.fd, F_GETFL) & ~O_NONBLOCK);
    // A new, empty or replaced file starts from nothing; only a non-empty file opened with
    // Continue keeps its contents.
    if (existing == Recorder::Existing::Replace || st.st_size == 0) {
        if (::ftruncate(out.fd, 0) != 0) return fail(ErrnoText(errno));
    } else {
        // Only the first 128 bytes are read to tell the layout and style; for a shorter file,
        // truncate shrinks the buffer to what was read.
        QByteArray start(128, '\0');
        const ssize_t n = ::pread(out.fd, start.data(), std::size_t(start.size()), 0);
        if (n < 0) return fail(ErrnoText(errno));
        start.truncate(n);
        // Lines of another layout or style would make a file no reader takes whole.
        if (SpreadsheetCsv::styleOf(start) != CsvStyle())
            return fail(QStringLiteral("It holds something other than a recording in this "
                                       "layout and style and is left as it is; choose another "
                                       "name."));
        // A line cut off by a crash would run into the next one: the recording goes on after
        // the last whole line.
        off_t end = st.st_size;
        char c = 0;
        // Steps back one byte at a time until the byte before end is a line feed. Example: a
        // 40-byte file whose last line feed is at offset 29 ends with end 30, and 10 bytes are cut
        // off. A file with no line feed goes down to 0.
        while (end > 0 && ::pread(out.fd, &c, 1, end - 1) == 1 && c != '\n')
            --end;
        if (end != st.st_size && ::ftruncate(out.fd, end) != 0) return fail(ErrnoText(errno));
        // An end of 0 means no whole line was left, so the heading is written again below.
        out.hasHeading = end > 0;
    }
    if (!out.hasHeading) {
        const QByteArray heading = SpreadsheetCsv::heading();
        int error = 0;
        if (!writeAll(out.fd, heading.constData(), heading.size(), error))
            return fail(ErrnoText(error));
        out.hasHeading = true;
    }
    return out;
}

} // namespace RecordingFile

// The writer thread and the queue it takes lines from; it owns the file.
class Recorder::Writer
{
public:
    using FailSink = std::function<void(const QString &)>;

    // The Worker and the thread's lambda hold the Channel through shared pointers, so it outlives
    // this Writer when close detaches a thread that is still writing.
    Writer(int fd, QString path, Options options, FailSink sink)
        : m_channel(std::make_shared<Channel>()), m_path(path)
    {
        m_channel->sink = std::move(sink);
        auto worker = std::make_shared<Worker>(fd, std::move(path), options, m_channel);
        m_thread = std::thread([worker] { worker->run(); });
    }

    ~Writer() { close(); }

    // Waits until everything is written and synced, at most stopWaitMs; a hanging disk keeps
    // only the thread, which then closes the file when it can and tells nobody. Why not all
    // was written, or empty.
    QString close()
    {
        // A second call, such as the destructor's after stop, returns the first result without
        // waiting again.
        if (m_closed) return m_closeProblem;
        m_closed = true;
        bool finished = false;
        {
            std::unique_lock lock(m_channel->mutex);
            m_channel->stopping = true;
            m_channel->wake.notify_all();
            finished = m_channel->done.wait_for(lock, std::chrono::milliseconds(m_stopWaitMs),
                                                [this] { return m_channel->finished; });
            // Cleared under the mutex, so a worker that fails later never calls back into a
            // Recorder that may already be gone.
            m_channel->sink = nullptr;
            m_closeProblem = finished ? m_channel->problem
                                      : QStringLiteral("\"%1\" was not written to the disk "
                                                       "in time.")
                                            .arg(QDir::toNativeSeparators(m_path));
        }
        // Only a finished thread is joined; a detached one keeps its Worker and Channel alive
        // until it ends.
        if (finished)
            m_thread.join();
        else
            m_thread.detach();
        return m_closeProblem;
    }

    void append(QByteArray line)
    {
        {
            std::lock_guard lock(m_channel->mutex);
            // After a failure, lines are dropped, because the worker has stopped and cleared the
            // queue.
            if (m_channel->failed) return;
            m_channel->lines.push_back(std::move(line));
        }
        m_channel->wake.notify_one();
    }

    void setStopWait(int ms) { m_stopWaitMs = ms; }

private:
    struct Channel
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable done;
        std::deque<QByteArray> lines;
        bool stopping = false;
        bool finished = false;
        bool failed = false;
        QString problem; // why it failed
        FailSink sink;   // called on the writer thread, under the mutex
    };

    class Worker
    {
    public:
        Worker(int fd, QString path, Options options, std::shared_ptr<Channel> channel)
            : m_fd(fd), m_path(std::move(path)), m_options(options), m_channel(std::move(channel))
        {
            // Byte offset of the file's end, where the next line goes; write truncates the file
            // back to it when a line fails partway.
            m_size = ::lseek(m_fd, 0, SEEK_END);
        }

        void run()
        {
            const auto syncInterval = std::chrono::milliseconds(m_options.syncIntervalMs);
            for (;;) {
                std::deque<QByteArray> batch;
                bool stopping = false;
                {
                    std::unique_lock lock(m_channel->mutex);
                    const auto ready = [&] {
                        return !m_channel->lines.empty() || m_channel->stopping;
                    };
                    // While bytes are unsynced, the wait also ends at the sync deadline without
                    // new lines; with none unsynced, it ends only for lines or a stop.
                    if (m_dirty)
                        m_channel->wake.wait_until(lock, m_lastSync + syncInterval, ready);
                    else
                        m_channel->wake.wait(lock, ready);
                    // Swapping takes the whole queue at once, so lines are written outside the
                    // mutex and append is not held up by a slow disk.
                    batch.swap(m_channel->lines);
                    stopping = m_channel->stopping;
                }
                QString problem;
                for (const QByteArray &line : batch) {
                    problem = write(line);
                    if (!problem.isEmpty()) break;
                }
                // A stop syncs at once. Example: syncIntervalMs 1000, last sync at 0 ms, a line
                // written at 400 ms is not synced then; the next wait ends at 1000 ms and the sync
                // happens.
                if (problem.isEmpty() && m_dirty &&
                    (stopping || SteadyClock::now() - m_lastSync >= syncInterval))
                    problem = sync();
                // Marks the channel failed so append drops later lines, discards the queued lines,
                // tells the sink, and ends the loop as a stop would.
                if (!problem.isEmpty()) {
                    std::lock_guard lock(m_channel->mutex);
                    m_channel->failed = true;
                    m_channel->problem = problem;
                    m_channel->lines.clear();
                    if (m_channel->sink) m_channel->sink(problem);
                    stopping = true;
                }
                if (stopping) break;
            }
            ::close(m_fd);
            // finished is set only after the descriptor is closed, so a close that joins the
            // thread finds the file closed.
            std::lock_guard lock(m_channel->mutex);
            m_channel->finished = true;
            m_channel->done.notify_all();
        }

    private:
        QString write(const QByteArray &line)
        {
            int error = 0;
            // m_size grows only when the whole line went through.
            if (RecordingFile::writeAll(m_fd, line.constData(), line.size(), error)) {
                m_size += line.size();
                m_dirty = true;
                return {};
            }
            // A cut line would spoil the file for every reader: it ends at the last whole line,
            // and that much is made to last.
            if (::ftruncate(m_fd, m_size) == 0) ::fdatasync(m_fd);
            return QStringLiteral("\"%1\" cannot be written: %2")
                .arg(QDir::toNativeSeparators(m_path), ErrnoText(error));
        }

        QString sync()
        {
            // Taken before fdatasync, so a failed sync also restarts the interval; its problem
            // still ends the run.
            m_lastSync = SteadyClock::now();
            if (::fdatasync(m_fd) != 0)
                return QStringLiteral("\"%1\" cannot be written to the disk: %2")
                    .arg(QDir::toNativeSeparators(m_path), ErrnoText(errno));
            m_dirty = false;
            return {};
        }

        int m_fd;
        QString m_path;
        Options m_options;
        std::shared_ptr<Channel> m_channel;
        off_t m_size = 0;
        bool m_dirty = true; // the heading
        SteadyClock::time_point m_lastSync = SteadyClock::now();
    };

    std::shared_ptr<Channel> m_channel;
    QString m_path;
    std::thread m_thread;
    int m_stopWaitMs = 10000;
    bool m_closed = false;
    QString m_closeProblem;
};

Recorder::Recorder(QObject *parent) : Recorder(Options{}, parent) {}

Recorder::Recorder(Options options, QObject *parent) : QObject(parent), m_options(options) {}

Recorder::~Recorder()
{
    // The result is dropped, so a failure at destruction is not signalled.
    if (m_writer) m_writer->close();
}

bool Recorder::start(const QString &path, double intervalSeconds, Existing existing)
{
    // A running recording is closed first, even when the new file then fails to open.
    stop();
    RecordingFile::Opened opened = RecordingFile::open(path, existing);
    if (opened.fd < 0) {
        m_error = opened.error;
        return false;
    }
    m_error.clear();
    m_path = path;
    // Rounded to the nearest millisecond: 0.25 s gives 250 ms and 1.0005 s gives 1001 ms. Zero or
    // a negative value keeps every reading.
    m_intervalMs = intervalSeconds > 0 ? qint64(intervalSeconds * 1000.0 + 0.5) : 0;
    m_received = 0;
    m_kept = 0;
    m_anyKept = false;
    // Each start gets a new number. The failure callback carries it, so writerFailed can recognise
    // a late failure from an earlier Writer.
    const quint64 generation = ++m_generation;
    m_writer = std::make_unique<Writer>(
        opened.fd, path, m_options, [this, generation](const QString &reason) {
            QMetaObject::invokeMethod(
                this, [this, generation, reason] { writerFailed(generation, reason); },
                Qt::QueuedConnection);
        });
    m_writer->setStopWait(m_options.stopWaitMs);
    Q_EMIT recordingChanged(true);
    return true;
}

bool Recorder::stop()
{
    if (!m_writer) return true;
    const QString problem = m_writer->close();
    // Destroying the Writer calls close again, which returns at once because the Writer is already
    // closed.
    m_writer.reset();
    Q_EMIT recordingChanged(false);
    if (problem.isEmpty()) return true;
    m_error = problem;
    Q_EMIT failed(problem);
    return false;
}

void Recorder::writerFailed(quint64 generation, const QString &reason)
{
    if (generation != m_generation || !m_writer) return;
    m_error = reason;
    // Destroying the Writer joins the worker, which has already left its loop after the failure.
    m_writer.reset();
    Q_EMIT recordingChanged(false);
    Q_EMIT failed(reason);
}

void Recorder::take(const DataRecord &record)
{
    if (!m_writer) return;
    ++m_received;
    // A reading without a valid arrival time is always kept and does not move the interval.
    if (m_intervalMs > 0 && record.Arrival.isValid()) {
        const qint64 t = record.Arrival.toMSecsSinceEpoch();
        // The first reading of each interval; a clock set back starts the intervals afresh.
        if (m_anyKept && t >= m_intervalStart && t < m_intervalStart + m_intervalMs) return;
        if (m_anyKept && t >= m_intervalStart)
            m_intervalStart += (t - m_intervalStart) / m_intervalMs * m_intervalMs;
        else
            m_intervalStart = t;
        m_anyKept = true;
    }
    ++m_kept;
    // The line carries m_received, so skipped readings leave gaps in the numbering.
    m_writer->append(SpreadsheetCsv::line(record, m_received));
}
