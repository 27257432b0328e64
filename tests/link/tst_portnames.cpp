// Port names, their devices, the port probe and the detection of the bridge in sysfs.
#include "link/portnames.h"
#include "link/serialportservice.h"
#include "ptypair.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// One tty of a fake sysfs tree: its driver name, "" for a tty without a device (a virtual
// console), "!dangling" for a driver link that points nowhere, "alias:<real>" for a link
// named cp210x that leads to another driver's folder.
struct FakeTty
{
    QString name;
    QString driver;
};

// Creates a symbolic link at `link` that points at `target`; QFile::link returns false when it
// cannot, for example when something already has that name.
bool Link(const QString &target, const QString &link)
{
    return QFile::link(target, link);
}

// Mirrors the real layout: class/tty/<name> is a link into devices/, whose "device" link
// leads to the parent device, whose "driver" link leads to bus/*/drivers/<driver>.
bool BuildTree(const QString &root, const QList<FakeTty> &ttys)
{
    QDir dir(root);
    // bus/drivers exists from the start, but bus/drivers/gone is never created, so a "!dangling"
    // driver link points at nothing.
    if (!dir.mkpath(QStringLiteral("class/tty")) || !dir.mkpath(QStringLiteral("bus/drivers")))
        return false;
    for (const FakeTty &tty : ttys) {
        // For the name "ttyUSB0" the device node is <root>/devices/port-ttyUSB0, and the tty
        // folder is <root>/devices/port-ttyUSB0/tty/ttyUSB0.
        const QString node = root + QStringLiteral("/devices/port-") + tty.name;
        const QString ttyDir = node + QStringLiteral("/tty/") + tty.name;
        if (!dir.mkpath(ttyDir)) return false;
        // class/tty/<name> is a link to the tty folder, not a folder of its own, as in the real
        // class tree.
        if (!Link(ttyDir, root + QStringLiteral("/class/tty/") + tty.name)) return false;
        // An empty driver leaves the tty without a device link, so a lookup of its driver has
        // nothing to follow.
        if (tty.driver.isEmpty()) continue;
        // The tty folder's "device" link points back up to the node, which is where the "driver"
        // link below is placed.
        if (!Link(node, ttyDir + QStringLiteral("/device"))) return false;
        QString driverDir;
        if (tty.driver == QLatin1String("!dangling")) {
            driverDir = root + QStringLiteral("/bus/drivers/gone");
        } else if (tty.driver.startsWith(QLatin1String("alias:"))) {
            // mid(6) removes the six characters of "alias:", so "alias:ftdi_sio" becomes
            // <root>/bus/drivers/ftdi_sio.
            const QString real = root + QStringLiteral("/bus/drivers/") + tty.driver.mid(6);
            dir.mkpath(real);
            dir.mkpath(root + QStringLiteral("/aliases"));
            // The link's own name is cp210x, while the folder it leads to carries the other
            // driver's name.
            driverDir = root + QStringLiteral("/aliases/cp210x");
            // A second alias entry reuses the link that already exists, because creating it again
            // would fail on the existing name.
            if (!QFileInfo::exists(driverDir) && !Link(real, driverDir)) return false;
        } else {
            driverDir = root + QStringLiteral("/bus/drivers/") + tty.driver;
            dir.mkpath(driverDir);
        }
        // Every tty with a driver ends up with the chain class/tty/<name> → tty folder → device →
        // node → driver → driver folder.
        if (!Link(driverDir, node + QStringLiteral("/driver"))) return false;
    }
    return true;
}

// Opens the device without blocking and without making it the controlling terminal, then asks the
// kernel through TIOCGEXCL whether exclusive mode is on. Where TIOCGEXCL is not defined, it always
// reports false.
bool ExclusiveFlagSet(const QString &path)
{
    int set = 0;
#ifdef TIOCGEXCL
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return true; // cannot even open it: as good as held
    // If the query itself fails, the flag counts as not set.
    if (::ioctl(fd, TIOCGEXCL, &set) != 0) set = 0;
    ::close(fd);
#endif
    return set != 0;
}

} // namespace

// Registering both types lets QTest data columns hold them and QFETCH take them back out.
Q_DECLARE_METATYPE(QList<FakeTty>)
Q_DECLARE_METATYPE(PortError::Kind)

class TestPortNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot supplies rows to the slot of the same name, and QTest runs that slot once
    // per row.
    void portNumberFromName_data();
    void portNumberFromName();
    void resolvePortDevice_data();
    void resolvePortDevice();
    void probeRejects_data();
    void probeRejects();
    void probeRejectsPortHeldBySerialService();
    void probeAcceptsFreePortAndReleasesIt();
    void detectBridgePort_data();
    void detectBridgePort();
    void detectWithoutTtyClass();
    void detectPrefersStableLink_data();
    void detectPrefersStableLink();
    void orderSerialDevices_data();
    void orderSerialDevices();
};

void TestPortNames::portNumberFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number"); // 0: none

    // Only an upper-case COM followed by 1 to 16 gives a number; a leading zero, a sign, spaces,
    // other case, or non-ASCII digits give none.
    QTest::newRow("COM1") << "COM1" << 1;
    QTest::newRow("COM9") << "COM9" << 9;
    QTest::newRow("COM10") << "COM10" << 10;
    QTest::newRow("COM16") << "COM16" << 16;
    QTest::newRow("COM0") << "COM0" << 0;
    // COM17 is the first number past the accepted range, so it gives none.
    QTest::newRow("COM17") << "COM17" << 0;
    QTest::newRow("COM100") << "COM100" << 0;
    QTest::newRow("lower case") << "com1" << 0;
    QTest::newRow("mixed case") << "Com1" << 0;
    QTest::newRow("leading zero") << "COM01" << 0;
    QTest::newRow("leading space") << " COM1" << 0;
    QTest::newRow("trailing space") << "COM1 " << 0;
    QTest::newRow("sign") << "COM+1" << 0;
    QTest::newRow("bare COM") << "COM" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("device path") << "/dev/pts/3" << 0;
    QTest::newRow("Linux name") << "ttyS0" << 0;
    QTest::newRow("other digits") << QStringLiteral("COM\u0661") << 0; // Arabic-Indic one
}

void TestPortNames::portNumberFromName()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    const std::optional<int> got = PortNumberFromName(name);
    // value_or(0) alone cannot tell "COM0" returning nothing apart from it returning 0; the
    // has_value check below makes that difference show.
    QCOMPARE(got.value_or(0), number);
    QCOMPARE(got.has_value(), number != 0);
}

void TestPortNames::resolvePortDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device"); // empty: refused

    QTest::newRow("pty path") << "/dev/pts/3"
                              << "/dev/pts/3";
    QTest::newRow("usb path") << "/dev/ttyUSB0"
                              << "/dev/ttyUSB0";
    // COMn maps to /dev/ttyS(n-1). For example, COM1 gives ttyS0 and COM16 gives ttyS15.
    QTest::newRow("COM1") << "COM1"
                          << "/dev/ttyS0";
    QTest::newRow("COM10") << "COM10"
                           << "/dev/ttyS9";
    QTest::newRow("COM16") << "COM16"
                           << "/dev/ttyS15";
    QTest::newRow("bare Linux name") << "ttyUSB0"
                                     << "/dev/ttyUSB0";
    // Out of the COM range, the name is treated like any bare name and is placed under /dev.
    QTest::newRow("COM17 is just a name") << "COM17"
                                          << "/dev/COM17";
    // Relative names that contain a slash or ".." are refused with an empty string, never
    // resolved.
    QTest::newRow("way up") << "../etc/passwd"
                            << "";
    QTest::newRow("sub-folder") << "pts/3"
                                << "";
    // The ".." is refused even inside a single name, not only as its own path part.
    QTest::newRow("dots inside") << "tty..x"
                                 << "";
    QTest::newRow("only dots") << ".."
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPortNames::resolvePortDevice()
{
    QFETCH(QString, name);
    QFETCH(QString, device);
    QCOMPARE(ResolvePortDevice(name), device);
}

void TestPortNames::probeRejects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<PortError::Kind>("why");
    using K = PortError::Kind;
    // The missing paths sit under /dev, so they resolve as they are and then fail the existence
    // check.
    QTest::newRow("missing device") << "/dev/vantrel-no-such-port" << K::NotFound;
    QTest::newRow("missing folder") << "/dev/vantrel-no-such-dir/tty" << K::NotFound;
    QTest::newRow("not a tty: /dev/null") << "/dev/null" << K::NotASerialDevice;
    QTest::newRow("a folder") << "/dev" << K::NotASerialDevice;
    // The test binary itself serves as a file that surely exists but is not a device.
    QTest::newRow("a regular file")
        << QCoreApplication::applicationFilePath() << K::NotASerialDevice;
    // /dev/null exists, yet this row expects InvalidName, so the name is checked before the file
    // system is consulted.
    QTest::newRow("refused name") << "../dev/null" << K::InvalidName;
    QTest::newRow("empty") << "" << K::InvalidName;
}

void TestPortNames::probeRejects()
{
    QFETCH(QString, name);
    QFETCH(PortError::Kind, why);
    PortError error;
    // Calling without an error pointer must also work: the pointer is optional.
    QVERIFY(!ProbePort(name));
    QVERIFY(!ProbePort(name, &error));
    QCOMPARE(error.kind, why);
    // The reported name is the one passed in, not the resolved device path.
    QCOMPARE(error.name, name);
}

void TestPortNames::probeRejectsPortHeldBySerialService()
{
    // A pseudo-terminal pair supplies a real tty, so no serial hardware is needed.
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService holder;
    QVERIFY(holder.open(pty.slavePath()));
    // The probe must fail while a SerialPortService holds the port.
    QVERIFY(!ProbePort(pty.slavePath()));
    // The failed probe took nothing away from the holder.
    QVERIFY(holder.isOpen());
    QVERIFY(pty.write("hi"));
    QByteArray got;
    // QTRY re-evaluates the comma expression on each try, so every attempt appends whatever is
    // waiting, up to 100 bytes. It stops once the data equals "hi", or after 10 s.
    QTRY_VERIFY_WITH_TIMEOUT((holder.readWaiting(got, 100), got == "hi"), 10000);
}

void TestPortNames::probeAcceptsFreePortAndReleasesIt()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QVERIFY(ProbePort(pty.slavePath()));
    // The probe must leave no exclusive flag behind on the port.
    QVERIFY(!ExclusiveFlagSet(pty.slavePath()));
    QVERIFY(ProbePort(pty.slavePath())); // nothing held over from the first probe

    SerialPortService svc;
    // Opening for real after two probes shows that the probes left the port fully usable.
    QVERIFY(svc.open(pty.slavePath()));
    QVERIFY(pty.write("ok"));
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((svc.readWaiting(got, 100), got == "ok"), 10000);
}

void TestPortNames::detectBridgePort_data()
{
    QTest::addColumn<QList<FakeTty>>("ttys");
    QTest::addColumn<QString>("expected"); // empty: none

    // Only the tty whose driver is cp210x counts; ports with other drivers and the virtual console
    // are passed over.
    QTest::newRow("one bridge among built-in ports") << QList<FakeTty>{{"ttyS0", "serial8250"},
                                                                       {"ttyS1", "serial8250"},
                                                                       {"ttyUSB0", "cp210x"},
                                                                       {"tty0", ""}}
                                                     << "/dev/ttyUSB0";
    QTest::newRow("no ttys at all") << QList<FakeTty>{} << "";
    QTest::newRow("only other adapters") << QList<FakeTty>{{"ttyS0", "serial8250"},
                                                           {"ttyUSB0", "ftdi_sio"},
                                                           {"ttyACM0", "cdc_acm"},
                                                           {"tty1", ""}}
                                         << "";
    // A driver whose name merely starts with cp210x does not count, so the match is on the whole
    // name.
    QTest::newRow("driver name with a longer name")
        << QList<FakeTty>{{"ttyUSB0", "cp210x_foo"}} << "";
    QTest::newRow("prefix trap before the real one")
        << QList<FakeTty>{{"ttyUSB0", "cp210x_foo"}, {"ttyUSB1", "cp210x"}} << "/dev/ttyUSB1";
    QTest::newRow("dangling driver link skipped")
        << QList<FakeTty>{{"ttyUSB0", "!dangling"}, {"ttyUSB1", "cp210x"}} << "/dev/ttyUSB1";
    // The link is named cp210x but resolves to ftdi_sio, and this row finds nothing, so the driver
    // is judged by where the link leads.
    QTest::newRow("link named cp210x leading to another driver")
        << QList<FakeTty>{{"ttyUSB0", "alias:ftdi_sio"}} << "";
    // Among two bridges the lower name wins, whatever order they were created in.
    QTest::newRow("two bridges: first by name")
        << QList<FakeTty>{{"ttyUSB1", "cp210x"}, {"ttyUSB0", "cp210x"}} << "/dev/ttyUSB0";
    // As text "ttyUSB10" sorts before "ttyUSB2", but the expected pick is ttyUSB2, so the trailing
    // numbers are compared as values.
    QTest::newRow("two bridges: numbers compare by value")
        << QList<FakeTty>{{"ttyUSB10", "cp210x"}, {"ttyUSB2", "cp210x"}} << "/dev/ttyUSB2";
}

void TestPortNames::detectBridgePort()
{
    QFETCH(QList<FakeTty>, ttys);
    QFETCH(QString, expected);
    // Each row builds its tree in a fresh temporary folder, which is removed when the row ends.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(BuildTree(root.path(), ttys));

    // Running the detection a second time on the same tree must give the same answer.
    for (int run = 0; run < 2; ++run) { // the choice is stable
        // No stable links here, whatever the machine has.
        const std::optional<QString> got = DetectBridgePort(root.path(), root.path() + "/none");
        QCOMPARE(got.value_or(QString()), expected);
        QCOMPARE(got.has_value(), !expected.isEmpty());
    }
}

void TestPortNames::detectPrefersStableLink_data()
{
    QTest::addColumn<QStringList>("links"); // name=target, as udev makes them in by-id
    QTest::addColumn<QString>("expected");  // the by-id name, or empty for /dev/ttyUSB1

    QTest::newRow("no links") << QStringList{} << "";
    QTest::newRow("link to the bridge")
        << QStringList{"usb-Bridge_01-if00-port0=../../ttyUSB1"} << "usb-Bridge_01-if00-port0";
    // The link to ttyUSB11 must not count for ttyUSB1, so the target's name must match in full.
    QTest::newRow("links to other adapters only")
        << QStringList{"usb-Other-if00=../../ttyUSB0", "usb-Other2-if00=../../ttyUSB11"} << "";
    QTest::newRow("bridge among others")
        << QStringList{"usb-Other-if00=../../ttyUSB0", "usb-Z_Bridge-if00=../../ttyUSB1"}
        << "usb-Z_Bridge-if00";
    // An absolute target counts the same way as a relative one.
    QTest::newRow("absolute link") << QStringList{"usb-Bridge=/dev/ttyUSB1"} << "usb-Bridge";
}

void TestPortNames::detectPrefersStableLink()
{
    QFETCH(QStringList, links);
    QFETCH(QString, expected);
    QTemporaryDir root;
    // In this tree the bridge is ttyUSB1, and ttyUSB0 belongs to another adapter.
    QVERIFY(BuildTree(root.path() + "/sys", {{"ttyUSB0", "ftdi_sio"}, {"ttyUSB1", "cp210x"}}));
    const QString byId = root.path() + "/dev/serial/by-id";
    QVERIFY(QDir().mkpath(byId));
    for (const QString &link : links) {
        const QStringList parts = link.split(u'=');
        // The relative targets lead to <root>/dev/ttyUSB1, which is never created, so the expected
        // match cannot depend on the target existing.
        QVERIFY(QFile::link(parts[1], byId + u'/' + parts[0]));
    }
    const std::optional<QString> got = DetectBridgePort(root.path() + "/sys", byId);
    // With no matching link the plain /dev path of the bridge comes back; with a match, the full
    // path inside the by-id folder.
    QCOMPARE(got.value_or(QString()),
             expected.isEmpty() ? QStringLiteral("/dev/ttyUSB1") : byId + u'/' + expected);
}

void TestPortNames::detectWithoutTtyClass()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // An empty root has no class/tty folder, and a missing root has nothing at all; both give no
    // result rather than a failure.
    QVERIFY(!DetectBridgePort(root.path()).has_value());
    QVERIFY(!DetectBridgePort(root.path() + QStringLiteral("/missing")).has_value());
}

void TestPortNames::orderSerialDevices_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("ordered");

    // ttyACM and ttyUSB devices come ahead of the built-in ttyS ports, and ACM comes before USB.
    QTest::newRow("usb and acm ahead of built-in ports")
        << QStringList{"/dev/ttyS1", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0"}
        << QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyS1"};
    QTest::newRow("numbers by value")
        << QStringList{"/dev/ttyUSB10", "/dev/ttyS10", "/dev/ttyUSB2", "/dev/ttyS9"}
        << QStringList{"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyS9", "/dev/ttyS10"};
    // Empty entries are dropped, and a repeated path is kept only once.
    QTest::newRow("repeats and empty entries dropped")
        << QStringList{"/dev/ttyS0", "", "/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyUSB0"}
        << QStringList{"/dev/ttyUSB0", "/dev/ttyS0"};
    QTest::newRow("nothing") << QStringList{} << QStringList{};
}

void TestPortNames::orderSerialDevices()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, ordered);
    QCOMPARE(OrderSerialDevices(paths), ordered);
}

QTEST_GUILESS_MAIN(TestPortNames)
#include "tst_portnames.moc"
