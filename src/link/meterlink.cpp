#include "meterlink.h"

#include "portnames.h"

#include <QTimer>

MeterLink::MeterLink(QObject *parent) : QObject(parent)
{
    m_watchdog = new QTimer(this);
    m_watchdog->setObjectName(QStringLiteral("Timer1"));
    m_watchdog->setInterval(kWatchdogMs);
    connect(m_watchdog, &QTimer::timeout, this, &MeterLink::watchdogTick);
    m_partialFrame = new QTimer(this);
    m_partialFrame->setSingleShot(true);
    m_partialFrame->setInterval(kWatchdogMs);
    connect(m_partialFrame, &QTimer::timeout, this, &MeterLink::dropStalePartialFrame);
    connect(&m_port, &SerialPortService::OnComm, this, &MeterLink::onReceiveEvent);
    connect(&m_port, &SerialPortService::inputArrived, this, &MeterLink::onInputArrived);
    connect(&m_port, &SerialPortService::deviceLost, this, &MeterLink::onDeviceLost);
    connect(&m_reattach, &ReattachWatcher::deviceBack, this, &MeterLink::reopenReturnedDevice);
}

bool MeterLink::connectTo(const QString &portName)
{
    // The probe and the open resolve the name alike, so the device that passed the probe is
    // the one opened.
    PortError why;
    if (!ProbePort(portName, &why)) {
        m_error = why;
        return false;
    }
    if (m_port.isOpen()) {
        m_error = {PortError::Kind::AlreadyOpen, portName, ResolvePortDevice(portName),
                   m_port.devicePath()};
        return false;
    }
    // The device can still be taken between the probe and the open.
    if (!m_port.open(portName)) {
        m_error = m_port.lastOpenError();
        return false;
    }
    m_error = {};
    const bool wasWaiting = m_reattach.isWaiting();
    m_reattach.remember(m_reattach.identityOf(m_port.portName(), m_port.devicePath()));
    if (wasWaiting) Q_EMIT waitingForDevice(false);
    startAligning(State::Aligning);
    return true;
}

void MeterLink::disconnectPort()
{
    if (!m_port.isOpen()) return;
    m_port.close();
    m_port.setRThreshold(0);
    m_state = State::Closed;
}

void MeterLink::stopWaitingForDevice()
{
    if (!m_reattach.isWaiting()) return;
    m_reattach.stop();
    Q_EMIT waitingForDevice(false);
}

void MeterLink::RestartWatchdog()
{
    startAligning(m_state == State::Online ? State::Realigning : m_state);
}

void MeterLink::requestStoredReadings()
{
    m_port.Output(QByteArray(1, char(kEepromRequest)));
}

void MeterLink::startAligning(State state)
{
    m_port.setRThreshold(0);
    m_lineBusy = false;
    m_state = state;
    m_watchdog->start();
}

void MeterLink::watchdogTick()
{
    if (!m_port.isOpen()) {
        m_watchdog->stop();
        if (m_state != State::Closed) m_state = State::Closed;
        return;
    }
    if (m_lineBusy || m_port.InBufferCount() >= 1) {
        m_port.setInBufferCount(0);
        m_lineBusy = false;
        return;
    }
    // A quiet tick: the next byte to arrive starts a frame.
    m_port.setRThreshold(kFrameSize);
    m_watchdog->stop();
    m_state = State::Online;
    Q_EMIT aligned();
}

void MeterLink::onInputArrived()
{
    if (m_state == State::Online) {
        m_partialFrame->start(); // a frame's bytes follow each other closely
        return;
    }
    // While aligning, what arrives belongs to no frame we can find: drop it now rather than
    // at the next tick, so a flooded line cannot pile up memory, and remember the line was busy.
    if (m_state != State::Aligning && m_state != State::Realigning) return;
    m_lineBusy = true;
    m_port.setInBufferCount(0);
}

void MeterLink::dropStalePartialFrame()
{
    // Bytes short of a frame that waited through a whole quiet tick are the rest of a broken
    // frame: with the next frame's head they would make 18 bytes that were never one frame.
    // The pause itself is a frame boundary, so the link stays aligned.
    if (m_state != State::Online) return;
    const int waiting = m_port.InBufferCount();
    if (waiting > 0 && waiting < kFrameSize) m_port.setInBufferCount(0);
}

void MeterLink::onReceiveEvent(int commEvent)
{
    if (commEvent != SerialPortService::kCommEventReceive) return;
    const bool wanted = !m_frameWanted || m_frameWanted();
    const int waiting = m_port.InBufferCount();
    if (waiting != kFrameSize || !wanted) {
        m_port.setInBufferCount(0);
        // Dropping a batch of the wrong size drops a frame boundary with it: the next bytes
        // would start mid-frame and every frame after them would be garbage. Find the
        // boundary again first. A full log keeps the threshold: nothing is logged anyway.
        if (waiting != kFrameSize && wanted) {
            startAligning(State::Realigning);
            Q_EMIT realigning();
        }
        m_partialFrame->stop();
        return;
    }
    const QByteArray bytes = m_port.Input();
    m_port.setInBufferCount(0);
    // Nothing short of a frame waits now; a timer left running would wake the program
    // between frames for nothing.
    m_partialFrame->stop();
    if (bytes.size() < kFrameSize) return; // the device went away between count and read
    MeterFrame frame{};
    std::copy_n(bytes.constData(), kFrameSize, reinterpret_cast<char *>(frame.data()));
    Q_EMIT frameReceived(frame);
}

void MeterLink::onDeviceLost(const QString &reason)
{
    m_watchdog->stop();
    m_port.setRThreshold(0);
    m_state = State::Closed;
    Q_EMIT deviceLost(reason);
    m_reattach.startWaiting();
    Q_EMIT waitingForDevice(true);
}

void MeterLink::reopenReturnedDevice(const QString &portName)
{
    // The connect button's sequence; a device not ready yet is tried again at the next look.
    if (connectTo(portName)) Q_EMIT reattached(portName);
}
