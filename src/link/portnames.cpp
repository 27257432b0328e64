/*
 * Maps the names users type to device paths, checks that a port can be opened right now, finds the
 * meter's cp210x bridge through sysfs, and orders the list of serial devices. ResolvePortDevice is
 * the single resolution step, so the path ProbePort checks is the path that gets opened. ProbePort
 * escalates step by step: stat, character-device test, non-blocking open, isatty, flock, then a
 * QSerialPort open that honours the lock file. It always releases everything it took. NaturalLess
 * gives both the bridge search and the device list a stable order in which numbers compare by
 * value.
 */
#include "portnames.h"

#include "core/fileproblems.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFirstComNumber = 1;
constexpr int kLastComNumber = 16;

// Orders "ttyUSB2" before "ttyUSB10": runs of digits compare by value.
bool NaturalLess(const QString &a, const QString &b)
{
    // i walks a and j walks b separately, because digit runs of different lengths can compare
    // equal.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ie = i;
            qsizetype je = j;
            while (ie < a.size() && a.at(ie).isDigit())
                ++ie;
            while (je < b.size() && b.at(je).isDigit())
                ++je;
            // Strip leading zeros, then the longer run is the larger number.
            qsizetype is = i;
            qsizetype js = j;
            // Stops one short of the run's end, so "000" keeps one "0"; "007" and "7" are then
            // both one digit long and compare equal.
            while (is + 1 < ie && a.at(is) == u'0')
                ++is;
            while (js + 1 < je && b.at(js) == u'0')
                ++js;
            // With leading zeros gone, the longer run is the larger number: "2" against "10" is 1
            // digit against 2, so ttyUSB2 comes first.
            if (ie - is != je - js) return ie - is < je - js;
            const int c = QStringView(a).mid(is, ie - is).compare(QStringView(b).mid(js, je - js));
            if (c != 0) return c < 0;
            i = ie;
            j = je;
            continue;
        }
        if (a.at(i) != b.at(j)) return a.at(i) < b.at(j);
        ++i;
        ++j;
    }
    // All compared parts were equal, so the string with less left over comes first: "ttyS1" before
    // "ttyS1a".
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    // "a07" and "a7" tie in the loop above; a plain comparison breaks the tie so sorting stays
    // deterministic.
    return a < b; // a total order, so the choice never depends on listing order
}

// Closes the descriptor on every return path of ProbePort, including the early failures after
// open. Copying is deleted so the close happens once. A negative descriptor from a failed open is
// never closed.
class FdGuard
{
public:
    explicit FdGuard(int fd) : m_fd(fd) {}
    ~FdGuard()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd = -1;
};

bool IsUsbSerialName(const QString &name)
{
    // Judged on the file name only, so callers strip the directory first.
    return name.startsWith(u"ttyUSB") || name.startsWith(u"ttyACM");
}

// The by-id link (by name order) whose own target is the tty of that name.
std::optional<QString> StableLinkTo(const QString &tty, const QString &byIdRoot)
{
    // Only the last component of each link's target is compared, so a relative target such as
    // "../../ttyUSB0" still matches "ttyUSB0". Links are taken in name order, so the first match
    // is the same on every call.
    if (byIdRoot.isEmpty()) return std::nullopt;
    const QDir byId(byIdRoot);
    const QStringList links =
        byId.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &link : links) {
        const QFileInfo info(byId.filePath(link));
        if (info.isSymLink() && QFileInfo(info.symLinkTarget()).fileName() == tty)
            return info.filePath();
    }
    return std::nullopt;
}

} // namespace

std::optional<int> PortNumberFromName(const QString &name)
{
    if (!name.startsWith(u"COM")) return std::nullopt;
    const QStringView digits = QStringView(name).mid(3);
    // One or two digits without a leading zero, so "COM0", "COM01" and "COM100" are rejected here,
    // while "COM17" parses and fails the range check below.
    if (digits.isEmpty() || digits.size() > 2 || digits.front() == u'0') return std::nullopt;
    int number = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    if (number < kFirstComNumber || number > kLastComNumber) return std::nullopt;
    return number;
}

QString ResolvePortDevice(const QString &name)
{
    if (name.startsWith(u'/')) return name;
    // COM numbers start at 1 and ttyS at 0: "COM3" becomes "/dev/ttyS2".
    if (const auto number = PortNumberFromName(name))
        return QStringLiteral("/dev/ttyS%1").arg(*number - 1);
    // A typed name stays inside /dev: no sub-folders, no way up.
    if (name.isEmpty() || name.contains(u'/') || name.contains(QStringLiteral("..")) ||
        name.contains(QChar(0)))
        return {};
    // "ttyUSB0" becomes "/dev/ttyUSB0"; an empty result above is what callers report as
    // InvalidName.
    return QStringLiteral("/dev/") + name;
}

bool ProbePort(const QString &name, PortError *why)
{
    PortError failure;
    failure.name = name;
    failure.device = ResolvePortDevice(name);
    // Both helpers fill failure and copy it out only when why is given; they return false so each
    // check ends in a single return.
    const auto fail = [&](PortError::Kind kind, const QString &detail = {}) {
        failure.kind = kind;
        failure.detail = detail;
        if (why) *why = failure;
        return false;
    };
    const auto failWithErrno = [&](int error) {
        return fail(PortErrorKindFromErrno(error), ErrnoText(error));
    };

    const QString &path = failure.device;
    if (path.isEmpty()) return fail(PortError::Kind::InvalidName);
    const QByteArray native = QFile::encodeName(path);

    struct stat st
    {
    };
    // ENOENT (nothing at that path) becomes NotFound, EACCES becomes PermissionDenied.
    if (::stat(native.constData(), &st) != 0) return failWithErrno(errno);
    // A regular file or directory is rejected before it is ever opened.
    if (!S_ISCHR(st.st_mode)) return fail(PortError::Kind::NotASerialDevice);

    // O_NONBLOCK keeps the open from waiting on modem lines; O_NOCTTY keeps the tty from becoming
    // the process's controlling terminal.
    const FdGuard fd(::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return failWithErrno(errno);
    if (!::isatty(fd.get())) return fail(PortError::Kind::NotASerialDevice);
    // Another holder of the flock makes this fail with EWOULDBLOCK, which maps to Busy.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return failWithErrno(errno);

    int exclusiveBefore = 0;
#ifdef TIOCGEXCL
    // Records whether exclusive mode was already set, so it is cleared below only if this probe's
    // open set it; a failed query counts as not set.
    if (::ioctl(fd.get(), TIOCGEXCL, &exclusiveBefore) != 0) exclusiveBefore = 0;
#endif

    // The serial port's own open honours the lock file that other holders (and our own
    // service) take; the superuser would pass TIOCEXCL, so that alone proves nothing.
    bool opened = false;
    {
        QSerialPort port;
        port.setPortName(path);
        opened = port.open(QIODevice::ReadWrite);
        // The failure is recorded but not returned, so the exclusive-mode reset and the unlock
        // below still run.
        if (!opened)
            fail(PortErrorKindFromSerialPort(int(port.error()), port.errorString()),
                 port.errorString());
        port.close();
    }
#ifdef TIOCNXCL
    // TIOCEXCL outlives the descriptor that set it; leave the device as shareable as found.
    if (opened && !exclusiveBefore) ::ioctl(fd.get(), TIOCNXCL);
#endif
    ::flock(fd.get(), LOCK_UN);
    // Success clears any earlier failure in why, leaving kind None.
    if (opened && why) *why = PortError{};
    return opened;
}

std::optional<QString> DetectBridgePort(const QString &sysfsRoot, const QString &byIdRoot)
{
    // Each entry under class/tty names a tty; its device/driver link leads to the driver that
    // serves it.
    const QDir ttyDir(sysfsRoot + QStringLiteral("/class/tty"));
    QStringList names = ttyDir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Sorted so that with several bridges plugged in, ttyUSB2 is chosen before ttyUSB10 on every
    // run.
    std::sort(names.begin(), names.end(), NaturalLess);
    for (const QString &tty : names) {
        const QString driver =
            QFileInfo(ttyDir.filePath(tty) + QStringLiteral("/device/driver")).canonicalFilePath();
        if (driver.isEmpty()) continue; // no device behind it, or a dangling link
        // Only the resolved driver directory's name is compared, and it must be exactly "cp210x".
        if (QFileInfo(driver).fileName() == QLatin1String("cp210x")) {
            if (const auto link = StableLinkTo(tty, byIdRoot)) return link;
            return QStringLiteral("/dev/") + tty;
        }
    }
    return std::nullopt;
}

QStringList OrderSerialDevices(const QStringList &devicePaths)
{
    QStringList usb;
    QStringList other;
    for (const QString &path : devicePaths) {
        // Empty paths and repeats are skipped, so each path appears once and stays in the group it
        // first joined.
        if (path.isEmpty() || usb.contains(path) || other.contains(path)) continue;
        (IsUsbSerialName(QFileInfo(path).fileName()) ? usb : other).append(path);
    }
    std::sort(usb.begin(), usb.end(), NaturalLess);
    std::sort(other.begin(), other.end(), NaturalLess);
    return usb + other;
}

QStringList AvailableSerialDevices()
{
    QStringList paths;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        paths.append(info.systemLocation());
    return OrderSerialDevices(paths);
}
