// What the user is told when a port cannot be opened: the message lines for each reason, and
// real devices that are missing, busy, or closed to the user (checked as another user).
#include "link/porterrors.h"
#include "link/portnames.h"
#include "link/serialportservice.h"
#include "ptypair.h"

#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = PortError::Kind;

// The uid and gid that run() hands to setpriv for both the real and effective ids, so the port
// check runs with no rights of root.
constexpr uid_t kNobody = 65534;

// Builds a whole message the way the tests expect PortErrorMessage to print it: one line per
// entry, newline-separated, no trailing newline.
QString Join(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// Replugging for the person at the computer (the package's udev rule), the group for the rest.
QStringList GroupFix(const QString &group)
{
    // The three advice lines that follow a "permission denied" line whenever the group is worth
    // joining; %1 becomes the device's group, for example "dialout" or "uucp".
    return {QStringLiteral("At the computer: with the vantrel package installed, unplug the meter "
                           "and plug it in again; that gives the person at the computer access."),
            QStringLiteral("In a remote session: add your user to that group with: "
                           "sudo usermod -aG %1 $USER")
                .arg(group),
            QStringLiteral("then log out and log in again.")};
}

// The complete busy message, heading included; detailLines_data drops the "port error!" heading
// with mid(1), because PortErrorDetailLines returns only the lines under it.
QStringList BusyLines(const QString &device)
{
    return {QStringLiteral("port error!"),
            device + QStringLiteral(": the port is in use by another program."),
            QStringLiteral("Close that program, or choose another port.")};
}

// The probe's and the open's message for a port, as this process sees it.
QString ProbeMessage(const QString &path)
{
    PortError why;
    // ProbePort fills `why` only when it fails. "ok" matches what portcheck prints, so results
    // from this process and from another user compare against the same expected strings.
    return ProbePort(path, &why) ? QStringLiteral("ok") : PortErrorMessage(why);
}

QString OpenMessage(const QString &path)
{
    SerialPortService port;
    // The service is closed when it goes out of scope here, so a successful open never leaves the
    // port held for a later check.
    return port.open(path) ? QStringLiteral("ok") : PortErrorMessage(port.lastOpenError());
}

// Runs the port check as the user nobody (optionally in one more group) and returns what it
// printed. The program is copied where that user may run it.
class OtherUser
{
public:
    // Copies the portcheck program (its path comes from the PORTCHECK macro) into a fresh
    // temporary directory and makes the directory and copy mode 0755, so nobody can reach and run
    // it. ready() stays false when the process is not root, setpriv is not found, the directory
    // could not be made, or the copy or either chmod fails.
    OtherUser()
    {
        m_setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        // Switching to another uid and gid through setpriv needs root; without it the tests that
        // use this class skip instead of failing.
        if (::geteuid() != 0 || m_setpriv.isEmpty() || !m_dir.isValid()) return;
        m_check = m_dir.filePath(QStringLiteral("portcheck"));
        m_ready = QFile::copy(QStringLiteral(PORTCHECK), m_check) &&
                  ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0 &&
                  ::chmod(QFile::encodeName(m_check).constData(), 0755) == 0;
    }
    bool ready() const { return m_ready; }

    // Runs portcheck as nobody and returns its one printed line. A nonzero extraGroup becomes
    // nobody's only supplementary group; 0 means none, so the root group cannot be passed as an
    // extra.
    QString run(const QString &mode, const QString &path, gid_t extraGroup = 0) const
    {
        QStringList args{QStringLiteral("--reuid=%1").arg(kNobody),
                         QStringLiteral("--regid=%1").arg(kNobody)};
        // --clear-groups keeps root's supplementary groups from reaching the child, which would
        // otherwise grant access the test means to deny.
        args << (extraGroup ? QStringLiteral("--groups=%1").arg(extraGroup)
                            : QStringLiteral("--clear-groups"));
        args << m_check << mode << path;
        QProcess process;
        process.start(m_setpriv, args);
        // After 30 seconds the marker string is returned, so the comparison fails with a readable
        // value instead of hanging.
        if (!process.waitForFinished(30000)) return QStringLiteral("(did not finish)");
        const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // A usage error (exit 2), a crash or a setpriv failure yields "(failed CODE: stderr)",
        // which never equals an expected message.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return QStringLiteral("(failed %1: %2)").arg(process.exitCode()).arg(err);
        // chopped(1) removes the newline portcheck writes after its text.
        return QString::fromLocal8Bit(process.readAllStandardOutput()).chopped(1);
    }

private:
    QTemporaryDir m_dir;
    QString m_setpriv;
    QString m_check;
    bool m_ready = false;
};

// Sets owner, group and mode of a device node; chmod runs only if chown succeeded, and the result
// is true only when both did.
bool SetOwnership(const QString &path, uid_t owner, gid_t group, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    return ::chown(native.constData(), owner, group) == 0 && ::chmod(native.constData(), mode) == 0;
}

} // namespace

// Registers the types so addColumn and QFETCH can carry them in data rows.
Q_DECLARE_METATYPE(PortError)
Q_DECLARE_METATYPE(PortError::Kind)
Q_DECLARE_METATYPE(DeviceAccess)

class TestPortErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detailLines_data();
    void detailLines();
    void serialPortErrorKind_data();
    void serialPortErrorKind();
    void missingDevice();
    void notASerialPort();
    void busyPort_data();
    void busyPort();
    void busyForAnotherUser();
    void permissionDenied_data();
    void permissionDenied();
};

// Rows pair a PortError with what is known of the device's owner, group and mode, and give the
// lines shown under the "port error!" heading.
void TestPortErrors::detailLines_data()
{
    QTest::addColumn<PortError>("error");
    QTest::addColumn<DeviceAccess>("access");
    QTest::addColumn<QStringList>("lines");

    // A default-constructed DeviceAccess stands for access that could not be read; the "access
    // unknown" row shows the message then falls back to the dialout advice.
    const DeviceAccess unknown;
    const DeviceAccess dialout{true, "root", "dialout", 0660};
    const QString usb = QStringLiteral("/dev/ttyUSB0");

    QTest::newRow("numbered name not found")
        << PortError{Kind::NotFound, "COM3", "/dev/ttyS2", {}} << unknown
        << QStringList{"COM3 (/dev/ttyS2): no such device.",
                       "Check that the meter is plugged in, or choose another port."};
    QTest::newRow("device in group dialout")
        << PortError{Kind::PermissionDenied, usb, usb, {}} << dialout
        << QStringList{"/dev/ttyUSB0: permission denied (the device belongs to group "
                       "\"dialout\")."} +
               GroupFix("dialout");
    QTest::newRow("another distribution's group")
        << PortError{Kind::PermissionDenied, usb, usb, {}}
        << DeviceAccess{true, "root", "uucp", 0660}
        << QStringList{"/dev/ttyUSB0: permission denied (the device belongs to group "
                       "\"uucp\")."} +
               GroupFix("uucp");
    // Joining group root is not offered as advice; the user is sent to the administrator instead.
    QTest::newRow("group root is no advice")
        << PortError{Kind::PermissionDenied, usb, usb, {}}
        << DeviceAccess{true, "root", "root", 0660}
        << QStringList{"/dev/ttyUSB0: permission denied (the device belongs to group \"root\").",
                       "Ask the administrator for access to the device."};
    // With mode 0600 the group has no rights, so the message names the owning user rather than the
    // group.
    QTest::newRow("group without rights")
        << PortError{Kind::PermissionDenied, usb, usb, {}}
        << DeviceAccess{true, "alice", "dialout", 0600}
        << QStringList{"/dev/ttyUSB0: permission denied (only user \"alice\" may open it).",
                       "Ask the administrator for access to the device."};
    QTest::newRow("access unknown")
        << PortError{Kind::PermissionDenied, usb, usb, {}} << unknown
        << QStringList{"/dev/ttyUSB0: permission denied. Serial devices usually belong to "
                       "group \"dialout\"."} +
               GroupFix("dialout");
    QTest::newRow("busy") << PortError{Kind::Busy, usb, usb, {}} << unknown
                          << BusyLines(usb).mid(1);
    QTest::newRow("not a serial port")
        << PortError{Kind::NotASerialDevice, "/dev/null", "/dev/null", {}} << unknown
        << QStringList{"/dev/null: not a serial port."};
    QTest::newRow("name that leads nowhere")
        << PortError{Kind::InvalidName, "../etc/passwd", {}, {}} << unknown
        << QStringList{"\"../etc/passwd\" is not a valid port name."};
    // A name made only of spaces counts as no name at all, not as an invalid one.
    QTest::newRow("no name") << PortError{Kind::InvalidName, "  ", {}, {}} << unknown
                             << QStringList{"No port was chosen."};
    // For AlreadyOpen the fourth field is shown in parentheses after the message.
    QTest::newRow("already open") << PortError{Kind::AlreadyOpen, usb, usb, "/dev/pts/4"} << unknown
                                  << QStringList{
                                         "/dev/ttyUSB0: a port is already open (/dev/pts/4)."};
    QTest::newRow("other, with the system's text")
        << PortError{Kind::Other, usb, usb, "Input/output error"} << unknown
        << QStringList{"/dev/ttyUSB0: Input/output error."};
    // Without a system text, Other falls back to a fixed sentence.
    QTest::newRow("other, without a text")
        << PortError{Kind::Other, usb, usb, {}} << unknown
        << QStringList{"/dev/ttyUSB0: the port cannot be opened."};
}

void TestPortErrors::detailLines()
{
    QFETCH(PortError, error);
    QFETCH(DeviceAccess, access);
    QFETCH(QStringList, lines);
    QCOMPARE(PortErrorDetailLines(error, access), lines);
}

// QSerialPort reports several causes under one error code, so the kind is chosen from the code
// together with the error text.
void TestPortErrors::serialPortErrorKind_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");

    // strerror gives the same text this process's C library reports, so the rows match whatever
    // message language is in effect.
    const auto system = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    // Both a node closed to the user and a port held elsewhere come as PermissionError.
    QTest::newRow("no rights") << int(QSerialPort::PermissionError) << system(EACCES)
                               << Kind::PermissionDenied;
    QTest::newRow("held exclusively")
        << int(QSerialPort::PermissionError) << system(EBUSY) << Kind::Busy;
    QTest::newRow("lock file taken") << int(QSerialPort::PermissionError)
                                     << "Permission error while locking the device" << Kind::Busy;
    QTest::newRow("no folder for a lock file")
        << int(QSerialPort::PermissionError) << "Permission error while creating lock file"
        << Kind::Other;
    QTest::newRow("missing") << int(QSerialPort::DeviceNotFoundError) << system(ENOENT)
                             << Kind::NotFound;
    QTest::newRow("same object open twice")
        << int(QSerialPort::OpenError) << "Device is already open" << Kind::AlreadyOpen;
    QTest::newRow("no terminal") << int(QSerialPort::UnsupportedOperationError) << system(ENOTTY)
                                 << Kind::NotASerialDevice;
    QTest::newRow("other") << int(QSerialPort::ResourceError) << system(EIO) << Kind::Other;
}

void TestPortErrors::serialPortErrorKind()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(Kind, kind);
    QCOMPARE(PortErrorKindFromSerialPort(code, text), kind);
}

// A path that does not exist must give the same three lines through the probe and through the
// service's open.
void TestPortErrors::missingDevice()
{
    const QString path = QStringLiteral("/dev/vantrel-no-such-tty");
    const QString expected = Join({"port error!", path + ": no such device.",
                                   "Check that the meter is plugged in, or choose another port."});
    QCOMPARE(ProbeMessage(path), expected);
    QCOMPARE(OpenMessage(path), expected);
}

// /dev/null opens, but is not a terminal, so both paths report it as not a serial port.
void TestPortErrors::notASerialPort()
{
    const QString expected = QStringLiteral("port error!\n/dev/null: not a serial port.");
    QCOMPARE(ProbeMessage("/dev/null"), expected);
    QCOMPARE(OpenMessage("/dev/null"), expected);
}

void TestPortErrors::busyPort_data()
{
    QTest::addColumn<QString>("holder");
    QTest::newRow("another serial port object holds it") << "service";
    QTest::newRow("another program locked the device") << "flock";
}

// As the superuser, the exclusive mode of a tty stops nobody; the lock file and the lock on
// the device must.
void TestPortErrors::busyPort()
{
    QFETCH(QString, holder);
    // The pseudo-terminal's slave side stands in for a serial device that the test can own and
    // lock.
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString path = pty.slavePath();
    SerialPortService service;
    int fd = -1;
    if (holder == QLatin1String("service")) {
        QVERIFY2(service.open(path), qPrintable(service.lastOpenError().detail));
    } else {
        // O_NONBLOCK keeps the open from waiting on the line, and O_NOCTTY keeps the device from
        // becoming the test's controlling terminal.
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        // LOCK_NB makes the test fail at once instead of blocking if the device is already locked.
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }

    // The probe must detect both kinds of holder.
    QCOMPARE(ProbeMessage(path), Join(BusyLines(path)));
    // The serial port honours the lock file only; the connect command probes first.
    if (holder == QLatin1String("service")) QCOMPARE(OpenMessage(path), Join(BusyLines(path)));
    // Closing the descriptor releases the flock; the service releases its port when it is
    // destroyed.
    if (fd >= 0) ::close(fd);
}

// For an ordinary user a port held in exclusive mode refuses the open itself ("busy").
void TestPortErrors::busyForAnotherUser()
{
    OtherUser nobody;
    if (!nobody.ready()) QSKIP("needs root and setpriv to act as another user");
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString path = pty.slavePath();
    // Mode 0666 rules out permissions as the reason, so the first probe shows the free port opens
    // for nobody.
    QVERIFY(SetOwnership(path, 0, 0, 0666));
    QCOMPARE(nobody.run("probe", path), QStringLiteral("ok")); // free: it may open it

    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    // With TIOCEXCL set, further opens by a non-root user fail with EBUSY, which both the probe
    // and the open must report as busy.
    QCOMPARE(::ioctl(fd, TIOCEXCL), 0);
    QCOMPARE(nobody.run("probe", path), Join(BusyLines(path)));
    QCOMPARE(nobody.run("open", path), Join(BusyLines(path)));
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

// An empty list of lines means nobody may open the port and "ok" is expected.
void TestPortErrors::permissionDenied_data()
{
    QTest::addColumn<bool>("groupAccess");  // 0660 root:dialout, else 0600 root:root
    QTest::addColumn<bool>("inGroup");      // the user is a member of dialout
    QTest::addColumn<QStringList>("lines"); // after "port error!" and the device line

    QTest::newRow("device of group dialout, user outside it")
        << true << false
        << QStringList{"(the device belongs to group \"dialout\")."} + GroupFix("dialout");
    QTest::newRow("device of group dialout, user in it") << true << true << QStringList{};
    QTest::newRow("device of another user only")
        << false << true
        << QStringList{"(only user \"root\" may open it).",
                       "Ask the administrator for access to the device."};
}

void TestPortErrors::permissionDenied()
{
    QFETCH(bool, groupAccess);
    QFETCH(bool, inGroup);
    QFETCH(QStringList, lines);
    OtherUser nobody;
    if (!nobody.ready()) QSKIP("needs root and setpriv to act as another user");
    // getgrnam returns static storage, so the gid is copied at once before any other call can
    // overwrite it.
    const group *dialout = ::getgrnam("dialout");
    if (!dialout) QSKIP("no group dialout on this system");
    const gid_t dialoutGid = dialout->gr_gid;

    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString path = pty.slavePath();
    QVERIFY(groupAccess ? SetOwnership(path, 0, dialoutGid, 0660) : SetOwnership(path, 0, 0, 0600));

    QString expected = QStringLiteral("ok");
    if (!lines.isEmpty()) {
        // The first expected line becomes "PATH: permission denied (…)", joining the device line
        // with its reason as the program prints it.
        lines.first().prepend(path + QStringLiteral(": permission denied "));
        expected = Join(QStringList{"port error!"} + lines);
    }
    // 0 makes run() clear every supplementary group.
    const gid_t extraGroup = inGroup ? dialoutGid : 0;
    QCOMPARE(nobody.run("probe", path, extraGroup), expected);
    QCOMPARE(nobody.run("open", path, extraGroup), expected);
}

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestPortErrors)
#include "tst_porterrors.moc"
