// The link to the meter, as the window thread sees it: the connect sequence (probe, open,
// align), disconnect, re-attach, and whole frames handed on in order through frameReceived. The
// port itself is read on a thread of its own (LineReader), which finds the frames by the real
// pauses on the line; this side only hands it requests and takes its results off the queue.
#pragma once

#include "core/meterframe.h"
#include "framefinder.h"
#include "porterrors.h"
#include "reattachwatcher.h"

#include <functional>
#include <QObject>
#include <QString>
#include <QThread>

class LineReader;

class MeterLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWatchdogMs = 20; // the pause that ends a frame

    enum class State
    {
        Closed,   // no port
        Aligning, // open, waiting for the line's first pause; nothing is logged yet
        Online,   // frames are found and handed on
    };

    explicit MeterLink(QObject *parent = nullptr);
    ~MeterLink() override;

    // Probes the named port, opens it and starts aligning. False when the probe or the open
    // fails or a port is open already; lastError() then says why.
    bool connectTo(const QString &portName);
    // Closes the port. Frames found before the close are still handed on.
    void disconnectPort();
    // The user chose otherwise: a vanished meter is no longer waited for.
    void stopWaitingForDevice();
    // Sends the meter's one-byte request for its stored readings (nothing when closed).
    void requestStoredReadings();

    // Whether a frame that arrives whole is wanted (the log has room); otherwise it is dropped
    // without realigning.
    void setFrameWanted(std::function<bool()> wanted) { m_frameWanted = std::move(wanted); }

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
    void onFramesFound(const QList<ArrivedFrame> &frames);
    void onAligned(quint64 session);
    void onDeviceLost(quint64 session, const QString &reason);
    void onDropsCounted(quint64 session, const LinkDrops &drops);
    void onNoPauses(quint64 session, bool none);
    void reopenReturnedDevice(const QString &portName);
    void closeOnReader();

    QThread m_thread;
    LineReader *m_reader = nullptr; // lives on m_thread
    ReattachWatcher m_reattach;
    std::function<bool()> m_frameWanted;
    State m_state = State::Closed;
    quint64 m_session = 0; // of the open port; what an earlier one reports late is ignored
    QString m_portName;
    QString m_devicePath;
    PortError m_error;
    LinkDrops m_drops;
    bool m_noPauses = false;
};
