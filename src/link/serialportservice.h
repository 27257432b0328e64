// The program's one serial port: opened exclusively at fixed 9600 8N1 binary settings, its input
// discarded at the open, then read and written without waiting. Used on one thread (the link's
// reader thread), which waits on descriptor() itself.
#pragma once

#include "porterrors.h"

#include <memory>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QSerialPort;

class SerialPortService
{
public:
    SerialPortService();
    ~SerialPortService();
    SerialPortService(const SerialPortService &) = delete;
    SerialPortService &operator=(const SerialPortService &) = delete;

    // Opens the named port (a "/..." device path, or "COMn") exclusively at 9600 8N1, no flow
    // control, and discards whatever waited before the open. False when it cannot be opened;
    // lastOpenError() then says why. Opening while open fails.
    bool open(const QString &portName);
    void close();
    bool isOpen() const;
    QString portName() const;   // as given to open()
    QString devicePath() const; // resolved device
    // Why the last open() failed, for a message that says what to do.
    PortError lastOpenError() const { return m_openError; }
    // Why the device was found gone.
    QString lostReason() const { return m_lostReason; }

    // The open port's descriptor, to wait on; -1 when closed.
    int descriptor() const;

    enum class Read
    {
        Emptied,     // every byte that waited was taken: the line was found empty
        MoreWaiting, // `max` bytes were taken and more may wait
        Lost,        // the device went away (lostReason() says how); the port is closed
    };
    // Appends what waits to `into`, at most `max` bytes, without waiting.
    Read readWaiting(QByteArray &into, qsizetype max);
    // Sends the bytes in order; false when the port is closed or the device gone.
    bool write(QByteArrayView bytes);

private:
    Read lost(int error);

    std::unique_ptr<QSerialPort> m_port;
    QString m_portName;
    QString m_devicePath;
    PortError m_openError;
    QString m_lostReason;
};
