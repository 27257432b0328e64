#include "meterlink.h"

#include "portnames.h"

MeterLink::MeterLink(const Clock &clock, QObject *parent)
    : QObject(parent), m_reader(std::make_unique<LineReader>(clock))
{
    m_reader->events().setOnItems(
        [this] { QMetaObject::invokeMethod(this, &MeterLink::takeNews, Qt::QueuedConnection); });
    connect(&m_reattach, &ReattachWatcher::deviceBack, this, &MeterLink::reopenReturnedDevice);
}

MeterLink::~MeterLink()
{
    m_reader.reset(); // the thread ends before this object does: no news comes any more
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
    const LineReader::Opened opened = m_reader->open(portName);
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
    m_reader->close();
    m_state = State::Closed;
    takeWaitingFrames();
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
    m_reader->send(QByteArray(1, char(kEepromRequest)));
}

void MeterLink::takeWaitingFrames()
{
    for (;;) {
        std::vector<LinkEvent> taken = m_reader->events().take();
        if (taken.empty() && m_news.empty()) break;
        for (LinkEvent &event : taken)
            m_news.push_back(std::move(event));
        while (!m_news.empty()) {
            const LinkEvent event = std::move(m_news.front());
            m_news.pop_front();
            apply(event);
        }
    }
    Q_EMIT framesHandedOn();
}

void MeterLink::takeNews()
{
    // One at a time off a member queue: a frame's handler may open a message box whose event
    // loop comes back here, and the frames after it must still be applied in order.
    if (m_news.empty()) {
        for (LinkEvent &event : m_reader->events().take(kFramesPerTurn))
            m_news.push_back(std::move(event));
    }
    int frames = 0;
    while (!m_news.empty() && frames < kFramesPerTurn) {
        const LinkEvent event = std::move(m_news.front());
        m_news.pop_front();
        if (event.kind == LinkEvent::Kind::Frame) ++frames;
        apply(event);
    }
    if (frames > 0) Q_EMIT framesHandedOn();
    // The rest in a later turn, after what else waits (a click, a paint).
    if (!m_news.empty() || m_reader->events().size() > 0)
        QMetaObject::invokeMethod(this, &MeterLink::takeNews, Qt::QueuedConnection);
}

void MeterLink::apply(const LinkEvent &event)
{
    switch (event.kind) {
    case LinkEvent::Kind::Frame:
        // Frames found before a disconnect reached the port whole: they are logged all the same.
        Q_EMIT frameReceived(event.frame);
        return;
    case LinkEvent::Kind::Aligned:
        if (event.session != m_session || m_state != State::Aligning) return;
        m_state = State::Online;
        Q_EMIT aligned();
        return;
    case LinkEvent::Kind::DeviceLost:
        if (event.session != m_session || m_state == State::Closed) return;
        m_state = State::Closed;
        Q_EMIT deviceLost(event.reason);
        m_reattach.startWaiting();
        Q_EMIT waitingForDevice(true);
        return;
    case LinkEvent::Kind::Drops:
        if (event.session != m_session || event.drops == m_drops) return;
        m_drops = event.drops;
        Q_EMIT dropsChanged();
        return;
    case LinkEvent::Kind::NoPauses:
        if (event.session != m_session || event.none == m_noPauses) return;
        m_noPauses = event.none;
        Q_EMIT dropsChanged();
        return;
    }
}

void MeterLink::reopenReturnedDevice(const QString &portName)
{
    // The connect button's sequence; a device not ready yet is tried again at the next look.
    if (connectTo(portName)) Q_EMIT reattached(portName);
}
