#include "meterlink.h"

#include "handover.h"
#include "linereader.h"
#include "portnames.h"

MeterLink::MeterLink(QObject *parent) : QObject(parent)
{
    m_reader = new LineReader;
    m_reader->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("line reader"));
    connect(m_reader, &LineReader::framesFound, this, &MeterLink::onFramesFound);
    connect(m_reader, &LineReader::aligned, this, &MeterLink::onAligned);
    connect(m_reader, &LineReader::deviceLost, this, &MeterLink::onDeviceLost);
    connect(m_reader, &LineReader::dropsCounted, this, &MeterLink::onDropsCounted);
    connect(m_reader, &LineReader::noPauses, this, &MeterLink::onNoPauses);
    connect(&m_reattach, &ReattachWatcher::deviceBack, this, &MeterLink::reopenReturnedDevice);
    m_thread.start();
}

MeterLink::~MeterLink()
{
    closeOnReader();
    m_thread.quit();
    m_thread.wait();
    HandedOver(m_reader->toWindow());
    delete m_reader;
}

void MeterLink::closeOnReader()
{
    HandOver(m_reader->toReader(), [this] {
        QMetaObject::invokeMethod(m_reader, &LineReader::close, Qt::BlockingQueuedConnection);
    });
    HandedOver(m_reader->toWindow());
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
    if (isOpen()) {
        m_error = {PortError::Kind::AlreadyOpen, portName, ResolvePortDevice(portName),
                   m_devicePath};
        return false;
    }
    // The device can still be taken between the probe and the open.
    LineReader::Opened opened;
    HandOver(m_reader->toReader(), [&] {
        QMetaObject::invokeMethod(
            m_reader,
            [&] {
                opened = m_reader->open(portName);
                HandingOver(m_reader->toWindow());
            },
            Qt::BlockingQueuedConnection);
    });
    HandedOver(m_reader->toWindow());
    if (!opened.ok) {
        m_error = opened.error;
        return false;
    }
    m_error = {};
    m_session = opened.session;
    m_portName = portName;
    m_devicePath = opened.devicePath;
    m_state = State::Aligning;
    m_drops = {};
    m_noPauses = false;
    Q_EMIT dropsChanged();
    const bool wasWaiting = m_reattach.isWaiting();
    m_reattach.remember(m_reattach.identityOf(m_portName, m_devicePath));
    if (wasWaiting) Q_EMIT waitingForDevice(false);
    return true;
}

void MeterLink::disconnectPort()
{
    if (!isOpen()) return;
    // Waits for the close, so the device is free again when this returns.
    closeOnReader();
    m_state = State::Closed;
}

void MeterLink::stopWaitingForDevice()
{
    if (!m_reattach.isWaiting()) return;
    m_reattach.stop();
    Q_EMIT waitingForDevice(false);
}

void MeterLink::requestStoredReadings()
{
    if (!isOpen()) return;
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader] { reader->send(QByteArray(1, char(kEepromRequest))); });
}

void MeterLink::onFramesFound(const QList<ArrivedFrame> &frames)
{
    HandedOver(m_reader->toWindow());
    // Frames found before a disconnect reached the port whole: they are logged all the same.
    for (const ArrivedFrame &frame : frames) {
        // A full log drops whole frames without realigning; the next one after "new" is logged.
        if (m_frameWanted && !m_frameWanted()) continue;
        Q_EMIT frameReceived(frame);
    }
}

void MeterLink::onAligned(quint64 session)
{
    HandedOver(m_reader->toWindow());
    if (session != m_session || m_state != State::Aligning) return;
    m_state = State::Online;
    Q_EMIT aligned();
}

void MeterLink::onDeviceLost(quint64 session, const QString &reason)
{
    HandedOver(m_reader->toWindow());
    if (session != m_session || m_state == State::Closed) return;
    m_state = State::Closed;
    Q_EMIT deviceLost(reason);
    m_reattach.startWaiting();
    Q_EMIT waitingForDevice(true);
}

void MeterLink::onDropsCounted(quint64 session, const LinkDrops &drops)
{
    HandedOver(m_reader->toWindow());
    if (session != m_session || drops == m_drops) return;
    m_drops = drops;
    Q_EMIT dropsChanged();
}

void MeterLink::onNoPauses(quint64 session, bool none)
{
    HandedOver(m_reader->toWindow());
    if (session != m_session || none == m_noPauses) return;
    m_noPauses = none;
    Q_EMIT dropsChanged();
}

void MeterLink::reopenReturnedDevice(const QString &portName)
{
    // The connect button's sequence; a device not ready yet is tried again at the next look.
    if (connectTo(portName)) Q_EMIT reattached(portName);
}
