// The reader thread's half of the link: it owns the serial port, looks at the line whenever
// bytes arrive or a pause would decide something, and finds the frames in what it reads
// (FrameFinder), so that a busy window thread never decides where a frame ends. Each frame
// found is offered first to the frame tap (the journal, so a reading in flight survives a kill)
// and then handed to the window thread with the link's news, in order, over a bounded queue:
// when either has no room the reader stops reading, and the port's own buffer holds the bytes.
#pragma once

#include "core/arrivedframe.h"
#include "core/frametap.h"
#include "core/handoff.h"
#include "framefinder.h"
#include "porterrors.h"

#include <functional>
#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <deque>
#include <future>
#include <memory>

class Clock;
class SerialPortService;

// What the reader tells the window thread, in the order it happened.
struct LinkEvent
{
    enum class Kind
    {
        Frame,      // `frame` was found
        Aligned,    // the line paused: frames are found from here on
        DeviceLost, // the device went away (`reason`); the port is closed already
        Drops,      // `drops` are the counts of what was thrown away since the open
        NoPauses,   // `none`: the line has gone two seconds without a pause while aligning
    };
    Kind kind = Kind::Frame;
    quint64 session = 0; // of the open that reported it
    ArrivedFrame frame;
    QString reason;
    LinkDrops drops;
    bool none = false;
};

class LineReader
{
public:
    static constexpr SteadyNs kNoPauseNoticeNs = 2'000'000'000; // aligning this long: say why
    static constexpr SteadyNs kDropReportNs = 1'000'000'000;    // counts go out at most this often
    static constexpr std::size_t kWindowQueue = 4096;           // ~77 s of frames at the line rate
    static constexpr qsizetype kLookBytes = 4096;               // read at most this much a look

    struct Opened
    {
        bool ok = false;
        quint64 session = 0; // tags what this open's port reports
        PortError error;     // why not, when !ok
        QString devicePath;
    };

    // Starts the thread. Arrival times are read from `clock`, which must outlive the reader.
    explicit LineReader(const Clock &clock);
    // Closes the port and ends the thread.
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // The reader's news for the window thread. Set its wake before the first open.
    HandOff<LinkEvent> &events() { return m_events; }
    // Where frames go before the window thread; none: nowhere. Set before the first open.
    void setTap(FrameTap *tap);

    // Opens the port and starts looking for a pause; waits for the reader.
    Opened open(const QString &portName);
    // Closes the port and waits for it; frames found before are in events() all the same.
    void close();
    // Sends the bytes in order; nothing when closed.
    void send(const QByteArray &bytes);
    // Whether frames are wanted at all (a full log takes none): frames found while not are
    // dropped without being counted as thrown away.
    void setTakingFrames(bool taking);

private:
    struct Command
    {
        enum class Kind
        {
            Open,
            Close,
            Send,
            Taking,
            Quit
        } kind;
        QString portName;
        QByteArray bytes;
        bool taking = true;
        std::shared_ptr<std::promise<Opened>> opened;
        std::shared_ptr<std::promise<void>> closed;
    };
    struct Held
    {
        LinkEvent event;
        bool tapped = false;
    };

    // The reader's wake-up: an event descriptor it waits on beside the port. Shared with the
    // wakes handed out, which another thread may still be running when the reader goes.
    class Wakeup;

    void run();
    bool runCommands();
    void look();
    void closePort();
    void lose(const QString &reason);
    void tell(LinkEvent event);
    void tellFindings(SteadyNs now);
    bool handHeldOn();
    int waitMs(SteadyNs now) const;

    const Clock &m_clock;
    HandOff<LinkEvent> m_events{kWindowQueue};
    HandOff<Command> m_commands{64};
    FrameTap *m_tap = nullptr;
    std::shared_ptr<Wakeup> m_wakeup;
    std::unique_ptr<QThread> m_thread;

    // Only the reader thread touches these.
    std::unique_ptr<SerialPortService> m_port;
    FrameFinder m_finder;
    std::deque<Held> m_held; // news the window thread or the tap had no room for yet
    LinkDrops m_reported;
    SteadyNs m_dropsDue = 0; // when counts that changed go out
    quint64 m_session = 0;
    quint64 m_seq = 0;
    QDateTime m_lastWall;
    bool m_taking = true;
    bool m_wasAligned = false;
    bool m_noPausesTold = false;
    bool m_quit = false;
};
