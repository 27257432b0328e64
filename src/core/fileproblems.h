// What is wrong with a file, in the user's words: what a name holds when it is no file to write
// to, and the system's reason for a failure. Every save, recording and journal says it alike.
#pragma once

#include <QString>

#include <sys/types.h>

// "a file", "a folder", "a symbolic link", "a named pipe (FIFO)", "a socket", "a device", or
// "not a regular file", by the mode lstat gave.
QString FileKindText(mode_t mode);

// Why a name that holds this cannot be written to as a file ("It is a folder.", "It is a
// socket, not a file."); empty for a regular file. Found without opening it: opening a pipe
// waits for a reader, and opening a device may do something.
QString NotAFileReason(mode_t mode);

// The same for a name, looked at without following a link; empty for a regular file or a name
// that does not exist yet.
QString NotAFileReason(const QString &path);

// The system's reason for an error number.
QString ErrnoText(int error);
