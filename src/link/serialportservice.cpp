#include "serialportservice.h"

#include "core/fileproblems.h"
#include "portnames.h"

#include <QSerialPort>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr qint32 kBaudRate = 9600;

} // namespace

SerialPortService::SerialPortService() = default;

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
        m_openError.kind = PortError::Kind::AlreadyOpen;
        m_openError.detail = m_devicePath;
        return false;
    }
    const QString device = m_openError.device;
    if (device.isEmpty()) {
        m_openError.kind = PortError::Kind::InvalidName;
        return false;
    }

    // QSerialPort takes the lock file other programs honour and sets the line up; the bytes
    // are then read straight from its descriptor.
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(device);
    port->setBaudRate(kBaudRate);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        m_openError.kind = PortErrorKindFromSerialPort(int(port->error()), port->errorString());
        m_openError.detail = port->errorString();
        return false;
    }
    // Its own reading would take bytes behind our back where the thread runs an event loop.
    for (QSocketNotifier *notifier : port->findChildren<QSocketNotifier *>())
        if (notifier->type() == QSocketNotifier::Read) notifier->setEnabled(false);
    // What waited on the line before the open belongs to no frame we can align on.
    port->clear(QSerialPort::Input);

    m_openError = PortError{};
    m_port = std::move(port);
    m_portName = portName;
    m_devicePath = device;
    m_lostReason.clear();
    return true;
}

void SerialPortService::close()
{
    if (!m_port) return;
    m_port->close();
    m_port.reset();
}

bool SerialPortService::isOpen() const
{
    return m_port != nullptr;
}

QString SerialPortService::portName() const
{
    return m_portName;
}

QString SerialPortService::devicePath() const
{
    return m_devicePath;
}

int SerialPortService::descriptor() const
{
    return m_port ? int(m_port->handle()) : -1;
}

SerialPortService::Read SerialPortService::readWaiting(QByteArray &into, qsizetype max)
{
    if (!m_port) return Read::Lost;
    const int fd = descriptor();
    char buffer[4096];
    while (into.size() < max) {
        const std::size_t want = std::size_t(std::min<qsizetype>(sizeof buffer, max - into.size()));
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return Read::Emptied;
            return lost(errno);
        }
        if (n == 0) {
            // Nothing waits, or the line hung up (unplugged, the other end closed): a hung-up
            // line reads as empty for ever, and only says so when asked.
            pollfd line{fd, POLLIN, 0};
            if (::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)))
                return lost(EIO);
            return Read::Emptied;
        }
        into.append(buffer, n);
        // A raw line gives what waits and no more: a short read found it empty.
        if (std::size_t(n) < want) return Read::Emptied;
    }
    return Read::MoreWaiting;
}

bool SerialPortService::write(QByteArrayView bytes)
{
    if (!m_port) return false;
    const int fd = descriptor();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A full output buffer drains at the line's rate: wait for room, briefly.
            pollfd out{fd, POLLOUT, 0};
            if (::poll(&out, 1, 1000) > 0 && !(out.revents & (POLLERR | POLLHUP | POLLNVAL)))
                continue;
        }
        return false;
    }
    return true;
}

SerialPortService::Read SerialPortService::lost(int error)
{
    m_lostReason = ErrnoText(error);
    close();
    return Read::Lost;
}
