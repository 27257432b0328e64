// The link to the meter: the connect sequence (probe, open, align), the watchdog that finds
// frame boundaries by the line's pauses, and the gate that turns receive events into whole
// frames. Frames leave here one way, through frameReceived; no window reaches the port.
#pragma once

#include "core/meterframe.h"
#include "porterrors.h"
#include "reattachwatcher.h"
#include "serialportservice.h"

#include <functional>
#include <QObject>
#include <QString>

class QTimer;

class MeterLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWatchdogMs = 20;

    enum class State
    {
        Closed,     // no port
        Aligning,   // open, waiting for a quiet tick; receive events off
        Online,     // receive events armed at one frame
        Realigning, // online before, aligning again (restart, or a batch the gate discarded)
    };

    explicit MeterLink(QObject *parent = nullptr);

    // Probes the named port, opens it and starts aligning. False when the probe or the open
    // fails or a port is open already; lastError() then says why.
    bool connectTo(const QString &portName);
    // Closes the port; the watchdog, if running, stops at its next tick.
    void disconnectPort();
    // The user chose otherwise: a vanished meter is no longer waited for.
    void stopWaitingForDevice();
    // Receive events off and the watchdog aligning again; the online look stays.
    void RestartWatchdog();
    // Sends the meter's one-byte request for its stored readings (nothing when closed).
    void requestStoredReadings();

    // Whether a frame that arrives whole is wanted (the log has room); otherwise the gate
    // discards it without realigning.
    void setFrameWanted(std::function<bool()> wanted) { m_frameWanted = std::move(wanted); }

    State state() const { return m_state; }
    bool isOpen() const { return m_port.isOpen(); }
    PortError lastError() const { return m_error; }
    SerialPortService &port() { return m_port; }
    QTimer *watchdog() const { return m_watchdog; }
    // Watches for the open device to come back after it vanished.
    ReattachWatcher &reattachWatcher() { return m_reattach; }

    // One watchdog tick: discard what came since the last one; a quiet line arms the
    // receive event at one frame.
    void watchdogTick();
    // The port's receive event: exactly one frame waiting becomes frameReceived; anything
    // else is discarded and the stream is aligned again before the next frame.
    void onReceiveEvent(int commEvent);

Q_SIGNALS:
    void frameReceived(const MeterFrame &frame);
    // The line was quiet: receive events are armed from now on.
    void aligned();
    // The gate discarded a batch; nothing is logged until the line is quiet again.
    void realigning();
    // The open device went away; the port is closed already.
    void deviceLost(const QString &reason);
    // Whether the link waits for a vanished meter to come back.
    void waitingForDevice(bool waiting);
    // The vanished meter came back and was opened again through the connect sequence.
    void reattached(const QString &portName);

private:
    void startAligning(State state);
    void onInputArrived();
    void dropStalePartialFrame();
    void onDeviceLost(const QString &reason);
    void reopenReturnedDevice(const QString &portName);

    SerialPortService m_port;
    ReattachWatcher m_reattach;
    QTimer *m_watchdog = nullptr;
    QTimer *m_partialFrame = nullptr; // runs out when bytes short of a frame wait through a pause
    std::function<bool()> m_frameWanted;
    State m_state = State::Closed;
    bool m_lineBusy = false; // bytes came (and were dropped) since the last watchdog tick
    PortError m_error;
};
