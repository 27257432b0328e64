// The program's one serial port: fixed 9600 8N1 binary settings, a receive threshold and
// the receive event, over QSerialPort on the user-interface thread.
#pragma once

#include "porterrors.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

class SerialPortService : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCommEventReceive = 2;

    explicit SerialPortService(QObject *parent = nullptr);
    ~SerialPortService() override;

    // Opens the named port (a "/..." device path, or "COMn") exclusively at 9600 8N1, no flow
    // control, and discards whatever waited before the open. False when it cannot be opened;
    // errorString() then says why. Opening while open fails.
    bool open(const QString &portName);
    void close();
    bool isOpen() const;
    QString portName() const;   // as given to open()
    QString devicePath() const; // resolved device
    QString errorString() const;
    // Why the last open() failed, for a message that says what to do.
    PortError lastOpenError() const { return m_openError; }

    // 0: no receive event; n > 0: OnComm(kCommEventReceive) whenever at least n bytes wait.
    void setRThreshold(int threshold);
    int RThreshold() const;

    // Waiting bytes; 0 on a closed port.
    int InBufferCount() const;
    // Only 0 is meaningful: discard all waiting input.
    void setInBufferCount(int count);

    // All waiting bytes in order of arrival; they no longer wait afterwards. Empty when closed.
    QByteArray Input();
    // Sends the bytes in order; does nothing on a closed port.
    void Output(const QByteArray &bytes);

Q_SIGNALS:
    // The receive event; commEvent is kCommEventReceive for received bytes.
    void OnComm(int commEvent);
    // The device went away while open (unplugged, other end closed). The port is already
    // closed when this is emitted; it is emitted once per loss.
    void deviceLost(const QString &reason);
    // Bytes reached the port (whatever the threshold); cheap, for who drops them early.
    void inputArrived();

private:
    void onReadyRead();
    void onError(int error);
    void checkThreshold();
    void scheduleThresholdCheck();
    void markLost(const QString &reason);
    void finishLoss();
    void releasePort();
    void discardInput();
    qint64 osPendingBytes() const;
    // Bytes waiting for the reader, given what the system still holds.
    int waitingWith(qint64 systemHolds) const;
    void dropDiscardedBytes();

    QSerialPort *m_port = nullptr;
    QString m_portName;
    QString m_devicePath;
    QString m_error;
    PortError m_openError;
    int m_threshold = 0;
    qint64 m_dropPending = 0; // discarded bytes the system still held, not yet read
    int m_reportedCount = -1; // waiting bytes when the last receive event was raised
    bool m_checkPending = false;
    bool m_lost = false; // the device went away; the close is queued
    QString m_lossReason;
};
