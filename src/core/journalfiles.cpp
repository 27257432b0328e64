#include "journalfiles.h"

#include "fileproblems.h"
#include "lastkept.h"
#include "linescan.h"
#include "receivecycle.h"
#include "usertexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace JournalFiles {

namespace {

// Marks a line as ours and its layout, so foreign bytes never pass for a reading.
constexpr QByteArrayView kTag = "V1";
constexpr QByteArrayView kFrameTag = "F1";
constexpr QByteArrayView kUnitTag = "U1";
constexpr int kFieldCount = 7; // tag, No, Value, FuncText, DataText, UnitText, TimeText
// A record's line is far shorter; a longer one is damage and is skipped, not gathered.
constexpr qsizetype kMaxLine = 4096;
// Folders tried beside one whose name is taken by something not ours.
constexpr int kMaxFolders = 8;

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

// The texts never hold these today, but a line must stay one line whatever they hold.
QByteArray Escaped(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '%':
            out += "%25";
            break;
        case '\t':
            out += "%09";
            break;
        case '\n':
            out += "%0A";
            break;
        case '\r':
            out += "%0D";
            break;
        default:
            out += c;
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The field's UTF-8 bytes with escapes undone; none when an escape is broken or a control
// byte stands in it (those never come from a record). Ordinary fields hold no escape and are
// only checked.
std::optional<QByteArray> Unescaped(QByteArrayView field, bool wantBytes)
{
    bool escaped = false;
    for (const char c : field) {
        if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
        escaped = escaped || c == '%';
    }
    if (!escaped) {
        if (!field.isValidUtf8()) return std::nullopt;
        return wantBytes ? field.toByteArray() : QByteArray();
    }
    QByteArray utf8;
    utf8.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '%') {
            utf8 += c;
            continue;
        }
        if (i + 2 >= field.size()) return std::nullopt;
        const int high = HexDigit(field[i + 1]);
        const int low = HexDigit(field[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        utf8 += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (!QByteArrayView(utf8).isValidUtf8()) return std::nullopt;
    return utf8;
}

using Fields = std::array<QByteArrayView, kFieldCount>;

bool SplitFields(QByteArrayView line, Fields &fields)
{
    if (!line.startsWith(kTag)) return false; // foreign bytes end here, cheaply
    qsizetype start = 0;
    for (int i = 0; i < kFieldCount - 1; ++i) {
        const qsizetype tab = line.indexOf('\t', start);
        if (tab < 0) return false;
        fields[i] = line.sliced(start, tab - start);
        start = tab + 1;
    }
    fields[kFieldCount - 1] = line.sliced(start);
    return !fields[kFieldCount - 1].contains('\t') && fields[0] == kTag;
}

// Parses the line; fills the record when one is given.
bool ParseLine(QByteArrayView line, DataRecord *record)
{
    Fields fields;
    if (!SplitFields(line, fields)) return false;
    bool ok = false;
    const int no = fields[1].toInt(&ok);
    if (!ok || no < 1 || no > MaxLogSize) return false;
    const double value = fields[2].toDouble(&ok);
    if (!ok) return false;
    std::array<QByteArray, 4> texts;
    for (int i = 0; i < 4; ++i) {
        std::optional<QByteArray> text = Unescaped(fields[3 + i], record != nullptr);
        if (!text) return false;
        texts[i] = std::move(*text);
    }
    if (record) {
        record->No = no;
        record->Value = value;
        record->FuncText = QString::fromUtf8(texts[0]);
        record->DataText = QString::fromUtf8(texts[1]);
        record->UnitText = QString::fromUtf8(texts[2]);
        record->TimeText = QString::fromUtf8(texts[3]);
    }
    return true;
}

struct FrameLine
{
    quint64 seq = 0;
    qint64 ms = 0;
    int offset = 0; // from UTC, in seconds
    MeterFrame frame{};
};

// "F1", seq, arrival (ms since the epoch, offset from UTC in seconds), the 18 bytes in hex.
std::optional<FrameLine> ParseFrameLine(QByteArrayView line)
{
    if (!line.startsWith(kFrameTag)) return std::nullopt;
    std::array<QByteArrayView, 5> fields;
    qsizetype start = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype tab = line.indexOf('\t', start);
        if (tab < 0) return std::nullopt;
        fields[std::size_t(i)] = line.sliced(start, tab - start);
        start = tab + 1;
    }
    fields[4] = line.sliced(start);
    if (fields[0] != kFrameTag || fields[4].size() != 2 * kFrameSize) return std::nullopt;
    FrameLine out;
    bool ok = false, okMs = false, okOffset = false;
    out.seq = fields[1].toULongLong(&ok);
    out.ms = fields[2].toLongLong(&okMs);
    out.offset = fields[3].toInt(&okOffset);
    if (!ok || !okMs || !okOffset || out.offset < -86400 || out.offset > 86400) return std::nullopt;
    for (int i = 0; i < kFrameSize; ++i) {
        const int high = HexDigit(fields[4][2 * i]);
        const int low = HexDigit(fields[4][2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.frame[std::size_t(i)] = std::uint8_t(high * 16 + low);
    }
    return out;
}

std::optional<QString> ParseUnitLine(QByteArrayView line)
{
    if (!line.startsWith(kUnitTag) || line.size() < kUnitTag.size() + 1 ||
        line[kUnitTag.size()] != '\t')
        return std::nullopt;
    const QByteArrayView field = line.sliced(kUnitTag.size() + 1);
    if (field.contains('\t')) return std::nullopt;
    std::optional<QByteArray> text = Unescaped(field, true);
    if (!text) return std::nullopt;
    return QString::fromUtf8(*text);
}

// The journal's lines read in order, as the log took their readings: a frame is numbered after
// the reading before it and shows the unit the display last showed when it has none of its own.
class Replay
{
public:
    enum class Kind
    {
        None,
        Record,
        Frame,
        Unit
    };

    // Looks at one whole line and moves on; what it was.
    Kind take(QByteArrayView line)
    {
        if (line.startsWith(kTag)) {
            DataRecord record;
            if (!ParseLine(line, &record)) return Kind::None;
            m_number = record.No;
            m_unit = record.UnitText;
            return Kind::Record;
        }
        if (const std::optional<FrameLine> frame = ParseFrameLine(line)) {
            m_unitBefore = m_unit;
            ++m_number;
            if (const std::optional<QString> sign =
                    UnitSignForCode(frame->frame[FrameLayout::kUnitClockHold] & 3))
                m_unit = *sign;
            return Kind::Frame;
        }
        if (const std::optional<QString> unit = ParseUnitLine(line)) {
            m_unit = *unit;
            return Kind::Unit;
        }
        return Kind::None;
    }

    // Of the reading line taken last.
    int number() const { return m_number; }
    const QString &unitBefore() const { return m_unitBefore; }

    // The record a frame line makes, numbered `no`, shown with `unit` unless it has its own.
    static std::optional<DataRecord> RecordOfFrame(QByteArrayView line, int no, const QString &unit,
                                                   const QLocale &locale)
    {
        const std::optional<FrameLine> frame = ParseFrameLine(line);
        if (!frame) return std::nullopt;
        const DecodedReading reading = DecodeFrame(frame->frame, locale);
        DataRecord record;
        FillRecord(record, reading, unit,
                   QDateTime::fromMSecsSinceEpoch(frame->ms, Qt::OffsetFromUTC, frame->offset),
                   locale);
        record.No = no;
        return record;
    }

private:
    int m_number = 0;
    QString m_unit = kInitialUnitText;
    QString m_unitBefore;
};

// Makes the missing folders above the journal's own, private as the XDG rules ask.
void MakeParents(const QString &path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (parent.isEmpty() || QFileInfo::exists(parent)) return;
    MakeParents(parent);
    ::mkdir(Native(parent).constData(), 0700);
}

// What a name holds that is not for the journal, in words; empty for a regular file.
QString KindOf(const struct stat &st)
{
    return S_ISREG(st.st_mode) ? QString() : FileKindText(st.st_mode);
}

// Why an open file is not one the journal may use; empty when it may.
QString NotOurs(const struct stat &st)
{
    QString kind = KindOf(st);
    if (!kind.isEmpty()) return kind;
    if (st.st_uid != ::geteuid()) return UserText::kFileOfAnotherUser;
    if (st.st_nlink != 1) return UserText::kHardLink;
    return {};
}

QString PassedOver(const QString &path, const QString &why)
{
    return UserText::NotAJournal(QDir::toNativeSeparators(path), why);
}

enum class FolderCheck
{
    Ours,
    Missing,
    Foreign,
    Failed
};

FolderCheck CheckFolder(const QString &path, bool create, Fd &fd, QString &why)
{
    const QByteArray native = Native(path);
    if (create) {
        MakeParents(path);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            why = ErrnoText(errno);
            return FolderCheck::Failed;
        }
    }
    const int opened = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0) {
        const int error = errno;
        struct stat st
        {
        };
        if (error == ENOENT) return FolderCheck::Missing;
        if (::lstat(native.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            why = FileKindText(st.st_mode); // "a file" too: never an empty reason
            return FolderCheck::Foreign;
        }
        why = ErrnoText(error);
        return FolderCheck::Failed;
    }
    fd.reset(opened);
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0) {
        why = ErrnoText(errno);
        return FolderCheck::Failed;
    }
    if (st.st_uid != ::geteuid()) {
        why = UserText::kFolderOfAnotherUser;
        return FolderCheck::Foreign;
    }
    // An older run made it with the usual rights; it is ours, so it is made private (on a
    // read-only disk that waits: its files are still checked one by one).
    // Only others' rights go: a folder its user made read-only stays so.
    if (create && (st.st_mode & 077) != 0) ::fchmod(fd.get(), st.st_mode & 0700);
    return FolderCheck::Ours;
}

} // namespace

QString SlotName(int slot)
{
    return slot == 0 ? QStringLiteral("journal.txt")
                     : QStringLiteral("journal-%1.txt").arg(slot + 1);
}

void Fd::reset(int fd)
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
}

Folder OpenFolder(const QString &path, bool create)
{
    Folder out;
    if (path.isEmpty()) {
        out.error = UserText::kNoJournalFolder;
        return out;
    }
    QString firstWhy;
    for (int n = 1; n <= (create ? kMaxFolders : 1); ++n) {
        const QString candidate = n == 1 ? path : QStringLiteral("%1-%2").arg(path).arg(n);
        Fd fd;
        QString why;
        switch (CheckFolder(candidate, create, fd, why)) {
        case FolderCheck::Ours:
            out.fd = std::move(fd);
            out.path = candidate;
            if (n > 1)
                out.warning = UserText::JournalKeptBeside(QDir::toNativeSeparators(path), firstWhy,
                                                          QDir::toNativeSeparators(candidate));
            return out;
        case FolderCheck::Missing:
            if (!create) return out;
            why = UserText::kGoneAsMade;
            break;
        case FolderCheck::Foreign:
            if (firstWhy.isEmpty()) firstWhy = why;
            if (!create) {
                out.warning = UserText::NotYourFolder(QDir::toNativeSeparators(path), why);
                return out;
            }
            continue;
        case FolderCheck::Failed:
            break;
        }
        out.error = UserText::FolderNotMade(QDir::toNativeSeparators(candidate), why);
        return out;
    }
    out.error = UserText::NoFolderBeside(QDir::toNativeSeparators(path), firstWhy);
    return out;
}

bool StillNamed(const QString &path, int fd)
{
    struct stat named
    {
    };
    struct stat held
    {
    };
    return ::lstat(Native(path).constData(), &named) == 0 && ::fstat(fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

bool StillNamedAt(int dirFd, const QString &name, int fd)
{
    struct stat named
    {
    };
    struct stat held
    {
    };
    return ::fstatat(dirFd, Native(name).constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &held) == 0 && held.st_nlink > 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

LeftOver ReadLeftOver(int fd)
{
    // First pass: every line checked where it lies, the lines replayed as the log took them;
    // only where the last kMaxLeftOver readings lie is kept, with their numbers and units. A
    // line cut short by a crash, or longer than any reading, is none.
    struct Kept
    {
        LineScan::Place place;
        int number = 0;
        QString unit; // a frame's, when it shows none of its own
    };
    LastKept<Kept> ring(kMaxLeftOver);
    Replay replay;
    LineScan::ForEachLine(
        fd, 0, kMaxLine,
        [&](QByteArrayView line, LineScan::Shape shape, const LineScan::Place &place) {
            if (shape != LineScan::Shape::Whole) return true;
            const Replay::Kind kind = replay.take(line);
            if (kind == Replay::Kind::Record || kind == Replay::Kind::Frame)
                ring.add({place, replay.number(),
                          kind == Replay::Kind::Frame ? replay.unitBefore() : QString()});
            return true;
        });

    // Second pass: the kept readings, each read again by its place.
    LeftOver out;
    out.found = ring.seen();
    const qint64 count = qint64(ring.size());
    const qint64 found = out.found;
    out.records.reserve(count);
    QByteArray line;
    const QLocale locale;
    for (const Kept &kept : ring.takeInOrder()) {
        if (!LineScan::ReadPlace(fd, kept.place, line)) continue;
        DataRecord record;
        if (line.startsWith(kFrameTag)) {
            if (std::optional<DataRecord> made =
                    Replay::RecordOfFrame(line, kept.number, kept.unit, locale))
                out.records.append(std::move(*made));
        } else if (ParseLine(line, &record)) {
            out.records.append(std::move(record));
        }
    }

    // Numbers run 1, 2, 3, ... in a whole journal; where they jump, readings are missing.
    for (qsizetype i = 0; i < out.records.size(); ++i) {
        const int no = out.records.at(i).No;
        const int previous = i == 0 ? (found > count ? no - 1 : 0) : out.records.at(i - 1).No;
        // A number that falls back starts another log (a journal not emptied): nothing lost.
        if (no == previous + 1 || (i > 0 && no <= previous)) continue;
        if (out.gapBefore == 0) out.gapAfter = previous;
        out.gapAfter = qMin(out.gapAfter, previous);
        out.gapBefore = qMax(out.gapBefore, no);
    }
    return out;
}

SlotScan ScanSlots(int dirFd, const QString &folderPath, bool wantOwn, bool wantLeftOvers)
{
    SlotScan out;
    bool mayCreate = wantOwn;
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        const QString name = SlotName(slot);
        const QByteArray native = Native(name);
        const QString path = QDir(folderPath).filePath(name);
        Slot held;
        // The holder of a slot may remove it between our open and our lock: then the name is
        // looked at again.
        for (int attempt = 0; attempt < 3 && !held.fd.valid(); ++attempt) {
            // Looked at before it is opened: opening a device or a pipe may itself act.
            struct stat named
            {
            };
            if (::fstatat(dirFd, native.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                !NotOurs(named).isEmpty()) {
                out.warnings.append(PassedOver(path, NotOurs(named)));
                break;
            }
            Fd fd(::openat(dirFd, native.constData(),
                           O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
            if (!fd.valid()) {
                const int error = errno;
                struct stat st
                {
                };
                if (error == ENOENT) {
                    if (!(wantOwn && mayCreate && !out.own)) break;
                    fd.reset(::openat(dirFd, native.constData(),
                                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
                    if (!fd.valid()) {
                        if (errno == EEXIST) continue; // another instance made it just now
                        out.error =
                            UserText::FileNotMade(QDir::toNativeSeparators(path), ErrnoText(errno));
                        mayCreate = false; // the same would happen to every other name
                        break;
                    }
                    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) break;
                    held.fd = std::move(fd);
                    held.name = name;
                    out.own = std::move(held);
                    break;
                }
                if (::fstatat(dirFd, native.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    !KindOf(st).isEmpty())
                    out.warnings.append(PassedOver(path, KindOf(st)));
                else
                    out.warnings.append(PassedOver(path, ErrnoText(error)));
                break;
            }
            struct stat st
            {
            };
            if (::fstat(fd.get(), &st) != 0) break;
            const QString why = NotOurs(st);
            if (!why.isEmpty()) {
                out.warnings.append(PassedOver(path, why));
                break;
            }
            if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) break; // another instance's
            if (!StillNamedAt(dirFd, name, fd.get())) continue;
            held.fd = std::move(fd);
            held.name = name;
        }
        if (!held.fd.valid()) continue;
        held.leftOver = ReadLeftOver(held.fd.get());
        if (held.leftOver.found > 0) {
            if (wantLeftOvers) out.leftOvers.push_back(std::move(held));
            continue;
        }
        // Nothing to offer (empty, or only damage): it may serve as this run's journal.
        if (wantOwn && !out.own) {
            struct stat st
            {
            };
            if (::fstat(held.fd.get(), &st) == 0 && st.st_size > 0 &&
                ::ftruncate(held.fd.get(), 0) != 0)
                continue;
            out.own = std::move(held);
        }
    }
    if (wantOwn && !out.own && out.error.isEmpty())
        out.error = UserText::EveryJournalInUse(QDir::toNativeSeparators(folderPath));
    if (out.own) out.error.clear();
    return out;
}

void RemoveSlot(int dirFd, Slot &slot)
{
    if (!slot.fd.valid()) return;
    // Unlinked while still locked, so no other instance takes the name half-way.
    if (StillNamedAt(dirFd, slot.name, slot.fd.get()))
        ::unlinkat(dirFd, Native(slot.name).constData(), 0);
    slot.fd.reset();
}

QByteArray LineFor(const DataRecord &record)
{
    QByteArray line;
    line.reserve(96);
    line += kTag;
    line += '\t';
    line += QByteArray::number(record.No);
    line += '\t';
    line += QByteArray::number(record.Value, 'g', QLocale::FloatingPointShortest);
    for (const QString *text :
         {&record.FuncText, &record.DataText, &record.UnitText, &record.TimeText}) {
        line += '\t';
        line += Escaped(*text);
    }
    line += '\n';
    return line;
}

std::optional<DataRecord> RecordFromLine(QByteArrayView line)
{
    DataRecord record;
    if (!ParseLine(line, &record)) return std::nullopt;
    return record;
}

QByteArray FrameLineFor(const ArrivedFrame &frame)
{
    QByteArray line;
    line.reserve(80);
    line += kFrameTag;
    line += '\t';
    line += QByteArray::number(frame.seq);
    line += '\t';
    line += QByteArray::number(frame.wall.isValid() ? frame.wall.toMSecsSinceEpoch() : 0);
    line += '\t';
    line += QByteArray::number(frame.wall.isValid() ? frame.wall.offsetFromUtc() : 0);
    line += '\t';
    line += QByteArray(reinterpret_cast<const char *>(frame.frame.data()), kFrameSize).toHex();
    line += '\n';
    return line;
}

QByteArray UnitLineFor(const QString &unit)
{
    return kUnitTag.toByteArray() + '\t' + Escaped(unit) + '\n';
}

bool IsRecordLine(QByteArrayView line)
{
    return ParseLine(line, nullptr) || ParseFrameLine(line).has_value();
}

QList<DataRecord> RecordsFrom(QByteArrayView bytes, const QLocale &locale)
{
    QList<DataRecord> records;
    Replay replay;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) break; // a line cut short by the crash is no reading
        const QByteArrayView line = bytes.sliced(start, end - start);
        switch (replay.take(line)) {
        case Replay::Kind::Record:
            records.append(*RecordFromLine(line));
            break;
        case Replay::Kind::Frame:
            records.append(
                *Replay::RecordOfFrame(line, replay.number(), replay.unitBefore(), locale));
            break;
        case Replay::Kind::Unit:
        case Replay::Kind::None:
            break;
        }
        start = end + 1;
    }
    return records;
}

} // namespace JournalFiles
