#include "serialportservice.h"

#include "portnames.h"

#include <QSerialPort>
#include <QTimer>

#include <sys/ioctl.h>

namespace {

constexpr qint32 kBaudRate = 9600;

} // namespace

SerialPortService::SerialPortService(QObject *parent) : QObject(parent) {}

SerialPortService::~SerialPortService()
{
    close();
}

bool SerialPortService::open(const QString &portName)
{
    m_openError = PortError{};
    m_openError.name = portName;
    m_openError.device = ResolvePortDevice(portName);
    if (isOpen()) {
        m_error = tr("The port is already open.");
        m_openError.kind = PortError::Kind::AlreadyOpen;
        m_openError.detail = m_devicePath;
        return false;
    }
    // A port lost earlier may still await its queued close.
    releasePort();

    const QString device = ResolvePortDevice(portName);
    if (device.isEmpty()) {
        m_error = tr("Not a valid port name: %1").arg(portName);
        m_openError.kind = PortError::Kind::InvalidName;
        return false;
    }

    auto *port = new QSerialPort(this);
    port->setPortName(device);
    port->setBaudRate(kBaudRate);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        m_error = tr("Cannot open %1: %2").arg(device, port->errorString());
        m_openError.kind = PortErrorKindFromSerialPort(int(port->error()), port->errorString());
        m_openError.detail = port->errorString();
        delete port;
        return false;
    }

    m_openError = PortError{};
    m_port = port;
    m_portName = portName;
    m_devicePath = device;
    m_error.clear();
    m_lost = false;
    connect(port, &QSerialPort::readyRead, this, &SerialPortService::onReadyRead);
    connect(port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onError(int(error)); });

    // What waited on the line before the open belongs to no frame we can align on. Flushing
    // is safe only now, before the port's notifier has seen the descriptor ready.
    port->clear(QSerialPort::Input);
    m_dropPending = 0;
    discardInput();
    return true;
}

void SerialPortService::close()
{
    m_lost = false;
    releasePort();
}

bool SerialPortService::isOpen() const
{
    return m_port != nullptr && !m_lost && m_port->isOpen();
}

QString SerialPortService::portName() const
{
    return m_portName;
}

QString SerialPortService::devicePath() const
{
    return m_devicePath;
}

QString SerialPortService::errorString() const
{
    return m_error;
}

void SerialPortService::setRThreshold(int threshold)
{
    m_threshold = qMax(0, threshold);
    m_reportedCount = -1;
    scheduleThresholdCheck();
}

int SerialPortService::RThreshold() const
{
    return m_threshold;
}

int SerialPortService::InBufferCount() const
{
    if (!isOpen()) return 0;
    return waitingWith(osPendingBytes());
}

int SerialPortService::waitingWith(qint64 systemHolds) const
{
    return int(qMax<qint64>(0, m_port->bytesAvailable() + systemHolds - m_dropPending));
}

void SerialPortService::setInBufferCount(int count)
{
    // As on the original control, only zero means something: discard everything waiting.
    if (count == 0) discardInput();
}

QByteArray SerialPortService::Input()
{
    if (!isOpen()) return {};
    m_reportedCount = -1;
    // Only the port's own notifier reads the descriptor: a read of ours could leave it a
    // stale readiness to act on, and its failed read would count as a lost device. Bytes the
    // system still holds reach the buffer at the next turn of the event loop.
    dropDiscardedBytes();
    return m_port->readAll();
}

void SerialPortService::Output(const QByteArray &bytes)
{
    if (!isOpen() || bytes.isEmpty()) return;
    m_port->write(bytes);
    m_port->flush(); // hand the bytes to the system now rather than on the next loop turn
}

void SerialPortService::onReadyRead()
{
    dropDiscardedBytes();
    scheduleThresholdCheck();
    Q_EMIT inputArrived();
}

void SerialPortService::onError(int error)
{
    switch (QSerialPort::SerialPortError(error)) {
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
    case QSerialPort::WriteError:
        markLost(m_port ? m_port->errorString() : QString());
        break;
    default:
        // Unsupported modem-line calls on a pseudo-terminal, time-outs and the like: harmless.
        break;
    }
}

void SerialPortService::checkThreshold()
{
    m_checkPending = false;
    if (m_threshold <= 0 || !isOpen()) return;
    // Bytes moving from the system's buffer into the port's own raise a second readyRead
    // without anything new on the line: only a count not yet reported is news. A count that
    // the system still holds in part is awaited, so the read finds it whole; one past the
    // threshold is raised at once, since waiting on a line that never pauses piles bytes up.
    const qint64 systemHolds = osPendingBytes(); // one look serves both questions
    const int waiting = waitingWith(systemHolds);
    if (waiting < m_threshold || waiting == m_reportedCount) return;
    if (waiting == m_threshold && systemHolds > 0) return;
    m_reportedCount = waiting;
    Q_EMIT OnComm(kCommEventReceive);
}

void SerialPortService::scheduleThresholdCheck()
{
    // Raised from the event loop rather than from inside the port's notifier, so a
    // handler that opens a message box never runs nested in the port's own read.
    if (m_checkPending || m_threshold <= 0 || !isOpen()) return;
    m_checkPending = true;
    QTimer::singleShot(0, this, &SerialPortService::checkThreshold);
}

void SerialPortService::markLost(const QString &reason)
{
    if (m_lost || m_port == nullptr) return;
    // The port reports the same error over and over while it stays open; from here on the
    // service counts as closed, and the real close happens outside the port's own handler.
    m_lost = true;
    m_lossReason = reason;
    m_port->blockSignals(true);
    QTimer::singleShot(0, this, &SerialPortService::finishLoss);
}

void SerialPortService::finishLoss()
{
    if (!m_lost) return; // closed or reopened meanwhile
    const QString reason = m_lossReason;
    m_lost = false;
    releasePort();
    m_error = reason;
    Q_EMIT deviceLost(reason);
}

void SerialPortService::releasePort()
{
    if (m_port == nullptr) return;
    QSerialPort *port = m_port;
    m_port = nullptr;
    m_dropPending = 0;
    port->blockSignals(true);
    port->close();
    port->deleteLater();
}

void SerialPortService::discardInput()
{
    if (!isOpen()) return;
    // Bytes the system still holds are dropped as they reach the buffer: they are the next
    // ones the port reads, so a count is all it takes.
    m_reportedCount = -1;
    m_port->readAll();
    m_dropPending = osPendingBytes();
}

void SerialPortService::dropDiscardedBytes()
{
    if (m_dropPending <= 0 || m_port == nullptr) return;
    m_dropPending -= m_port->read(m_dropPending).size();
}

qint64 SerialPortService::osPendingBytes() const
{
    if (m_port == nullptr) return 0;
    int pending = 0;
    if (::ioctl(int(m_port->handle()), FIONREAD, &pending) != 0) return 0;
    return pending;
}
