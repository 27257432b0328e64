/*
 * Runs the simulated meter on raw pseudo-terminal pairs from the Qt event loop. start() opens the
 * pair (plus a second one for --tee), optionally links a path to the slave, and then either hands
 * all sending to a LineWriter thread or drives it with timers. The timers are a single-shot frame
 * timer on a fixed schedule, a 1 ms burst timer that keeps a backlog at the slave, and a
 * stored-readings timer that pauses the stream to answer a request byte read from the master. A
 * partly written frame waits in m_pending for the write notifier, and frames are dropped
 * meanwhile. beginFinish stops the sending timers and polls until the slave is empty or two
 * seconds pass, then emits finished.
 */
#include "metersimulator.h"

#include <QDateTime>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// In burst mode the reader always finds at least this much waiting.
constexpr int kBurstBacklog = 4 * kFrameSize;
// This caps the frames written in one 1 ms tick; the backlog check usually ends the loop sooner.
constexpr int kBurstFramesPerTick = 16;
// The drain is polled every 10 ms, and finishing needs an empty line at a poll at least 50 ms
// (five polls) after beginFinish.
constexpr int kDrainPollMs = 10;
// This is the upper bound on waiting for a reader that never empties the slave.
constexpr qint64 kDrainLimitMs = 2000;

// cfmakeraw turns off echo, line editing and byte translation. The 9600 baud setting matches the
// meter's line, but a pseudo-terminal does not pace its bytes by it.
bool makeRaw(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// errno is read when this is called, so it must follow the failing call with nothing in between
// that could change errno.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A raw pseudo-terminal pair with both ends open; false with *error set on failure.
bool openRawPair(int *master, int *slave, QString *slavePath, QString *error)
{
    *master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (*master < 0) {
        *error = QStringLiteral("cannot open a pseudo-terminal: ") + errnoText();
        return false;
    }
    char name[128] = {};
    // grantpt and unlockpt must come before the slave can be opened. ptsname_r writes the slave's
    // name into the 128-byte buffer.
    if (::grantpt(*master) != 0 || ::unlockpt(*master) != 0 ||
        ::ptsname_r(*master, name, sizeof name) != 0) {
        *error = QStringLiteral("cannot prepare the pseudo-terminal: ") + errnoText();
        // On any failure the descriptors already opened stay in *master and *slave; start() closes
        // them through closeAll.
        return false;
    }
    *slavePath = QString::fromLocal8Bit(name);
    *slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (*slave < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(*slavePath, errnoText());
        return false;
    }
    // Raw on both sides, so every byte value passes unchanged and nothing is echoed.
    if (!makeRaw(*master) || !makeRaw(*slave)) {
        *error = QStringLiteral("cannot set raw mode: ") + errnoText();
        return false;
    }
    return true;
}

} // namespace

// PreciseTimer keeps the millisecond timers that set frame spacing from being coalesced; the drain
// poll needs no precision. Only the burst and drain timers repeat, and the single-shot ones are
// restarted by their handlers.
MeterSimulator::MeterSimulator(const SimulatorOptions &options, QObject *parent)
    : QObject(parent), m_options(options)
{
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_burstTimer.setInterval(1);
    m_burstTimer.setTimerType(Qt::PreciseTimer);
    m_storedTimer.setSingleShot(true);
    m_storedTimer.setTimerType(Qt::PreciseTimer);
    m_drainTimer.setInterval(kDrainPollMs);
    m_startTimer.setSingleShot(true);
    m_startTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &MeterSimulator::onFrameTimer);
    connect(&m_burstTimer, &QTimer::timeout, this, &MeterSimulator::onBurstTimer);
    connect(&m_storedTimer, &QTimer::timeout, this, &MeterSimulator::onStoredTimer);
    connect(&m_drainTimer, &QTimer::timeout, this, &MeterSimulator::onDrainTimer);
    connect(&m_startTimer, &QTimer::timeout, this, &MeterSimulator::beginStream);
}

// The link is removed first. closeAll then joins any LineWriter thread before it closes the
// descriptors.
MeterSimulator::~MeterSimulator()
{
    removeLink();
    closeAll();
}

bool MeterSimulator::start(QString *error)
{
    // A failed tee pair also closes the first pair, so start() leaves nothing open when it returns
    // false.
    if (!openRawPair(&m_master, &m_slave, &m_slavePath, error) ||
        (m_options.tee && !openRawPair(&m_teeMaster, &m_teeSlave, &m_teeSlavePath, error))) {
        closeAll();
        return false;
    }
    const QByteArray name = QFile::encodeName(m_slavePath);

    if (!m_options.linkPath.isEmpty()) {
        const QByteArray link = QFile::encodeName(m_options.linkPath);
        struct stat st
        {
        };
        // lstat examines the link itself rather than its target, so a stale link to a vanished
        // terminal is found and replaced, while a regular file or directory at the path is left
        // alone.
        if (::lstat(link.constData(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                *error = QStringLiteral("%1 exists and is not a symbolic link; not replacing it")
                             .arg(m_options.linkPath);
                closeAll();
                return false;
            }
            if (::unlink(link.constData()) != 0) {
                *error =
                    QStringLiteral("cannot replace %1: %2").arg(m_options.linkPath, errnoText());
                closeAll();
                return false;
            }
        }
        if (::symlink(name.constData(), link.constData()) != 0) {
            *error = QStringLiteral("cannot make %1: %2").arg(m_options.linkPath, errnoText());
            closeAll();
            return false;
        }
        // removeLink acts only when this is set, so only a link made here is ever removed.
        m_linkMade = true;
    }

    // The read notifier catches the bytes the program sends. The write notifier starts disabled
    // and is enabled only while m_pending holds the rest of a frame.
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &MeterSimulator::onMasterReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &MeterSimulator::onMasterWritable);

    status(QStringLiteral("scenario %1, %2, on %3%4")
               .arg(ScenarioName(m_options.scenario),
                    m_options.burst ? QStringLiteral("burst")
                    : m_options.paced
                        ? QStringLiteral("%1 frames/s byte by byte").arg(m_options.rate)
                        : QStringLiteral("%1 frames/s").arg(m_options.rate),
                    m_slavePath,
                    m_linkMade ? QStringLiteral(" (link %1)").arg(m_options.linkPath) : QString()));

    // The writer thread starts in its constructor and owns all timing, so no timer is started. Its
    // done callback runs on that thread, so it queues beginFinish onto this object's thread
    // instead of calling it.
    if (m_options.paced) {
        LinePlan plan;
        plan.scenario = m_options.scenario;
        plan.rate = m_options.rate;
        plan.count = m_options.count;
        plan.floodSeconds = m_options.floodSeconds;
        plan.startDelay = m_options.startDelay;
        plan.master = m_master;
        plan.teeMaster = m_teeMaster;
        m_lineWriter = std::make_unique<LineWriter>(plan, [this] {
            QMetaObject::invokeMethod(this, &MeterSimulator::beginFinish, Qt::QueuedConnection);
        });
        return true;
    }
    // The delay is rounded to whole milliseconds; 0.0004 s rounds to 0 and starts at the next pass
    // of the event loop.
    if (m_options.startDelay > 0)
        m_startTimer.start(static_cast<int>(std::lround(m_options.startDelay * 1000)));
    else
        beginStream();
    return true;
}

// The m_finishing check covers a finish that was requested before the start timer fired.
void MeterSimulator::beginStream()
{
    if (m_finishing) return;
    if (m_options.count == 0) {
        beginFinish();
    } else if (m_options.burst) {
        m_burstTimer.start();
    } else {
        m_scheduleClock.start();
        // The schedule counts frames from the current m_index, so its k-th frame (from 0) is due
        // k+1 periods after the clock started.
        m_scheduleBase = m_index;
        scheduleNextFrame();
    }
}

// A frame's due time is a multiple of the period from the schedule start, not from the last
// timeout, so late timers do not add up. At rate 2 (500 ms), the third frame is due at 1500 ms; if
// 1320 ms have passed, the wait of 180 ms is raised to the 250 ms floor.
void MeterSimulator::scheduleNextFrame()
{
    const double periodMs = 1000.0 / m_options.rate;
    const double dueMs = static_cast<double>(m_index - m_scheduleBase + 1) * periodMs;
    double waitMs = dueMs - m_scheduleClock.nsecsElapsed() / 1e6;
    // For example, being 600 ms late at a 500 ms period restarts the schedule with a wait of one
    // full period.
    if (waitMs < -periodMs) {
        // Far behind (a stalled machine): start a new schedule rather than rush frames out.
        m_scheduleClock.restart();
        m_scheduleBase = m_index;
        waitMs = periodMs;
    }
    // Never let two frames run together: the reader finds frame boundaries by the pause.
    waitMs = std::max(waitMs, periodMs / 2);
    // Rounding up means the wait is never shorter than the one computed.
    m_frameTimer.start(static_cast<int>(std::ceil(waitMs)));
}

// A dropped frame still advances m_index and counts toward --count; the frame that reaches the
// count starts the drain instead of another schedule.
void MeterSimulator::onFrameTimer()
{
    if (m_finishing) return;
    writeFrame(EncodeFrame(ScenarioFrame(m_options.scenario, m_index)));
    ++m_index;
    if (m_options.count >= 0 && m_index >= static_cast<quint64>(m_options.count))
        beginFinish();
    else
        scheduleNextFrame();
}

// Each tick writes frames while the slave holds fewer than kBurstBacklog bytes and nothing is
// pending, so the reader never finds the line idle; one write can take the queue past the backlog
// by up to a frame. Stored readings take the place of scenario frames and do not advance m_index.
void MeterSimulator::onBurstTimer()
{
    for (int i = 0; i < kBurstFramesPerTick && !m_finishing; ++i) {
        if (!m_pending.isEmpty() || waitingAtSlave() >= kBurstBacklog) return;
        if (m_storedNext >= 0) {
            writeFrame(EncodeFrame(StoredReading(m_storedNext)));
            if (++m_storedNext >= kStoredReadingCount) m_storedNext = -1;
            continue;
        }
        writeFrame(EncodeFrame(ScenarioFrame(m_options.scenario, m_index)));
        ++m_index;
        if (m_options.count >= 0 && m_index >= static_cast<quint64>(m_options.count)) beginFinish();
    }
}

// A request is ignored while finishing, while paced (the writer thread owns the line) or while a
// previous request is still being answered; each accepted request is counted for the statistics.
void MeterSimulator::handleRequest()
{
    if (m_finishing) return;
    if (m_lineWriter) {
        status(QStringLiteral("stored-readings request while sending byte by byte: ignored"));
        return;
    }
    if (m_storedNext >= 0) {
        status(QStringLiteral("stored-readings request while answering one: ignored"));
        return;
    }
    ++m_requests;
    status(QStringLiteral("stored-readings request: sending %1 stored readings")
               .arg(kStoredReadingCount));
    m_storedNext = 0;
    if (m_options.burst) return; // the burst loop sends them next
    // Pause the stream; a frame time of silence first so the last frame stands alone.
    m_frameTimer.stop();
    m_storedTimer.start(2 * kLineFrameMs);
}

// Writes stored reading m_storedNext and schedules the next one kLineFrameMs later. After the last
// one, the scenario restarts on a fresh schedule from now, so it does not try to make up the
// paused time.
void MeterSimulator::onStoredTimer()
{
    if (m_finishing || m_storedNext < 0) return;
    writeFrame(EncodeFrame(StoredReading(m_storedNext)));
    if (++m_storedNext < kStoredReadingCount) {
        // Back to back at the line's pace: each frame arrives whole, with no idle time between.
        m_storedTimer.start(kLineFrameMs);
        return;
    }
    m_storedNext = -1;
    m_scheduleClock.restart();
    m_scheduleBase = m_index;
    scheduleNextFrame();
}

// The sending timers stop here, and their handlers and the burst loop also check m_finishing.
void MeterSimulator::beginFinish()
{
    m_finishing = true;
    m_frameTimer.stop();
    m_burstTimer.stop();
    m_storedTimer.stop();
    m_startTimer.stop();
    m_drainClock.start();
    m_drainTimer.start();
}

// Finishes at the first poll, 50 ms or more after beginFinish, that finds nothing pending and the
// slave's queue empty, or after 2 s in any case, for example when nobody reads the slave.
void MeterSimulator::onDrainTimer()
{
    // Bytes in flight to the slave are not yet counted as waiting; give them a moment.
    const bool drained = m_pending.isEmpty() && waitingAtSlave() == 0;
    if ((drained && m_drainClock.elapsed() >= 5 * kDrainPollMs) ||
        m_drainClock.elapsed() >= kDrainLimitMs) {
        m_drainTimer.stop();
        Q_EMIT finished();
    }
}

// Writes the whole frame in one call on the non-blocking master. A short write keeps the rest in
// m_pending, while a failed write drops the frame. The tee copy is attempted only once the main
// write took at least one byte, and m_sent counts frames that were at least partly written.
MeterSimulator::WriteResult MeterSimulator::writeFrame(const MeterFrame &frame)
{
    // A frame must never be cut short by another: while a rest is pending, frames are dropped.
    if (m_master < 0 || !m_pending.isEmpty()) {
        ++m_dropped;
        return WriteResult::Dropped;
    }
    ssize_t n;
    do {
        n = ::write(m_master, frame.data(), frame.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // Buffer full (nobody reads the slave) or the line is gone: the frame is lost.
        ++m_dropped;
        return WriteResult::Dropped;
    }
    if (m_teeMaster >= 0) {
        // Best effort: the second line's reader is only a yardstick, so a frame it cannot take
        // whole is counted, never waited for.
        ssize_t t;
        do {
            t = ::write(m_teeMaster, frame.data(), frame.size());
        } while (t < 0 && errno == EINTR);
        if (t != kFrameSize) ++m_teeDropped;
    }
    // With an 18-byte frame, n = 10 leaves the last 8 bytes pending until the master is writable
    // again.
    if (n < kFrameSize) {
        m_pending = QByteArray(reinterpret_cast<const char *>(frame.data()) + n, kFrameSize - n);
        m_writeNotifier->setEnabled(true);
    }
    ++m_sent;
    return WriteResult::Written;
}

// Writes as much of m_pending as the master takes. The notifier is turned off only once everything
// is out, and writeFrame accepts frames again from then on.
void MeterSimulator::onMasterWritable()
{
    while (!m_pending.isEmpty()) {
        const ssize_t n = ::write(m_master, m_pending.constData(), m_pending.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        m_pending.remove(0, n);
    }
    if (m_pending.isEmpty()) m_writeNotifier->setEnabled(false);
}

// Reads until EAGAIN, because one notification may cover more than one 256-byte chunk. Each chunk
// is logged in hex with a UTC stamp to the millisecond, and every request byte in it calls
// handleRequest, which ignores a request made while one is being answered.
void MeterSimulator::onMasterReadable()
{
    for (;;) {
        char buf[256];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            // Cannot happen while the slave is held open; never spin on it if it does.
            status(QStringLiteral("reading the line failed: ") +
                   (n == 0 ? QStringLiteral("end of file") : errnoText()));
            m_readNotifier->setEnabled(false);
            return;
        }
        const QByteArray bytes(buf, n);
        const QByteArray line =
            QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1() + " rx " +
            bytes.toHex(' ').toUpper() + '\n';
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
        for (const char c : bytes)
            if (static_cast<std::uint8_t>(c) == kStoredReadingsRequest) handleRequest();
    }
}

// TIOCINQ on the slave gives the bytes the master wrote that no reader has taken yet. A failure
// counts as 0, which lets the burst loop keep writing and the drain finish.
int MeterSimulator::waitingAtSlave() const
{
    int waiting = 0;
    if (m_slave < 0 || ::ioctl(m_slave, TIOCINQ, &waiting) != 0) return 0;
    return waiting;
}

// In paced mode the frame count comes from the writer thread; writeFrame is never called then, so
// the dropped count stays 0.
void MeterSimulator::printStatistics() const
{
    if (m_lineWriter && m_lineWriter->floodBytes() > 0)
        status(QStringLiteral("%1 bytes of flood sent").arg(m_lineWriter->floodBytes()));
    status(QStringLiteral("%1 frames sent, %2 dropped, %3 stored-readings requests answered%4")
               .arg(m_lineWriter ? m_lineWriter->framesSent() : m_sent)
               .arg(m_dropped)
               .arg(m_requests)
               .arg(m_options.tee ? QStringLiteral("; second line: %1 dropped").arg(m_teeDropped)
                                  : QString()));
}

// Only status lines are silenced by --quiet; onMasterReadable logs received bytes regardless.
void MeterSimulator::status(const QString &text) const
{
    if (m_options.quiet) return;
    const QByteArray line = "metersim: " + text.toLocal8Bit() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

// Clearing m_linkMade first makes a second call do nothing. readlink does not terminate the
// string, hence the length n and the byte kept free in target.
void MeterSimulator::removeLink()
{
    if (!m_linkMade) return;
    m_linkMade = false;
    // Only our own link: someone may have put something else there meanwhile.
    const QByteArray link = QFile::encodeName(m_options.linkPath);
    char target[512] = {};
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n > 0 && QString::fromLocal8Bit(target, n) == m_slavePath) ::unlink(link.constData());
}

// Runs after a failed start and again from the destructor. Each descriptor becomes -1 and each
// notifier null, so a later call skips them.
void MeterSimulator::closeAll()
{
    m_lineWriter.reset(); // before the line it writes to

    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    for (int *fd : {&m_slave, &m_master, &m_teeSlave, &m_teeMaster}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}
