#include "journal.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Marks a line as ours and its layout, so foreign bytes never pass for a reading.
constexpr QByteArrayView kTag = "V1";
constexpr int kFieldCount = 7; // tag, No, Value, FuncText, DataText, UnitText, TimeText

QString SlotFileName(int slot)
{
    return slot == 0 ? QStringLiteral("journal.txt")
                     : QStringLiteral("journal-%1.txt").arg(slot + 1);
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

std::optional<QString> Unescaped(QByteArrayView field)
{
    QByteArray utf8;
    utf8.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '%') {
            if (i + 2 >= field.size()) return std::nullopt;
            const int high = HexDigit(field[i + 1]);
            const int low = HexDigit(field[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            utf8 += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            return std::nullopt; // control bytes never come from a record
        } else {
            utf8 += c;
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(utf8);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

Journal::Journal(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder))
{
    m_syncTimer = new QTimer(this);
    m_syncTimer->setSingleShot(true);
    connect(m_syncTimer, &QTimer::timeout, this, &Journal::sync);
}

Journal::~Journal()
{
    if (m_fd < 0) return;
    sync();
    ::close(m_fd); // releases the lock
}

bool Journal::open()
{
    if (isOpen()) return true;
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("The folder \"%1\" cannot be created.").arg(m_folder);
        return false;
    }
    // The first free slot, unless a later free one still holds the readings of a run that
    // ended (an instance that ran beside another): that one is taken so they are offered.
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        const QString path = QDir(m_folder).filePath(SlotFileName(slot));
        const bool mustExist = m_fd >= 0; // a slot is already held: make no more files
        if (mustExist && !QFile::exists(path)) continue;
        QString error;
        const HeldSlot held = holdSlot(path, !mustExist, error);
        if (held.fd < 0) {
            if (!error.isEmpty() && m_fd < 0) {
                m_error = error;
                return false;
            }
            continue;
        }
        if (m_fd >= 0 && held.records.isEmpty()) {
            ::close(held.fd);
            continue;
        }
        if (m_fd >= 0) ::close(m_fd); // the empty slot found first gives way
        m_fd = held.fd;
        m_path = path;
        m_leftOver = held.records;
        if (!m_leftOver.isEmpty()) break;
    }
    if (m_fd < 0) {
        m_error = QStringLiteral("Every journal in \"%1\" is in use.").arg(m_folder);
        return false;
    }
    ::lseek(m_fd, 0, SEEK_END);
    return true;
}

Journal::HeldSlot Journal::holdSlot(const QString &path, bool create, QString &error)
{
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd =
            ::open(native.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
        if (fd < 0) {
            if (create) error = QStringLiteral("\"%1\": %2").arg(path, ErrnoText());
            return {};
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return {}; // another running instance journals here
        }
        // The holder may have removed the file between our open and our lock: then the lock is
        // on a file nobody will find, and the name must be opened again.
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (::fstat(fd, &held) != 0 || ::stat(native.constData(), &named) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            ::close(fd);
            if (!create) return {};
            continue;
        }
        if (!S_ISREG(held.st_mode)) {
            ::close(fd); // a device or pipe under the name: reading it might never end
            return {};
        }
        QByteArray bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            bytes.append(buffer, n);
        }
        return {fd, RecordsFrom(bytes)};
    }
    return {};
}

void Journal::startAfresh()
{
    if (m_fd < 0) return;
    m_syncTimer->stop();
    ::lseek(m_fd, 0, SEEK_SET);
    // An empty file has nothing to discard, so no emptying to make durable: the usual start,
    // on a new file, then waits for no disk.
    struct stat held
    {
    };
    if (::fstat(m_fd, &held) == 0 && held.st_size == 0) return;
    if (::ftruncate(m_fd, 0) != 0) qWarning("journal: cannot empty %s", qPrintable(m_path));
    m_dirty = true;
    sync();
}

bool Journal::append(const DataRecord &record)
{
    if (m_fd < 0) return false;
    const QByteArray line = LineFor(record);
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.constData() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full disk must not stop the log; the reading stays in memory.
            if (!m_writeFailed)
                qWarning("journal: cannot write %s: %s", qPrintable(m_path),
                         qPrintable(ErrnoText()));
            m_writeFailed = true;
            return false;
        }
        done += n;
    }
    m_writeFailed = false;
    m_dirty = true;
    syncSoon();
    return true;
}

void Journal::syncSoon()
{
    if (!m_sinceSync.isValid() || m_sinceSync.elapsed() >= kSyncIntervalMs) {
        sync();
        return;
    }
    if (!m_syncTimer->isActive()) m_syncTimer->start(int(kSyncIntervalMs - m_sinceSync.elapsed()));
}

void Journal::sync()
{
    if (m_fd < 0 || !m_dirty) return;
    ::fdatasync(m_fd);
    m_dirty = false;
    ++m_syncs;
    m_sinceSync.start();
}

void Journal::remove()
{
    if (m_fd < 0) return;
    m_syncTimer->stop();
    // Unlinked while still locked, so no other instance takes the name half-way.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    m_dirty = false;
}

QByteArray Journal::LineFor(const DataRecord &record)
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

std::optional<DataRecord> Journal::RecordFromLine(QByteArrayView line)
{
    const QList<QByteArray> fields = QByteArray(line.data(), line.size()).split('\t');
    if (fields.size() != kFieldCount || fields[0] != kTag) return std::nullopt;
    DataRecord record;
    bool ok = false;
    record.No = fields[1].toInt(&ok);
    if (!ok || record.No < 1 || record.No > MaxLogSize) return std::nullopt;
    record.Value = fields[2].toDouble(&ok);
    if (!ok) return std::nullopt;
    QString *texts[] = {&record.FuncText, &record.DataText, &record.UnitText, &record.TimeText};
    for (int i = 0; i < 4; ++i) {
        const std::optional<QString> text = Unescaped(fields[3 + i]);
        if (!text) return std::nullopt;
        *texts[i] = *text;
    }
    return record;
}

QList<DataRecord> Journal::RecordsFrom(const QByteArray &bytes)
{
    QList<DataRecord> records;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) break; // a line cut short by the crash is no reading
        if (auto record = RecordFromLine(QByteArrayView(bytes).sliced(start, end - start)))
            records.append(std::move(*record));
        start = end + 1;
    }
    return records;
}
