// The meter unplugged and plugged in again: the program waits for the same device, opens it
// through the connect sequence and goes on with the same log; the user's disconnect or another
// device never lets it open something else.
#include "appfixture.h"
#include "link/reattachwatcher.h"
#include "simprocess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

bool Online(AppFixture &f)
{
    return !f.bar().label("Label1_1")->isHidden() &&
           f.app->link().state() == MeterLink::State::Online;
}

bool Waiting(AppFixture &f)
{
    return f.app->link().reattachWatcher().isWaiting() &&
           !f.bar().label("reattachLabel")->isHidden() && !f.bar().toolTip().isEmpty();
}

// A link at `path` to a fresh pseudo-terminal, as a device that appears there.
std::unique_ptr<PtyPair> PlugIn(const QString &path)
{
    auto pty = std::make_unique<PtyPair>();
    QFile::remove(path);
    if (!pty->isValid() || !QFile::link(pty->slavePath(), path)) return nullptr;
    return pty;
}

// The device vanishes: its other end closes and its node goes.
void Unplug(std::unique_ptr<PtyPair> &pty, const QString &path)
{
    pty.reset();
    QFile::remove(path);
}

} // namespace

class ReattachTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void simulatorBackAtTheSameLink();
    void disconnectWhileWaitingStops();
    void anotherDeviceIsNeverOpened();
    void bridgeKeepsItsNameAcrossRenumbering();
};

void ReattachTest::simulatorBackAtTheSameLink()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    auto sim = std::make_unique<SimProcess>();
    QVERIFY2(sim->start({"--scenario", "ramp", "--rate", "20", "--link", link}),
             qPrintable(sim->errorString()));
    AppFixture f;
    Application::Options o = AppFixture::noBridge();
    o.port = link;
    f.start(o);
    QTRY_VERIFY_WITH_TIMEOUT(f.app->run().state().DataCount >= 3, 30000);
    QVERIFY(!Waiting(f));

    sim->stop(); // the simulator's pseudo-terminal closes
    QTRY_VERIFY_WITH_TIMEOUT(Waiting(f), 10000);
    QVERIFY(!f.app->link().isOpen());
    QVERIFY(!f.bar().label("Label1_0")->isHidden()); // OFFLINE
    const int before = f.app->run().state().DataCount;

    sim = std::make_unique<SimProcess>();
    QVERIFY2(sim->start({"--scenario", "ramp", "--rate", "20", "--link", link}),
             qPrintable(sim->errorString()));
    const int looksBefore = f.app->link().reattachWatcher().looks();
    QTRY_VERIFY_WITH_TIMEOUT(Online(f), 30000);
    // The watcher looks once a second: found at its first or second look, so within 2 s.
    QVERIFY2(f.app->link().reattachWatcher().looks() - looksBefore <= 2,
             qPrintable(QString::number(f.app->link().reattachWatcher().looks() - looksBefore)));
    QVERIFY(!Waiting(f));
    QCOMPARE(f.bar().portBox()->currentText(), link);
    QVERIFY(!f.bar().connectEnabled());

    // The same log goes on with the next number.
    QTRY_VERIFY_WITH_TIMEOUT(f.app->run().state().DataCount >= before + 2, 30000);
    QCOMPARE(f.app->run().state().record(before + 1).No, before + 1);
    QCOMPARE(f.table().countLabel()->text(), QString::number(f.app->run().state().DataCount));
}

void ReattachTest::disconnectWhileWaitingStops()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    auto pty = PlugIn(link);
    QVERIFY(pty);
    AppFixture f;
    Application::Options o = AppFixture::noBridge();
    o.port = link;
    f.start(o);
    QTRY_VERIFY(Online(f));
    Unplug(pty, link);
    QTRY_VERIFY_WITH_TIMEOUT(Waiting(f), 10000);

    // The user picks from the list: no more waiting, and the returning device stays closed.
    f.bar().portBox()->setCurrentIndex(2);
    Q_EMIT f.bar().portBox()->activated(2);
    QVERIFY(!f.app->link().reattachWatcher().isWaiting());
    QVERIFY(f.bar().label("reattachLabel")->isHidden());
    QVERIFY(f.bar().toolTip().isEmpty());
    pty = PlugIn(link);
    QVERIFY(pty);
    QVERIFY(!f.app->link().reattachWatcher().lookOnce());
    QVERIFY(!f.app->link().isOpen());

    // A connect to another port also ends the waiting.
    f.bar().portBox()->setEditText(link);
    f.bar().requestConnect();
    QTRY_VERIFY(Online(f));
    Unplug(pty, link);
    QTRY_VERIFY_WITH_TIMEOUT(Waiting(f), 10000);
    f.bar().portBox()->setEditText(QStringLiteral("/dev/vantrel-no-such-port"));
    f.bar().requestConnect();
    QCOMPARE(f.prompts.count("message"), 1);
    QVERIFY(f.prompts.texts("message").first().startsWith("port error!\n"));
    QVERIFY(!Waiting(f));
}

void ReattachTest::anotherDeviceIsNeverOpened()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    auto pty = PlugIn(link);
    QVERIFY(pty);
    AppFixture f;
    Application::Options o = AppFixture::noBridge();
    o.port = link;
    f.start(o);
    QTRY_VERIFY(Online(f));
    Unplug(pty, link);
    QTRY_VERIFY_WITH_TIMEOUT(Waiting(f), 10000);

    // Another adapter appears under its own name: looked at, never opened.
    auto other = PlugIn(dir.filePath(QStringLiteral("other")));
    QVERIFY(other);
    QVERIFY(!f.app->link().reattachWatcher().lookOnce());
    QVERIFY(!f.app->link().isOpen());
    QVERIFY(Waiting(f));

    // The meter itself comes back: opened through the connect sequence, aligned, online.
    pty = PlugIn(link);
    QVERIFY(pty);
    QVERIFY(f.app->link().reattachWatcher().lookOnce());
    QVERIFY(f.app->link().isOpen());
    QCOMPARE(QFileInfo(f.app->link().devicePath()).canonicalFilePath(),
             QFileInfo(pty->slavePath()).canonicalFilePath());
    QTRY_VERIFY(Online(f));
    f.pty = std::move(pty);
    QVERIFY(f.send(Reading(21.5)));
    QCOMPARE(f.app->run().state().DataCount, 1);
}

void ReattachTest::bridgeKeepsItsNameAcrossRenumbering()
{
    // A fake tree: sysfs says ttyUSB0 is the bridge, and /dev/serial/by-id names it.
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath("sys/devices/usb1/ttyUSB0-dev") &&
            root.mkpath("sys/bus/usb-serial/drivers/cp210x") &&
            root.mkpath("sys/class/tty/ttyUSB0") && root.mkpath("dev/serial/by-id"));
    QVERIFY(QFile::link(root.filePath("sys/bus/usb-serial/drivers/cp210x"),
                        root.filePath("sys/devices/usb1/ttyUSB0-dev/driver")));
    QVERIFY(QFile::link(root.filePath("sys/devices/usb1/ttyUSB0-dev"),
                        root.filePath("sys/class/tty/ttyUSB0/device")));
    auto pty = PlugIn(root.filePath("dev/ttyUSB0"));
    QVERIFY(pty);
    const QString byId = root.filePath("dev/serial/by-id/usb-Meter_Bridge_0001-if00-port0");
    QVERIFY(QFile::link(QStringLiteral("../../ttyUSB0"), byId));

    AppFixture f;
    Application::Options o;
    o.sysfsRoot = root.filePath("sys");
    o.devRoot = root.filePath("dev");
    f.start(o);
    QCOMPARE(f.bar().portBox()->currentText(),
             byId); // detection names the bridge by its by-id link
    QTRY_VERIFY(Online(f));
    QCOMPARE(f.app->link().reattachWatcher().identity(), byId);

    // Unplugged, and back as ttyUSB1: the by-id link now points there.
    Unplug(pty, root.filePath("dev/ttyUSB0"));
    QFile::remove(byId);
    QTRY_VERIFY_WITH_TIMEOUT(Waiting(f), 10000);
    QVERIFY(!f.app->link().reattachWatcher().lookOnce());
    pty = PlugIn(root.filePath("dev/ttyUSB1"));
    QVERIFY(pty);
    QVERIFY(QFile::link(QStringLiteral("../../ttyUSB1"), byId));
    QTRY_VERIFY_WITH_TIMEOUT(Online(f), 30000);
    QCOMPARE(QFileInfo(f.app->link().devicePath()).canonicalFilePath(),
             QFileInfo(pty->slavePath()).canonicalFilePath());
    f.pty = std::move(pty);
    QVERIFY(f.send(Reading(30.1)));
}

QTEST_MAIN(ReattachTest)
#include "tst_reattach.moc"
