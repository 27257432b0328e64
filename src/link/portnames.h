// Port names, the port probe and the detection of the meter's USB-to-UART bridge.
#pragma once

#include "porterrors.h"

#include <optional>
#include <QString>
#include <QStringList>

// "COM1".."COM16" give 1..16 (exact, case-sensitive); any other text gives none.
std::optional<int> PortNumberFromName(const QString &name);

// A name starting with "/" is a device path as it stands; "COMn" is the platform's n-th
// serial port (Linux: /dev/ttyS<n-1>); anything else resolves to /dev/<name>.
QString ResolvePortDevice(const QString &name);

// True when the device exists, is a tty and can be opened exclusively right now; it is
// released at once. The same resolution as the open, so what passed is what gets opened.
// When it fails, why says what stood in the way.
bool ProbePort(const QString &name, PortError *why = nullptr);

// The /dev path of the first tty (by name order) whose driver is exactly cp210x, or none. When a
// link in byIdRoot points at that tty, the link is given instead: it names the same bridge
// after it is plugged in again as another ttyUSB.
std::optional<QString>
DetectBridgePort(const QString &sysfsRoot = QStringLiteral("/sys"),
                 const QString &byIdRoot = QStringLiteral("/dev/serial/by-id"));

// Serial devices the platform reports, USB and ACM devices first, as /dev paths.
QStringList AvailableSerialDevices();

// The order of that list: ttyUSB* and ttyACM* first, then the rest, each group by name with
// numbers compared by value (ttyUSB2 before ttyUSB10); repeats dropped.
QStringList OrderSerialDevices(const QStringList &devicePaths);
