#include "journaltarget.h"

#include "fileproblems.h"
#include "usertexts.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

using namespace JournalFiles;

void JournalTarget::start(Folder folder, std::optional<Slot> file, const QString &problem)
{
    m_started = true;
    m_written = 0;
    m_folder = std::move(folder);
    m_file = std::move(file);
    if (!m_file) fail(problem);
}

void JournalTarget::frame(const ArrivedFrame &frame)
{
    if (m_removed || (!m_started && m_frames.size() >= kMaxBeforeStart)) return;
    const QByteArray line = FrameLineFor(frame);
    m_frames.push_back({frame.seq, m_log.size(), line.size()});
    m_log += line;
}

void JournalTarget::afresh(quint64 firstSeq, const QString &unit)
{
    if (!m_started || m_removed) return;
    keepFramesFrom(firstSeq, UnitLineFor(unit));
    m_flushNow = true;
}

void JournalTarget::replace(const QByteArray &recordLines, quint64 firstSeq)
{
    if (!m_started || m_removed) return;
    keepFramesFrom(firstSeq, recordLines);
}

// The log becomes `log` and then the frames from `firstSeq` on, written again from the start.
void JournalTarget::keepFramesFrom(quint64 firstSeq, QByteArray log)
{
    std::deque<FrameLine> kept;
    for (const FrameLine &f : m_frames) {
        if (f.seq < firstSeq) continue;
        kept.push_back({f.seq, log.size(), f.length});
        log += QByteArrayView(m_log).sliced(f.offset, f.length);
    }
    m_log = std::move(log);
    m_frames = std::move(kept);
    m_written = 0;
    if (m_inFile > 0 || !m_file) m_cutAt = 0;
}

void JournalTarget::pass(quint64 seq)
{
    // A full log passes the newest frames: the search is short, from the end.
    const auto at = std::find_if(m_frames.rbegin(), m_frames.rend(),
                                 [seq](const FrameLine &f) { return f.seq == seq; });
    if (at == m_frames.rend()) return;
    const FrameLine gone = *at;
    m_log.remove(gone.offset, gone.length);
    for (auto later = m_frames.rbegin(); later != at; ++later)
        later->offset -= gone.length;
    m_frames.erase(std::next(at).base());
    if (m_written > gone.offset) {
        m_written = gone.offset;
        m_cutAt = gone.offset;
    }
}

void JournalTarget::remove()
{
    if (!m_started) return;
    m_removed = true;
    m_log.clear();
    m_frames.clear();
    m_written = 0;
}

void JournalTarget::advance(bool finishing)
{
    if (!m_started) return;
    const auto syncInterval = std::chrono::milliseconds(m_settings.syncIntervalMs);
    if (m_removed) {
        removeFile();
    } else if (m_problem.isEmpty() && m_file) {
        if (writePending()) {
            const bool due = !m_lastSync || Clock::now() - *m_lastSync >= syncInterval;
            if (m_dirty && (due || m_flushNow || finishing)) sync();
            if (m_problem.isEmpty() && Clock::now() >= m_nextCheck) {
                checkNames();
                m_nextCheck = Clock::now() + std::chrono::milliseconds(m_settings.retryIntervalMs);
            }
        }
    } else if (!m_problem.isEmpty() && (finishing || Clock::now() >= m_nextRetry)) {
        retry(); // also once more at the end: the fault may have gone meanwhile
    }
    m_flushNow = false;
}

std::optional<JournalTarget::Clock::time_point> JournalTarget::due() const
{
    if (!m_started || m_removed) return std::nullopt;
    if (!m_problem.isEmpty()) return m_nextRetry;
    if (m_dirty && m_lastSync)
        return *m_lastSync + std::chrono::milliseconds(m_settings.syncIntervalMs);
    if (m_file && !m_log.isEmpty()) return m_nextCheck;
    return std::nullopt;
}

QString JournalTarget::filePath() const
{
    return m_file ? QDir(m_folder.path).filePath(m_file->name) : QString();
}

QStringList JournalTarget::takeWarnings()
{
    return std::exchange(m_warnings, {});
}

bool JournalTarget::writePending()
{
    const int fd = m_file->fd.get();
    if (m_cutAt) {
        if (::ftruncate(fd, *m_cutAt) != 0) {
            fail(UserText::JournalNotEmptied(QDir::toNativeSeparators(filePath()),
                                             ErrnoText(errno)));
            return false;
        }
        m_inFile = *m_cutAt;
        m_cutAt.reset();
        m_dirty = true;
    }
    while (m_written < m_log.size()) {
        const ssize_t n = ::pwrite(fd, m_log.constData() + m_written,
                                   std::size_t(m_log.size() - m_written), m_written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full disk gives a short count first and its reason on the next try.
            fail(UserText::FileNotWritten(QDir::toNativeSeparators(filePath()),
                                          ErrnoText(n == 0 ? ENOSPC : errno)));
            return false;
        }
        m_written += n;
        m_inFile = qMax(m_inFile, m_written);
        m_dirty = true;
    }
    return true;
}

void JournalTarget::sync()
{
    if (m_settings.beforeSync) m_settings.beforeSync();
    if (::fdatasync(m_file->fd.get()) != 0) {
        // What the system could not write may be gone from its cache: all of it again later.
        m_rewriteWhole = true;
        fail(UserText::FileNotOnDisk(QDir::toNativeSeparators(filePath()), ErrnoText(errno)));
        return;
    }
    m_dirty = false;
    ++m_syncs;
    m_lastSync = Clock::now();
    checkNames();
}

// A journal whose folder or name was taken away still takes writes, into a file nobody will
// find: looked at with each sync, and every few seconds while nothing is written.
void JournalTarget::checkNames()
{
    if (!m_file) return;
    if (StillNamed(m_folder.path, m_folder.fd.get()) &&
        StillNamedAt(m_folder.fd.get(), m_file->name, m_file->fd.get()))
        return;
    fail(UserText::JournalRemoved(QDir::toNativeSeparators(filePath())));
}

void JournalTarget::fail(const QString &problem)
{
    m_problem = problem;
    m_nextRetry = Clock::now() + std::chrono::milliseconds(m_settings.retryIntervalMs);
}

// The file and its folder are used again where they still stand: after a failed write (a
// full disk) the file holds exactly the lines written so far and the rest follows; after a
// failed sync it is written whole. A file or folder that is gone is made anew and written
// whole from the log's lines.
void JournalTarget::retry()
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
    m_cutAt = 0;
    if (writePending()) sync();
}

void JournalTarget::removeFile()
{
    if (!m_file) return;
    RemoveSlot(m_folder.fd.get(), *m_file);
    m_file.reset();
    m_problem.clear();
    m_dirty = false;
}
