#include "journalwriter.h"

#include <QDir>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace JournalFiles;
using Clock = std::chrono::steady_clock;

namespace {

// How often the writer tells the window thread only how far it has got.
constexpr auto kProgressEvery = std::chrono::milliseconds(250);

} // namespace

// Everything the writer thread owns; nothing of it is seen by another thread.
class JournalWriter::Worker
{
public:
    Worker(Settings settings, Folder folder, std::optional<Slot> slot, QString problem,
           std::shared_ptr<Channel> channel)
        : m_settings(std::move(settings)), m_folder(std::move(folder)), m_file(std::move(slot)),
          m_channel(std::move(channel))
    {
        if (!m_file) fail(problem);
    }

    void run();

private:
    void take(Command &command);
    bool writePending();
    void sync();
    void checkNames();
    void retry();
    void fail(const QString &problem);
    void removeFile();
    void report(bool force);
    QString filePath() const
    {
        return m_file ? QDir(m_folder.path).filePath(m_file->name) : QString();
    }

    Settings m_settings;
    Folder m_folder;
    std::optional<Slot> m_file;
    std::shared_ptr<Channel> m_channel;

    QByteArray m_log;        // the log's lines since it last started afresh
    qint64 m_written = 0;    // how much of m_log is in the file
    qint64 m_inFile = 0;     // bytes in the file, as far as this writer knows
    bool m_truncate = false; // the file is to be emptied before the next write
    bool m_dirty = false;    // written since the last sync
    bool m_flushNow = false; // a command waits for a sync
    bool m_removed = false;
    bool m_rewriteWhole = false; // a sync failed: the file's content is not to be trusted
    QString m_problem;
    QStringList m_warnings;
    int m_syncs = 0;
    std::optional<Clock::time_point> m_lastSync;
    Clock::time_point m_nextRetry;
    Clock::time_point m_nextCheck = Clock::now();
    Clock::time_point m_lastReport;
    qint64 m_done = 0;
    qint64 m_reportedDone = -1;
    QString m_reportedPath;
    QString m_reportedProblem;
    int m_reportedSyncs = -1;
};

void JournalWriter::Worker::run()
{
    report(true);
    const auto retryInterval = std::chrono::milliseconds(m_settings.retryIntervalMs);
    const auto syncInterval = std::chrono::milliseconds(m_settings.syncIntervalMs);
    for (;;) {
        std::deque<Command> batch;
        bool stopping = false;
        {
            std::unique_lock lock(m_channel->mutex);
            // Woken by a command, or when a deferred sync, a retry or a look at the names is due.
            std::optional<Clock::time_point> due;
            const auto soonest = [&due](Clock::time_point t) { due = due ? qMin(*due, t) : t; };
            if (!m_problem.isEmpty() && !m_removed)
                soonest(m_nextRetry);
            else if (m_dirty && m_lastSync)
                soonest(*m_lastSync + syncInterval);
            else if (m_file && !m_log.isEmpty())
                soonest(m_nextCheck);
            if (m_done != m_reportedDone) soonest(m_lastReport + kProgressEvery);
            const auto ready = [&] { return !m_channel->commands.empty() || m_channel->stopping; };
            if (due)
                m_channel->wake.wait_until(lock, *due, ready);
            else
                m_channel->wake.wait(lock, ready);
            batch.swap(m_channel->commands);
            stopping = m_channel->stopping;
        }
        qint64 last = m_done;
        for (Command &command : batch) {
            take(command);
            last = command.number;
        }
        if (m_removed) {
            removeFile();
        } else if (m_problem.isEmpty() && m_file) {
            if (writePending()) {
                const bool due = !m_lastSync || Clock::now() - *m_lastSync >= syncInterval;
                if (m_dirty && (due || m_flushNow || stopping)) sync();
                if (m_problem.isEmpty() && Clock::now() >= m_nextCheck) {
                    checkNames();
                    m_nextCheck = Clock::now() + retryInterval;
                }
            }
        } else if (!m_problem.isEmpty() && (stopping || Clock::now() >= m_nextRetry)) {
            retry(); // also once more at the end: the fault may have gone meanwhile
        }
        m_flushNow = false;
        m_done = last;
        {
            std::lock_guard lock(m_channel->mutex);
            m_channel->doneNumber = m_done;
        }
        m_channel->done.notify_all();
        report(false);
        if (stopping) break;
    }
    // A journal that still cannot be written is left as it is: the readings were told unsafe.
    std::lock_guard lock(m_channel->mutex);
    m_channel->finished = true;
    m_channel->done.notify_all();
}

void JournalWriter::Worker::take(Command &command)
{
    switch (command.kind) {
    case Kind::Append:
        if (!m_removed) m_log += command.line;
        break;
    case Kind::Afresh:
        m_log.clear();
        m_written = 0;
        m_truncate = m_inFile > 0 || !m_file;
        m_flushNow = true;
        break;
    case Kind::Remove:
        m_removed = true;
        m_log.clear();
        m_written = 0;
        break;
    case Kind::Flush:
        m_flushNow = true;
        break;
    }
}

bool JournalWriter::Worker::writePending()
{
    const int fd = m_file->fd.get();
    if (m_truncate) {
        if (::ftruncate(fd, 0) != 0) {
            fail(QStringLiteral("\"%1\" cannot be emptied: %2")
                     .arg(QDir::toNativeSeparators(filePath()), ErrnoText(errno)));
            return false;
        }
        m_truncate = false;
        m_inFile = 0;
        m_dirty = true;
    }
    while (m_written < m_log.size()) {
        const ssize_t n = ::pwrite(fd, m_log.constData() + m_written,
                                   std::size_t(m_log.size() - m_written), m_written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full disk gives a short count first and its reason on the next try.
            fail(
                QStringLiteral("\"%1\" cannot be written: %2")
                    .arg(QDir::toNativeSeparators(filePath()), ErrnoText(n == 0 ? ENOSPC : errno)));
            return false;
        }
        m_written += n;
        m_inFile = qMax(m_inFile, m_written);
        m_dirty = true;
    }
    return true;
}

void JournalWriter::Worker::sync()
{
    if (m_settings.beforeSync) m_settings.beforeSync();
    if (::fdatasync(m_file->fd.get()) != 0) {
        // What the system could not write may be gone from its cache: all of it again later.
        m_rewriteWhole = true;
        fail(QStringLiteral("\"%1\" cannot be written to the disk: %2")
                 .arg(QDir::toNativeSeparators(filePath()), ErrnoText(errno)));
        return;
    }
    m_dirty = false;
    ++m_syncs;
    m_lastSync = Clock::now();
    checkNames();
}

// A journal whose folder or name was taken away still takes writes, into a file nobody will
// find: looked at with each sync, and every few seconds while nothing is written.
void JournalWriter::Worker::checkNames()
{
    if (!m_file) return;
    if (StillNamed(m_folder.path, m_folder.fd.get()) &&
        StillNamedAt(m_folder.fd.get(), m_file->name, m_file->fd.get()))
        return;
    fail(QStringLiteral("\"%1\" was removed or moved.").arg(QDir::toNativeSeparators(filePath())));
}

void JournalWriter::Worker::fail(const QString &problem)
{
    m_problem = problem;
    m_nextRetry = Clock::now() + std::chrono::milliseconds(m_settings.retryIntervalMs);
}

// The file and its folder are used again where they still stand: after a failed write (a
// full disk) the file holds exactly the lines written so far and the rest follows; after a
// failed sync it is written whole. A file or folder that is gone is made anew and written
// whole from the log's lines.
void JournalWriter::Worker::retry()
{
    m_nextRetry = Clock::now() + std::chrono::milliseconds(m_settings.retryIntervalMs);
    const bool inPlace = m_file && StillNamed(m_folder.path, m_folder.fd.get()) &&
                         StillNamedAt(m_folder.fd.get(), m_file->name, m_file->fd.get());
    if (inPlace && !m_rewriteWhole) {
        m_problem.clear();
        if (writePending()) sync();
        return;
    }
    if (!inPlace) {
        m_file.reset();
        Folder folder = OpenFolder(m_settings.folder, true);
        if (!folder.warning.isEmpty()) m_warnings.append(folder.warning);
        if (!folder.fd.valid()) {
            m_problem = folder.error;
            return;
        }
        SlotScan scan = ScanSlots(folder.fd.get(), folder.path, true, false);
        m_warnings.append(scan.warnings);
        if (!scan.own) {
            m_problem = scan.error;
            return;
        }
        m_folder = std::move(folder);
        m_file = std::move(scan.own);
        m_inFile = 0;
    }
    m_problem.clear();
    m_rewriteWhole = false;
    m_written = 0;
    m_truncate = true;
    if (writePending()) sync();
}

void JournalWriter::Worker::removeFile()
{
    if (!m_file) return;
    RemoveSlot(m_folder.fd.get(), *m_file);
    m_file.reset();
    m_problem.clear();
    m_dirty = false;
}

void JournalWriter::Worker::report(bool force)
{
    const QString path = filePath();
    const bool changed = force || !m_warnings.isEmpty() || path != m_reportedPath ||
                         m_problem != m_reportedProblem || m_syncs != m_reportedSyncs;
    const bool progressed =
        m_done != m_reportedDone && Clock::now() - m_lastReport >= kProgressEvery;
    if (!changed && !progressed) return;
    Status status;
    status.filePath = path;
    status.problem = m_problem;
    status.warnings = m_warnings;
    status.syncs = m_syncs;
    {
        std::lock_guard lock(m_channel->mutex);
        status.backlog = m_channel->lastNumber - m_done;
    }
    m_warnings.clear();
    m_reportedPath = path;
    m_reportedProblem = m_problem;
    m_reportedSyncs = m_syncs;
    m_reportedDone = m_done;
    m_lastReport = Clock::now();
    std::lock_guard lock(m_channel->sinkMutex);
    if (m_channel->sink) m_channel->sink(status);
}

JournalWriter::JournalWriter(Settings settings, Folder folder, std::optional<Slot> slot,
                             QString problem, StatusSink sink)
    : m_channel(std::make_shared<Channel>())
{
    m_channel->sink = std::move(sink);
    auto worker = std::make_shared<Worker>(std::move(settings), std::move(folder), std::move(slot),
                                           std::move(problem), m_channel);
    m_thread = std::thread([worker] { worker->run(); });
}

JournalWriter::~JournalWriter()
{
    bool finished = false;
    {
        std::unique_lock lock(m_channel->mutex);
        m_channel->stopping = true;
        m_channel->wake.notify_all();
        finished = m_channel->done.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                                            [this] { return m_channel->finished; });
    }
    if (finished) {
        m_thread.join();
        return;
    }
    // The disk hangs: the thread keeps its own share of the channel and ends when it can; it
    // tells nobody any more.
    {
        std::lock_guard lock(m_channel->sinkMutex);
        m_channel->sink = nullptr;
    }
    m_thread.detach();
}

JournalWriter::Handed JournalWriter::push(Kind kind, QByteArray line)
{
    Handed handed;
    {
        std::lock_guard lock(m_channel->mutex);
        auto &commands = m_channel->commands;
        // Lines still waiting when the log starts again or goes would only be written to be
        // thrown away: dropped here, so a stuck disk keeps at most one log's worth of lines.
        if (kind == Kind::Afresh || kind == Kind::Remove)
            std::erase_if(commands, [](const Command &c) { return c.kind == Kind::Append; });
        handed.number = ++m_channel->lastNumber;
        commands.push_back({kind, handed.number, std::move(line)});
        handed.backlog = m_channel->lastNumber - m_channel->doneNumber;
    }
    m_channel->wake.notify_one();
    return handed;
}

JournalWriter::Handed JournalWriter::append(QByteArray line)
{
    return push(Kind::Append, std::move(line));
}

JournalWriter::Handed JournalWriter::startAfresh()
{
    return push(Kind::Afresh);
}

JournalWriter::Handed JournalWriter::remove()
{
    return push(Kind::Remove);
}

JournalWriter::Handed JournalWriter::flush()
{
    return push(Kind::Flush);
}

bool JournalWriter::waitFor(qint64 number, int timeoutMs)
{
    std::unique_lock lock(m_channel->mutex);
    return m_channel->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return m_channel->doneNumber >= number || m_channel->finished;
    });
}
