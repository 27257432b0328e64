/*
 * Runs the reader thread's loop. Each pass applies queued commands, looks at the line when the tap
 * and the window queue have room, then blocks in poll on an eventfd and, while it is reading with
 * nothing held, on the port with a timeout from the next deadline. Calls from other threads only
 * push Commands; open and close then block on a promise the thread fulfils. Frames and the
 * reader's own notices wait in m_held in order and leave through handHeldOn, to the tap first and
 * then to m_events. The command queue, the event queue's room and the tap all wake the same
 * eventfd.
 */
#include "linereader.h"

#include "core/clock.h"
#include "serialportservice.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

class LineReader::Wakeup
{
public:
    // The counter starts at 0 and is nonblocking, so clear() on a counter already at 0 returns at
    // once instead of stalling the loop.
    Wakeup() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Wakeup() { ::close(m_fd); }
    int fd() const { return m_fd; }
    void wake() const
    {
        const quint64 one = 1;
        // Wakes that come before a clear add up in the counter, and one read in clear() resets
        // them all.
        [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
    }
    void clear() const
    {
        quint64 count = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_fd, &count, sizeof count);
    }

private:
    const int m_fd;
};

// Each wake captures the shared Wakeup, not this, so a wake run late on another thread still
// writes to an open descriptor; the thread starts only once the callbacks are set.
LineReader::LineReader(const Clock &clock) : m_clock(clock), m_wakeup(std::make_shared<Wakeup>())
{
    m_commands.setOnItems([wakeup = m_wakeup] { wakeup->wake(); });
    m_events.setOnRoom([wakeup = m_wakeup] { wakeup->wake(); });
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("line reader"));
    m_thread->start();
}

LineReader::~LineReader()
{
    // Quit runs after every command pushed before it; wait() returns once run() has closed the
    // port and handed on what fits.
    Command quit{Command::Kind::Quit, {}, {}, true, {}, {}};
    m_commands.push(std::move(quit));
    m_thread->wait();
    if (m_tap) m_tap->setRoomWake({});
}

void LineReader::setTap(FrameTap *tap)
{
    m_tap = tap;
    if (m_tap) m_tap->setRoomWake([wakeup = m_wakeup] { wakeup->wake(); });
}

LineReader::Opened LineReader::open(const QString &portName)
{
    auto opened = std::make_shared<std::promise<Opened>>();
    std::future<Opened> result = opened->get_future();
    m_commands.push({Command::Kind::Open, portName, {}, true, opened, {}});
    // Blocks the caller until the reader thread has run the open and set the promise.
    return result.get();
}

void LineReader::close()
{
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    m_commands.push({Command::Kind::Close, {}, {}, true, {}, closed});
    done.wait();
}

void LineReader::send(const QByteArray &bytes)
{
    m_commands.push({Command::Kind::Send, {}, bytes, true, {}, {}});
}

void LineReader::setTakingFrames(bool taking)
{
    m_commands.push({Command::Kind::Taking, {}, {}, taking, {}, {}});
}

void LineReader::run()
{
    m_port = std::make_unique<SerialPortService>();
    while (runCommands()) {
        // While the window thread or the tap has no room, nothing more is read: the bytes wait
        // in the port's own buffer instead of in memory.
        const bool reading = handHeldOn() && m_port->isOpen();
        if (reading) look();
        const SteadyNs now = SteadyNow();
        pollfd fds[2] = {{m_wakeup->fd(), POLLIN, 0}, {m_port->descriptor(), POLLIN, 0}};
        // When reading is held up, poll waits on the wakeup alone with no timeout, until a command
        // or freed room wakes it.
        const bool watchLine = reading && m_held.empty() && m_port->isOpen();
        const int polled = ::poll(fds, watchLine ? 2 : 1, watchLine ? waitMs(now) : -1);
        // Only the eventfd needs clearing; readiness of the port is answered by the next look.
        if (polled > 0 && (fds[0].revents & POLLIN)) m_wakeup->clear();
        // A line that hung up is found so by the next look, after what it still held.
    }
    closePort();
    handHeldOn();
    m_port.reset();
}

bool LineReader::runCommands()
{
    for (Command &command : m_commands.take()) {
        switch (command.kind) {
        case Command::Kind::Open: {
            Opened opened;
            // A second open is refused with AlreadyOpen and the open port is left as it is.
            if (m_port->isOpen()) {
                opened.error = {
                    PortError::Kind::AlreadyOpen, command.portName, {}, m_port->devicePath()};
            } else if (!m_port->open(command.portName)) {
                opened.error = m_port->lastOpenError();
            } else {
                // Each successful open restarts the finder at this moment and resets the notices;
                // the session number grows, so news from an earlier open carries a smaller one.
                m_finder.restart(SteadyNow());
                m_reported = {};
                m_wasAligned = false;
                m_noPausesTold = false;
                opened.ok = true;
                opened.session = ++m_session;
                opened.devicePath = m_port->devicePath();
            }
            command.opened->set_value(opened);
            break;
        }
        case Command::Kind::Close:
            closePort();
            // Frames found before the close reached the port whole: the window thread gets
            // them all the same, so they pass whatever the bound.
            while (!m_held.empty()) {
                // Uses push, not tryPush, so everything held reaches the window thread; frames not
                // yet offered to the tap are offered, whatever it answers.
                Held &held = m_held.front();
                if (held.event.kind == LinkEvent::Kind::Frame && !held.tapped && m_tap)
                    m_tap->offer(held.event.frame);
                m_events.push(std::move(held.event));
                m_held.pop_front();
            }
            command.closed->set_value();
            break;
        case Command::Kind::Send:
            // A failed write is handled as the device lost: the port is closed and DeviceLost
            // told.
            if (m_port->isOpen() && !m_port->write(command.bytes))
                lose(QStringLiteral("The device cannot be written to."));
            break;
        case Command::Kind::Taking:
            m_taking = command.taking;
            break;
        case Command::Kind::Quit:
            m_quit = true;
            break;
        }
    }
    return !m_quit;
}

void LineReader::look()
{
    QByteArray bytes;
    const SteadyNs before = SteadyNow();
    const SerialPortService::Read read = m_port->readWaiting(bytes, kLookBytes);
    const SteadyNs after = SteadyNow();
    QList<ArrivedFrame> found;
    m_finder.look(bytes, before, after, found);
    // While not taking, found frames are dropped here, after the finder has already counted them
    // as frames, so they never show up in the drop counts.
    if (!found.isEmpty() && m_taking) {
        // One reading of the wall clock for the bytes of one look; a step back of less than a
        // second is the clock being adjusted, not time, and never shown as going backward.
        QDateTime wall = m_clock.now();
        // Example: last wall .500 s and now .200 s is 300 ms back, so .500 is kept; a step back of
        // 1000 ms or more is taken as it is.
        if (m_lastWall.isValid() && wall < m_lastWall && wall.msecsTo(m_lastWall) < 1000)
            wall = m_lastWall;
        m_lastWall = wall;
        for (ArrivedFrame &frame : found) {
            // The sequence number is never reset on open, so it keeps rising across sessions.
            frame.seq = ++m_seq;
            frame.wall = wall;
            LinkEvent event;
            event.session = m_session;
            event.frame = frame;
            m_held.push_back({std::move(event), false});
        }
    }
    tellFindings(after);
    // Loss is told after this look's frames and findings, so those reach the window thread first.
    if (read == SerialPortService::Read::Lost) lose(m_port->lostReason());
    handHeldOn();
}

// The line paused at last, the counts changed, or it will not pause: told in order with the
// frames.
void LineReader::tellFindings(SteadyNs now)
{
    if (m_finder.aligned() && !m_wasAligned) {
        m_wasAligned = true;
        LinkEvent aligned;
        aligned.kind = LinkEvent::Kind::Aligned;
        tell(aligned);
        // A NoPauses with none still false follows Aligned to clear the earlier notice.
        if (m_noPausesTold) {
            m_noPausesTold = false;
            LinkEvent pauses;
            pauses.kind = LinkEvent::Kind::NoPauses;
            tell(pauses);
        }
    }
    if (!m_finder.aligned() && !m_noPausesTold &&
        now - m_finder.aligningSince() >= kNoPauseNoticeNs) {
        m_noPausesTold = true;
        LinkEvent none;
        none.kind = LinkEvent::Kind::NoPauses;
        none.none = true;
        tell(none);
    }
    if (!(m_finder.drops() == m_reported)) {
        // The first change sets a deadline one second on; a change at 5.2 s goes out at 6.2 s
        // along with any change made in between, and waitMs wakes the loop for it.
        if (m_dropsDue == 0) m_dropsDue = now + kDropReportNs;
        if (now >= m_dropsDue) {
            m_reported = m_finder.drops();
            m_dropsDue = 0;
            LinkEvent counts;
            counts.kind = LinkEvent::Kind::Drops;
            counts.drops = m_reported;
            tell(counts);
        }
    }
}

void LineReader::tell(LinkEvent event)
{
    event.session = m_session;
    // Notices are marked tapped, so only frames are offered to the tap.
    m_held.push_back({std::move(event), true});
}

// Hands on what waits, oldest first, until the tap or the window thread has no room; true
// when nothing is left.
bool LineReader::handHeldOn()
{
    while (!m_held.empty()) {
        Held &held = m_held.front();
        if (!held.tapped) {
            if (m_tap && !m_tap->offer(held.event.frame)) return false;
            // Marked once the tap took it, so a window queue that refuses it next does not make
            // the tap get it twice.
            held.tapped = true;
        }
        if (!m_events.tryPush(held.event)) return false;
        m_held.pop_front();
    }
    return true;
}

int LineReader::waitMs(SteadyNs now) const
{
    std::optional<SteadyNs> due = m_finder.nextLook();
    // The timeout is set by the earliest of the finder's pause, the no-pause notice and the drop
    // report.
    if (!m_finder.aligned() && !m_noPausesTold) {
        const SteadyNs notice = m_finder.aligningSince() + kNoPauseNoticeNs;
        due = due ? std::min(*due, notice) : notice;
    }
    if (m_dropsDue != 0) due = due ? std::min(*due, m_dropsDue) : m_dropsDue;
    if (!due) return -1;
    // Rounded up: a look a little late only lengthens the pause it waits for.
    return int((std::max<SteadyNs>(0, *due - now) + 999'999) / 1'000'000);
}

void LineReader::closePort()
{
    if (!m_port->isOpen()) return;
    m_port->close();
    // Counts that changed go out at once on close, without waiting out the report deadline.
    if (!(m_finder.drops() == m_reported)) {
        m_reported = m_finder.drops();
        LinkEvent counts;
        counts.kind = LinkEvent::Kind::Drops;
        counts.drops = m_reported;
        tell(counts);
    }
    m_dropsDue = 0;
}

void LineReader::lose(const QString &reason)
{
    // The port is closed before DeviceLost is told, so the event finds it closed already.
    closePort();
    LinkEvent lost;
    lost.kind = LinkEvent::Kind::DeviceLost;
    lost.reason = reason;
    tell(lost);
}
