// Why a serial port could not be opened, and the message that tells the user what to do
// about it: "port error!" first, then the device and the reason, then the fix if there is one.
#pragma once

#include <QString>
#include <QStringList>

struct PortError
{
    enum class Kind
    {
        None,
        InvalidName,      // the text names no device
        NotFound,         // no such device node (unplugged, mistyped)
        NotASerialDevice, // exists, but is no tty
        PermissionDenied, // the user may not open the node
        Busy,             // another program (or port) holds it
        AlreadyOpen,      // this program's port is already open
        Other
    };

    Kind kind = Kind::None;
    QString name;   // as the user gave it ("COM3", "/dev/ttyUSB0")
    QString device; // the device it resolves to; empty when it resolves to none
    QString detail; // the system's own text, for Other (and AlreadyOpen: the open device)
};

// Who may open a device node: what the permission advice is built from.
struct DeviceAccess
{
    bool known = false;
    QString owner;
    QString group;
    unsigned mode = 0; // permission bits
};

// errno of a failed stat/open/flock on the device.
PortError::Kind PortErrorKindFromErrno(int error);

// QSerialPort reports a node the user may not open and a port locked by another program
// both as PermissionError; the text tells them apart ("Permission denied", "Device or
// resource busy", "Permission error while locking the device").
PortError::Kind PortErrorKindFromSerialPort(int serialPortError, const QString &errorText);

// Owner, group and mode of a device node; known is false when it cannot be looked at.
DeviceAccess DeviceAccessOf(const QString &device);

// The lines below "port error!": the device and the reason, then what to do.
QStringList PortErrorDetailLines(const PortError &error, const DeviceAccess &access);

// The whole message box text, the device's access looked up when it matters.
QString PortErrorMessage(const PortError &error);
