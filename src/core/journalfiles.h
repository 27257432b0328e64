// The journal's files on a disk that may be hostile or failing: a private folder that is
// checked, files opened without following links and taken only when they are plainly the
// program's own, and leftover journals read in bounded memory however big they are.
#pragma once

#include "arrivedframe.h"
#include "sharedstate.h"

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace JournalFiles {

// One instance a slot; a second instance running at the same time takes the next one.
inline constexpr int kMaxSlots = 16;
// What a leftover journal offers at most: the log's capacity.
inline constexpr int kMaxLeftOver = MaxLogSize;

// "journal.txt", "journal-2.txt", ...
QString SlotName(int slot);

// A file descriptor that closes itself.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : m_fd(other.release()) {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

struct Folder
{
    Fd fd;
    QString path;    // the folder in use: the one asked for, or a fresh one beside it
    QString warning; // why the one asked for was passed over; empty when it was used
    QString error;   // why no folder could be had (fd not valid then)
};

// The folder created private (0700) and checked: a real folder of this user, not a link, open
// to nobody else. Whatever else holds the name is left as it is and a fresh folder beside it
// ("<name>-2", ...) is used, with a warning. With create false a missing folder is no error,
// and a folder of this user open to others is read but not changed.
Folder OpenFolder(const QString &path, bool create);

// Whether the name still leads to the open file or folder (not removed, moved or replaced).
bool StillNamed(const QString &path, int fd);
bool StillNamedAt(int dirFd, const QString &name, int fd);

struct LeftOver
{
    QList<DataRecord> records; // the last whole readings, at most kMaxLeftOver, oldest first
    qint64 found = 0;          // every whole reading in the file
    // Readings missing among those offered: none lost between gapAfter and gapBefore
    // (exclusive) would have been lost; gapBefore 0 when nothing is missing. gapAfter 0 means
    // the readings before gapBefore are missing.
    int gapAfter = 0;
    int gapBefore = 0;
};

// A journal's readings, read through once in bounded memory (the whole file is never held):
// cut, damaged and foreign lines give nothing.
LeftOver ReadLeftOver(int fd);

struct Slot
{
    Fd fd; // open for reading and writing, locked against other instances
    QString name;
    LeftOver leftOver;
};

struct SlotScan
{
    std::optional<Slot> own;     // the slot to journal to: a new file, or one with no readings
    std::vector<Slot> leftOvers; // slots with readings of a run that ended (when asked for)
    QStringList warnings;        // names passed over because they are not the program's own
    QString error;               // why no slot of its own could be had
};

// Goes through the folder's slots. A name that holds anything but a regular file of this user
// with one link is left untouched (a warning says so). Slots that another running instance
// holds are skipped. With wantLeftOvers the slots holding readings are returned, held;
// otherwise they are left for the next start. With wantOwn the first free slot is taken
// (created new, or an existing one that holds no readings).
SlotScan ScanSlots(int dirFd, const QString &folderPath, bool wantOwn, bool wantLeftOvers);

// The name goes, if it still leads to the file; the file is closed.
void RemoveSlot(int dirFd, Slot &slot);

// A journal holds three kinds of line. A record: a reading as the log kept it (the readings of
// a saved run opened into the log). A frame: the bytes of a frame the link found, with its place
// in the line's order and its arrival time, written before the window thread takes it, so a
// reading in flight survives a kill. A unit: the unit sign the display showed when the log began
// again, for the frames that follow and show none of their own. Frames are numbered after the
// records before them, as the log numbers them.

// One record as a line (with its line end) and back; none for a line that is not a whole,
// well-formed record (the line end already taken off).
QByteArray LineFor(const DataRecord &record);
std::optional<DataRecord> RecordFromLine(QByteArrayView line);
QByteArray FrameLineFor(const ArrivedFrame &frame);
QByteArray UnitLineFor(const QString &unit);
// Whether the line is a whole reading (a record or a frame), without making one.
bool IsRecordLine(QByteArrayView line);
// The readings of a journal's bytes, numbered as the log numbered them; damaged or cut lines
// are skipped.
QList<DataRecord> RecordsFrom(QByteArrayView bytes, const QLocale &locale = QLocale());

} // namespace JournalFiles
