// Opening a file for a recording: only a regular file, never through a link, locked against a
// second recording, and either emptied (the user agreed to replace it) or continued after its
// last whole line when it is a recording already, in the same layout and style.
#pragma once

#include "csvstyle.h"

#include <optional>
#include <QString>

namespace RecordingFile {

enum class Existing
{
    Replace,  // the user agreed to overwrite it (the file dialog asked)
    Continue, // a recording is continued after its last whole line; anything else refused
};

// Which file a name leads to, to tell whether two names are one file.
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileId &) const = default;
};
// None for a name that leads to no file.
std::optional<FileId> FileIdOf(const QString &path);

struct Opened
{
    int fd = -1; // at the file's end, the heading written
    FileId id;
    qint64 lastReading = 0; // the number on a continued recording's last line; 0 when new
    QString error;          // why the file cannot take the recording (fd -1)
};

Opened Open(const QString &path, Existing existing, CsvStyle style);

// Writes all the bytes at the file's offset, again after a short write; false with the system's
// error (ENOSPC for a write that took nothing: a full disk).
bool WriteAll(int fd, const char *data, qint64 size, int &error);

} // namespace RecordingFile
