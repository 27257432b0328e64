#include "linereader.h"

#include "handover.h"
#include "serialportservice.h"

#include <QTimer>

LineReader::LineReader(QObject *parent) : QObject(parent)
{
    m_port = new SerialPortService(this);
    m_decision = new QTimer(this);
    m_decision->setSingleShot(true);
    m_decision->setTimerType(Qt::PreciseTimer);
    m_dropReport = new QTimer(this);
    m_dropReport->setSingleShot(true);
    m_dropReport->setInterval(kDropReportMs);
    connect(m_port, &SerialPortService::inputArrived, this, &LineReader::onInput);
    connect(m_port, &SerialPortService::deviceLost, this, [this](const QString &reason) {
        m_decision->stop();
        reportDrops();
        HandOver(toWindow(), [&] { Q_EMIT deviceLost(m_session, reason); });
    });
    connect(m_decision, &QTimer::timeout, this, &LineReader::onDecisionDue);
    connect(m_dropReport, &QTimer::timeout, this, &LineReader::reportDrops);
}

LineReader::Opened LineReader::open(const QString &portName)
{
    HandedOver(toReader());
    Opened opened;
    if (!m_port->open(portName)) {
        opened.error = m_port->lastOpenError();
        return opened;
    }
    const SteadyNs now = SteadyNow();
    m_finder.restart(now);
    m_reported = {};
    m_wasAligned = false;
    m_noPausesTold = false;
    opened.ok = true;
    opened.session = ++m_session;
    opened.devicePath = m_port->devicePath();
    scheduleDecision(now);
    return opened;
}

void LineReader::close()
{
    HandedOver(toReader());
    if (m_port->isOpen()) {
        m_port->close();
        m_decision->stop();
        reportDrops();
    }
    HandingOver(toWindow());
}

void LineReader::send(const QByteArray &bytes)
{
    HandedOver(toReader());
    m_port->Output(bytes);
}

void LineReader::onInput()
{
    // The moment the bytes reached the port: the reader thread waits for nothing else, so
    // this is within a scheduler's wake-up of their arrival.
    const SteadyNs at = SteadyNow();
    const QByteArray bytes = m_port->Input();
    if (bytes.isEmpty()) return;
    QList<ArrivedFrame> frames;
    const bool wasAligned = m_finder.aligned();
    m_finder.feed(bytes, at, frames);
    // The line's pause comes before the frames that follow it.
    if (!wasAligned) afterFinder();
    if (!frames.isEmpty()) {
        HandOver(toWindow(), [&] { Q_EMIT framesFound(frames); });
    }
    afterFinder();
    if (!m_finder.aligned() && !m_noPausesTold &&
        at - m_finder.aligningSince() >= kNoPauseNoticeNs) {
        m_noPausesTold = true;
        HandOver(toWindow(), [&] { Q_EMIT noPauses(m_session, true); });
    }
    scheduleDecision(at);
}

void LineReader::onDecisionDue()
{
    if (!m_port->isOpen()) return;
    const SteadyNs now = SteadyNow();
    m_finder.quiet(now);
    afterFinder();
    scheduleDecision(now);
}

void LineReader::afterFinder()
{
    if (m_finder.aligned() && !m_wasAligned) {
        m_wasAligned = true;
        HandOver(toWindow(), [&] { Q_EMIT aligned(m_session); });
        if (m_noPausesTold) {
            m_noPausesTold = false;
            HandOver(toWindow(), [&] { Q_EMIT noPauses(m_session, false); });
        }
    }
    if (!(m_finder.drops() == m_reported) && !m_dropReport->isActive()) m_dropReport->start();
}

void LineReader::scheduleDecision(SteadyNs now)
{
    const std::optional<SteadyNs> due = m_finder.nextDecision();
    if (!due || !m_port->isOpen()) {
        m_decision->stop();
        return;
    }
    // Rounded up: a tick a little late only lengthens the pause it waits for.
    const SteadyNs wait = std::max<SteadyNs>(0, *due - now);
    m_decision->start(int((wait + 999'999) / 1'000'000));
}

void LineReader::reportDrops()
{
    m_dropReport->stop();
    if (m_finder.drops() == m_reported) return;
    m_reported = m_finder.drops();
    HandOver(toWindow(), [&] { Q_EMIT dropsCounted(m_session, m_reported); });
}
