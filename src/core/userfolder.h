// Which folders a file dialog may be sent to on its own: the folder last used is remembered,
// and the next dialog lists it before the user does anything.
#pragma once

#include <QString>

// A folder the user can list and keep files in: it exists, can be read and entered, and is not
// one the kernel makes up (/proc, /sys, /dev and their kind), where listing a folder looks into
// files that can block for ever (/proc/kmsg) or drive a device.
bool IsUserFolder(const QString &folder);
