// The program as a whole: start-up with and without the meter's bridge, the link going online
// and offline in both the bar and the panel, and what the main window looks like.
#include "appfixture.h"
#include "link/serialportservice.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A sysfs tree with one tty driven by `driver`, and a device folder where its node points at
// `target`.
struct FakeBridge
{
    QTemporaryDir dir;
    QString sysfs() const { return dir.filePath(QStringLiteral("sys")); }
    QString dev() const { return dir.filePath(QStringLiteral("dev")); }

    // Makes the device, driver and tty folders, then links the device's driver to the driver
    // folder, the tty's device to the device folder, and dev/<name> to target, returning false at
    // the first step that fails. For example, addTty("ttyUSB0", "cp210x", x) gives
    // sys/class/tty/ttyUSB0/device pointing at sys/devices/usb1/ttyUSB0-dev, whose driver points
    // at sys/bus/usb-serial/drivers/cp210x.
    bool addTty(const QString &name, const QString &driver, const QString &target)
    {
        QDir root(dir.path());
        const QString device = QStringLiteral("sys/devices/usb1/%1-dev").arg(name);
        const QString drivers = QStringLiteral("sys/bus/usb-serial/drivers/%1").arg(driver);
        const QString tty = QStringLiteral("sys/class/tty/%1").arg(name);
        return root.mkpath(device) && root.mkpath(drivers) && root.mkpath(tty) &&
               root.mkpath("dev") &&
               QFile::link(root.filePath(drivers), root.filePath(device + "/driver")) &&
               QFile::link(root.filePath(device), root.filePath(tty + "/device")) &&
               QFile::link(target, root.filePath("dev/" + name));
    }

    // Only the two roots are set, so the start looks for ports in this fake tree; every other
    // option keeps its default.
    Application::Options options() const
    {
        Application::Options o;
        o.sysfsRoot = sysfs();
        o.devRoot = dev();
        return o;
    }
};

// QColor built from a QRgb ignores the alpha and is opaque, so it compares equal to the opaque
// colours the checks name.
QColor pixel(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bridgeFoundGoesOnline();
    void noBridgeStaysOffline();
    void portThatCannotOpenSaysPortError_data();
    void portThatCannotOpenSaysPortError();
    void connectDisconnectSwitchesBarAndPanel();
    void deviceGoneWhileOnline();
    void eepromReachesTheMeter();
    void screenshot();
};

// Two ttys are offered and the test expects the cp210x one to be chosen; its node points at the
// pty's slave, so the link really opens.
void StartupTest::bridgeFoundGoesOnline()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    FakeBridge bridge;
    QVERIFY(bridge.addTty("ttyS0", "serial8250", "/dev/null")); // a built-in port is not the meter
    QVERIFY(bridge.addTty("ttyUSB0", "cp210x", pty.slavePath()));

    AppFixture f;
    f.start(bridge.options());
    // The port is expected by its name under the fake dev root, not by the pty's own path.
    const QString expected = QDir(bridge.dev()).filePath("ttyUSB0");
    QVERIFY(f.app->link().isOpen());
    QCOMPARE(f.bar().portBox()->currentText(), expected);
    QVERIFY(!f.bar().connectEnabled());
    QCOMPARE(f.bar().buttonFace(), 1);
    QVERIFY(!f.bar().animationTimer()->isActive());
    QCOMPARE(f.app->run().state().varmax, 50000.0);

    // The label only changes after a tick, so the check polls instead of testing once.
    QTRY_VERIFY(!f.bar().label("Label1_1")->isHidden()); // "ONLINE" after the first quiet tick
    QVERIFY(f.bar().label("Label1_0")->isHidden());
    QCOMPARE(f.app->link().state(), MeterLink::State::Online);
    QVERIFY(f.panelShown("Label4"));
    QVERIFY(!f.panelShown("Label5"));
    QVERIFY(f.panel().colonTimer()->isActive());
    QCOMPARE(f.prompts.asked.size(), 0);
}

// Here the only tty is under ftdi_sio, and the checks require the link to stay closed and no
// prompt to appear.
void StartupTest::noBridgeStaysOffline()
{
    FakeBridge bridge;
    QVERIFY(bridge.addTty("ttyUSB0", "ftdi_sio", "/dev/null"));
    AppFixture f;
    f.start(bridge.options());
    QVERIFY(!f.app->link().isOpen());
    QVERIFY(!f.bar().label("Label1_0")->isHidden());
    QVERIFY(f.bar().label("Label1_1")->isHidden());
    QVERIFY(f.bar().connectEnabled());
    QVERIFY(f.bar().animationTimer()->isActive());
    QList<int> faces;
    // Ticks are driven by hand, so the faces do not depend on the timer's timing; four ticks from
    // the start must give 3, 4, 2, 3.
    for (int i = 0; i < 4; ++i) {
        f.bar().animationTick();
        faces << f.bar().buttonFace();
    }
    QCOMPARE(faces, (QList<int>{3, 4, 2, 3}));
    QVERIFY(f.panelShown("Label5"));
    QVERIFY(!f.panelShown("Label4"));
    QCOMPARE(f.prompts.asked.size(), 0); // no bridge is no error
}

// Each row runs the test once, with busy false for a port that does not exist and true for one
// already held open.
void StartupTest::portThatCannotOpenSaysPortError_data()
{
    QTest::addColumn<bool>("busy"); // else missing
    QTest::newRow("missing") << false;
    QTest::newRow("busy in another program") << true;
}

void StartupTest::portThatCannotOpenSaysPortError()
{
    QFETCH(bool, busy);
    PtyPair pty;
    QVERIFY(pty.isValid());
    // When busy, this second service keeps the slave open, so the application's own open of the
    // same path finds it in use.
    SerialPortService holder;
    if (busy) QVERIFY(holder.open(pty.slavePath()));
    AppFixture f;
    Application::Options o = AppFixture::noBridge();
    o.port = busy ? pty.slavePath() : QStringLiteral("/dev/vantrel-no-such-port");
    f.start(o);
    const QStringList reason =
        busy ? QStringList{o.port + ": the port is in use by another program.",
                           "Close that program, or choose another port."}
             : QStringList{o.port + ": no such device.",
                           "Check that the meter is plugged in, or choose another port."};
    QCOMPARE(f.prompts.count("message"), 1);
    // The message is "port error!" followed by the reason lines, joined with newlines; splitting
    // it rebuilds that list for an exact comparison.
    QCOMPARE(f.prompts.texts("message").first().split(u'\n'), QStringList{"port error!"} + reason);
    QCOMPARE(f.prompts.asked.first().caption, QStringLiteral("Quindle"));
    QVERIFY(!f.app->link().isOpen());
    QVERIFY(f.bar().connectEnabled());
    QCOMPARE(f.app->link().state(), MeterLink::State::Closed);
    QVERIFY(f.app->mainForm()->isVisible());
}

void StartupTest::connectDisconnectSwitchesBarAndPanel()
{
    PtyPair pty;
    AppFixture f;
    f.start();
    // The slave path is typed as the box's edit text, not chosen from its list.
    f.bar().portBox()->setEditText(pty.slavePath());
    f.bar().requestConnect();
    QVERIFY(f.app->link().isOpen());
    QTRY_VERIFY(f.panelShown("Label4"));
    QVERIFY(!f.panelShown("Label5"));
    QVERIFY(f.panelShown("Label16"));

    // A value typed before disconnecting, to show that going offline hides the online labels but
    // leaves this field's text and visibility alone.
    f.panel().TextMIN()->setText("12.5");
    f.bar().disconnectFromList(); // an entry of the list clicked while connected
    QVERIFY(!f.app->link().isOpen());
    QVERIFY(f.panelShown("Label5"));
    QVERIFY(!f.panelShown("Label4"));
    QVERIFY(!f.panelShown("Label16"));
    QVERIFY(!f.panel().colonTimer()->isActive());
    QCOMPARE(f.panel().TextMIN()->text(), QStringLiteral("12.5")); // left as it was
    QVERIFY(!f.panel().TextMIN()->isHidden());
    QVERIFY(f.bar().connectEnabled());
    QVERIFY(!f.bar().label("Label1_0")->isHidden());
}

void StartupTest::deviceGoneWhileOnline()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(f.send(Reading(21.5)));
    // Closing the master end makes the slave side fail, which the link must notice on its own;
    // both checks poll until it does.
    f.pty->closeMaster();
    QTRY_VERIFY(!f.app->link().isOpen());
    QTRY_VERIFY(f.panelShown("Label5"));
    QVERIFY(!f.bar().label("Label1_0")->isHidden());
    QVERIFY(f.bar().connectEnabled());
    // The one reading received before the loss is still counted in the run and shown in the
    // table's count.
    QCOMPARE(f.app->run().state().DataCount, 1); // nothing else lost
    QCOMPARE(f.table().countLabel()->text(), QStringLiteral("1"));
}

void StartupTest::eepromReachesTheMeter()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    auto *eeprom = f.panel().findChild<QPushButton *>("Command100");
    QVERIFY(eeprom);
    QTest::mouseClick(eeprom, Qt::LeftButton);
    // Each click must write exactly this one byte; reading after every click shows nothing else is
    // queued.
    QCOMPARE(f.pty->read(), QByteArray(1, char(0xA1)));
    QTest::mouseClick(eeprom, Qt::LeftButton);
    QCOMPARE(f.pty->read(), QByteArray(1, char(0xA1)));

    // Without a port the button is harmless.
    QTest::keyClick(f.bar().portBox(), Qt::Key_Down);
    // The key press in the port box has left the link closed; a click then records no reading and
    // raises no prompt.
    QVERIFY(!f.app->link().isOpen());
    QTest::mouseClick(eeprom, Qt::LeftButton);
    QCOMPARE(f.app->run().state().DataCount, 0);
    QVERIFY(f.prompts.asked.isEmpty());
}

void StartupTest::screenshot()
{
    AppFixture f;
    f.start();
    MainForm *main = f.app->mainForm();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // The frame size includes the window decorations and can settle after the window is first
    // exposed, hence the polling compare.
    QTRY_COMPARE(main->frameGeometry().size(), QSize(950, 678));
    const QImage image = main->grab().toImage();
    // The picture goes to the build folder named by the environment, or to the temp folder when
    // that is unset.
    const QString dir =
        qEnvironmentVariable("VANTREL_BUILD_DIR", QDir::tempPath()) + "/screenshots";
    QDir().mkpath(dir);
    QVERIFY(image.save(dir + "/main-offline.png"));

    // Live panel at (0, 40): the display field, the chart background, a grid dot at the
    // chart's top grid line (drawing-area y 23, inside the 1 px border).
    QCOMPARE(pixel(image, 10, 40 + 200), QColor(108, 112, 112));
    // Each coordinate is the panel's origin (0, 40) plus the chart's offset (40, 296) plus the 1
    // px border plus a point in the drawing area.
    QCOMPARE(pixel(image, 40 + 1 + 200, 40 + 296 + 1 + 60), QColor(224, 224, 224));
    QCOMPARE(pixel(image, 40 + 1 + 0, 40 + 296 + 1 + 23), QColor(192, 192, 192));
    QCOMPARE(pixel(image, 40 + 1 + 200, 40 + 296 + 1 + 123), QColor(0, 0, 0));
    // "OFFLINE" in red in the connection bar.
    int red = 0;
    // Counts pure red pixels inside the bar's rectangle around the label; on failure the count is
    // printed.
    for (int y = 8; y < 41; ++y)
        for (int x = 664; x < 793; ++x)
            red += pixel(image, x, y) == QColor(255, 0, 0) ? 1 : 0;
    QVERIFY2(red > 50, qPrintable(QString::number(red)));

    // What the window system was sent, from the backing store the start prepared on another
    // thread, is the window as drawn; gradients may round one level apart on the first frame.
    const QImage sent =
        main->screen()->grabWindow(main->winId()).toImage().convertToFormat(image.format());
    QCOMPARE(sent.size(), image.size());
    int differing = 0;
    // A pixel counts as differing only when some channel is more than one level off, which allows
    // the gradient rounding named above.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor a = pixel(image, x, y), b = pixel(sent, x, y);
            if (std::abs(a.red() - b.red()) > 1 || std::abs(a.green() - b.green()) > 1 ||
                std::abs(a.blue() - b.blue()) > 1)
                ++differing;
        }
    QCOMPARE(differing, 0);
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
