#include "recordingtarget.h"

#include "fileproblems.h"
#include "recordingfile.h"
#include "usertexts.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

RecordingTarget::~RecordingTarget()
{
    close();
}

void RecordingTarget::start(int fd, const QString &path)
{
    close();
    m_fd = fd;
    m_path = path;
    m_problem.clear();
    m_lines = 0;
    m_dirty = true; // the heading
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
    m_size = ::lseek(fd, 0, SEEK_END);
    m_lastSync = m_lastCheck = Clock::now();
}

void RecordingTarget::line(const QByteArray &line)
{
    if (m_fd < 0) return;
    int error = 0;
    if (RecordingFile::WriteAll(m_fd, line.constData(), line.size(), error)) {
        m_size += line.size();
        ++m_lines;
        m_dirty = true;
        return;
    }
    // A cut line would spoil the file for every reader: it ends at the last whole line, and
    // that much is made to last.
    if (::ftruncate(m_fd, m_size) == 0) ::fdatasync(m_fd);
    fail(UserText::FileNotWritten(QDir::toNativeSeparators(m_path), ErrnoText(error)));
}

QString RecordingTarget::stop()
{
    if (m_fd >= 0) {
        if (m_dirty) sync();
        if (m_fd >= 0) check();
        close();
    }
    return m_problem;
}

void RecordingTarget::advance(bool finishing)
{
    if (m_fd < 0) return;
    const auto now = Clock::now();
    if (m_dirty && (finishing || now - m_lastSync >= std::chrono::milliseconds(m_syncIntervalMs)))
        sync();
    if (m_fd >= 0 && now - m_lastCheck >= std::chrono::milliseconds(m_syncIntervalMs)) check();
}

std::optional<RecordingTarget::Clock::time_point> RecordingTarget::due() const
{
    if (m_fd < 0) return std::nullopt;
    const auto interval = std::chrono::milliseconds(m_syncIntervalMs);
    return m_dirty ? std::min(m_lastSync, m_lastCheck) + interval : m_lastCheck + interval;
}

void RecordingTarget::sync()
{
    m_lastSync = Clock::now();
    if (::fdatasync(m_fd) != 0) {
        fail(UserText::FileNotOnDisk(QDir::toNativeSeparators(m_path), ErrnoText(errno)));
        return;
    }
    m_dirty = false;
    check();
}

// Another program may take the file away under the recording: its lines would then go into a
// file nobody finds, or past the end of one cut short.
void RecordingTarget::check()
{
    m_lastCheck = Clock::now();
    const QString shown = QDir::toNativeSeparators(m_path);
    struct stat held
    {
    };
    struct stat named
    {
    };
    if (::fstat(m_fd, &held) != 0) return;
    // A file renamed over it leaves the held one without a link: the name is what tells.
    if (::lstat(QFile::encodeName(m_path).constData(), &named) != 0) {
        fail(UserText::RecordingDeleted(shown));
    } else if (named.st_dev != m_device || named.st_ino != m_inode) {
        fail(UserText::RecordingReplaced(shown));
    } else if (held.st_size < m_size) {
        fail(UserText::RecordingCutShort(shown));
    }
}

void RecordingTarget::fail(const QString &problem)
{
    if (m_problem.isEmpty()) m_problem = problem;
    close();
}

void RecordingTarget::close()
{
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
}
