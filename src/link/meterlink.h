// The link to the meter, as the window thread sees it: the connect sequence (probe, open,
// align), disconnect, re-attach, and whole frames handed on in order through frameReceived. The
// port itself is read on a thread of its own (LineReader), which finds the frames by the pauses
// it sees on the line; this side hands it requests and takes its news off a bounded queue, a
// few frames a turn of the event loop, so the window keeps answering whatever the line sends.
#pragma once

#include "core/arrivedframe.h"
#include "framefinder.h"
#include "linereader.h"
#include "porterrors.h"
#include "reattachwatcher.h"

#include <deque>
#include <memory>
#include <QObject>
#include <QString>

class Clock;

class MeterLink : public QObject
{
    Q_OBJECT
public:
    // Frames applied in one turn of the event loop at most, so input is answered in between.
    static constexpr int kFramesPerTurn = 64;

    enum class State
    {
        Closed,   // no port
        Aligning, // open, waiting for the line's first pause; nothing is logged yet
        Online,   // frames are found and handed on
    };

    // Arrival times are read from `clock`, on the reader's thread too.
    explicit MeterLink(const Clock &clock, QObject *parent = nullptr);
    ~MeterLink() override;

    // Where a copy of each frame goes before this thread sees it (the journal); set before the
    // first connect.
    void setTap(FrameTap *tap) { m_reader->setTap(tap); }

    // Probes the named port, opens it and starts aligning. False when the probe or the open
    // fails or a port is open already; lastError() then says why.
    bool connectTo(const QString &portName);
    // Closes the port. Frames found before the close are still handed on, before this returns.
    void disconnectPort();
    // The user chose otherwise: a vanished meter is no longer waited for.
    void stopWaitingForDevice();
    // Sends the meter's one-byte request for its stored readings (nothing when closed).
    void requestStoredReadings();
    // Whether frames are wanted at all (a full log takes none): the reader drops them early.
    void setTakingFrames(bool taking) { m_reader->setTakingFrames(taking); }
    // Hands on every frame found so far, now.
    void takeWaitingFrames();

    State state() const { return m_state; }
    bool isOpen() const { return m_state != State::Closed; }
    QString portName() const { return m_portName; }
    QString devicePath() const { return m_devicePath; }
    PortError lastError() const { return m_error; }
    // What the line threw away since the port was opened, as last counted.
    const LinkDrops &drops() const { return m_drops; }
    // The line went two seconds without the pause frames are found by.
    bool lineWithoutPauses() const { return m_noPauses; }
    // Watches for the open device to come back after it vanished.
    ReattachWatcher &reattachWatcher() { return m_reattach; }

Q_SIGNALS:
    void frameReceived(const ArrivedFrame &frame);
    // The frames of one turn were handed on: what they changed can be painted now.
    void framesHandedOn();
    // The line paused: frames are found from now on.
    void aligned();
    // The open device went away; the port is closed already.
    void deviceLost(const QString &reason);
    // Whether the link waits for a vanished meter to come back.
    void waitingForDevice(bool waiting);
    // The vanished meter came back and was opened again through the connect sequence.
    void reattached(const QString &portName);
    // The counts of what was thrown away, or whether the line lacks pauses, changed.
    void dropsChanged();

private:
    void takeNews();
    void apply(const LinkEvent &event);
    void reopenReturnedDevice(const QString &portName);

    std::unique_ptr<LineReader> m_reader;
    ReattachWatcher m_reattach;
    std::deque<LinkEvent> m_news; // taken off the queue, not yet applied
    State m_state = State::Closed;
    quint64 m_session = 0; // of the open port; what an earlier one reports late is ignored
    QString m_portName;
    QString m_devicePath;
    PortError m_error;
    LinkDrops m_drops;
    bool m_noPauses = false;
};
