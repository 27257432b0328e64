// The connection bar on real pseudo-terminals: layout, connect, alignment, disconnect,
// the device going away, and the watchdog restart.
#include "ptypair.h"
#include "scriptedprompts.h"

#include "link/serialportservice.h"
#include "ui/common/uifonts.h"
#include "ui/main/connectartwork.h"
#include "ui/main/connectform.h"
#include "ui/main/portcombobox.h"

#include <memory>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Drives the connection bar against real pseudo-terminal pairs and checks what it shows and which
// panel signals it emits. Each test builds a Bar: a SerialPortService, scripted prompts and a
// shown ConnectForm wired to both, with spies counting panelOnline and panelOffline. A connect is
// a typed port name plus a click on btn_conn; the form opens the port, stops the button timer and
// lets the Timer1 watchdog align the input until a quiet tick switches labels and indicators to
// online. Tests that tick by hand stretch Timer1 to an hour and call watchdogTick themselves;
// kLongWait, in milliseconds, bounds every QTRY wait on a real device.
constexpr int kLongWait = 10000;

// A bar on its own port, shown, with spies on its panel signals.
struct Bar
{
    // Declared before form so the port and prompts exist when form is built from them, and outlive
    // it, since members are destroyed in reverse order.
    SerialPortService port;
    ScriptedPrompts prompts;
    ConnectForm form{port, prompts};
    // Declared after form so they attach to a constructed object; each spy records one entry per
    // emission.
    QSignalSpy online{&form, &ConnectForm::panelOnline};
    QSignalSpy offline{&form, &ConnectForm::panelOffline};

    // Shown at once because isVisible is false for any child of a hidden widget, and showsOnline
    // and showsOffline depend on it.
    Bar() { form.show(); }
    QWidget *child(const char *name) const { return form.findChild<QWidget *>(name); }
    bool showsOnline() const
    {
        // Online means Label1_1 visible and Label1_0 hidden; both visible or both hidden counts as
        // neither state.
        return form.label("Label1_1")->isVisible() && !form.label("Label1_0")->isVisible();
    }
    bool showsOffline() const
    {
        return form.label("Label1_0")->isVisible() && !form.label("Label1_1")->isVisible();
    }
    // True only if every indicator shows the given picture; the tests expect 1 while offline and 2
    // while online.
    bool allIndicators(int picture) const
    {
        for (int i = 0; i < ConnectForm::kIndicatorCount; ++i)
            if (form.indicatorPicture(i) != picture) return false;
        return true;
    }
    // Sets the editable text rather than choosing an item, so the typed path, listed or not, is
    // the name the connect uses.
    void clickConnect(const QString &name)
    {
        form.Combo1()->setEditText(name);
        QTest::mouseClick(child("btn_conn"), Qt::LeftButton);
    }
    // What a user does to pick the next entry of the list.
    void chooseNextListEntry() { QTest::keyClick(form.Combo1(), Qt::Key_Down); }
};

// Scans every pixel and returns at the first exact RGB match, alpha ignored; an empty image gives
// false.
bool ImageHasColor(const QImage &image, const QColor &color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb()) return true;
    return false;
}

} // namespace

// Each slot is one Qt Test case; a slot with an _data companion runs once per row, each time with
// a fresh Bar.
class TestConnectForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Installed once before any case, so every Bar is laid out with the same font substitutions
    // and the checked geometry holds.
    void initTestCase() { InstallFontSubstitutions(); }

    void elements_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("visible");
        QTest::newRow("Combo1") << "Combo1" << QRect(16, 13, 113, 21) << true;
        QTest::newRow("btn_conn") << "btn_conn" << QRect(136, 8, 100, 30) << true;
        QTest::newRow("Image2") << "Image2" << QRect(256, 5, 32, 32) << true;
        for (int i = 0; i < ConnectForm::kIndicatorCount; ++i) {
            const QString name = QStringLiteral("Image3_%1").arg(i);
            // Indicators tile with no gap: each is 40 wide and starts 40 after the previous, so
            // Image3_0 is at 296 and Image3_1 at 336.
            QTest::newRow(qPrintable(name)) << name << QRect(296 + 40 * i, 0, 40, 41) << true;
        }
        QTest::newRow("Image1") << "Image1" << QRect(616, 0, 40, 41) << true;
        // Both state labels share one rectangle; at start only Label1_0, OFFLINE, is visible.
        QTest::newRow("Label1_0") << "Label1_0" << QRect(664, 8, 129, 33) << true;
        QTest::newRow("Label1_1") << "Label1_1" << QRect(664, 8, 129, 33) << false;
    }
    void elements()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, visible);
        Bar bar;
        QCOMPARE(bar.form.objectName(), QStringLiteral("ConnectForm"));
        QCOMPARE(bar.form.size(), QSize(938, 40));
        QWidget *w = bar.form.findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->geometry(), geometry);
        QCOMPARE(w->isVisible(), visible);
    }

    void initialState()
    {
        Bar bar;
        QComboBox *combo = bar.form.Combo1();
        QVERIFY(combo->isEditable());
        // COM1 is the first of sixteen fixed entries COM1 to COM16; further entries may follow
        // them, hence the at-least check on the count.
        QCOMPARE(combo->currentText(), QStringLiteral("COM1"));
        QVERIFY(combo->count() >= 16);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(combo->itemText(i), QStringLiteral("COM%1").arg(i + 1));

        // Expected text, WindowText colour and bold 18-point font of each state label, drawn
        // without a filled background.
        const struct
        {
            const char *name, *text;
            QColor color;
        } labels[] = {{"Label1_0", "OFFLINE", QColor(255, 0, 0)},
                      {"Label1_1", "ONLINE", QColor(255, 255, 0)}};
        for (const auto &l : labels) {
            QLabel *label = bar.form.label(l.name);
            QVERIFY2(label, l.name);
            QCOMPARE(label->text(), QString::fromLatin1(l.text));
            QCOMPARE(label->palette().color(QPalette::WindowText), l.color);
            QVERIFY(label->font().bold());
            QCOMPARE(label->font().pointSizeF(), 18.0);
            QVERIFY(!label->autoFillBackground());
        }

        QVERIFY(bar.form.connectEnabled());
        // Face 4 with animation frame 2 is the loaded state; the animation case starts from it.
        QCOMPARE(bar.form.buttonFace(), 4);
        QCOMPARE(bar.form.ConnAnimFrame(), 2);
        QCOMPARE(bar.child("btn_conn")->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(bar.allIndicators(1));
        // The 500 ms button timer runs while disconnected, and the 20 ms Timer1 stays idle until a
        // connect.
        QVERIFY(bar.form.btn_connTimer()->isActive());
        QCOMPARE(bar.form.btn_connTimer()->interval(), 500);
        QVERIFY(!bar.form.Timer1()->isActive());
        QCOMPARE(bar.form.Timer1()->interval(), 20);
        QCOMPARE(bar.form.btn_connTimer()->objectName(), QStringLiteral("btn_connTimer"));
        QCOMPARE(bar.form.Timer1()->objectName(), QStringLiteral("Timer1"));
    }

    // The button cycles 3, 4, 2, 3 from the load, and what it shows is the face's lettering.
    void animation()
    {
        // Before any tick the face is 4, so its lettering colour must already be on the grabbed
        // button.
        Bar bar;
        QWidget *button = bar.child("btn_conn");
        QVERIFY(ImageHasColor(button->grab().toImage(), ConnectArtwork::FaceLetteringColor(4)));
        // Face and frame match after every tick, and face 1 never shows while animating.
        for (const int expected : {3, 4, 2, 3, 4}) {
            bar.form.animationTick();
            QCOMPARE(bar.form.ConnAnimFrame(), expected);
            QCOMPARE(bar.form.buttonFace(), expected);
            const QImage image = button->grab().toImage();
            QVERIFY(ImageHasColor(image, ConnectArtwork::FaceLetteringColor(expected)));
            // Every other face's lettering colour must be absent, so the grab shows exactly one
            // face.
            for (int other = 1; other <= 4; ++other)
                if (other != expected)
                    QVERIFY(!ImageHasColor(image, ConnectArtwork::FaceLetteringColor(other)));
        }
    }

    void connectGoesOnlineWhenQuiet()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        Bar bar;
        bar.clickConnect(pty.slavePath());
        // A successful open raises no prompt, opens the port, disables connect, shows face 1 and
        // stops the button timer at once, before any alignment.
        QVERIFY(bar.prompts.asked.isEmpty());
        QVERIFY(bar.port.isOpen());
        QVERIFY(!bar.form.connectEnabled());
        QCOMPARE(bar.form.buttonFace(), 1);
        QVERIFY(!bar.form.btn_connTimer()->isActive());

        // Nothing is written to the master, so the first quiet watchdog tick brings the bar
        // online; the wait covers real 20 ms ticks.
        QTRY_VERIFY_WITH_TIMEOUT(bar.showsOnline(), kLongWait);
        QVERIFY(bar.allIndicators(2));
        QCOMPARE(bar.online.count(), 1);
        QCOMPARE(bar.offline.count(), 0);
        // Once online the threshold is 18 and the watchdog has stopped; alignmentWaitsForAPause
        // shows it stays 0 while aligning.
        QCOMPARE(bar.port.RThreshold(), 18);
        QVERIFY(!bar.form.Timer1()->isActive());
        QCOMPARE(bar.form.buttonFace(), 1); // no animation while connected
    }

    // Three ways a connect is refused; each row sets its situation up before the click.
    void connectRefused_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no such device") << "missing";
        QTest::newRow("held by another port") << "held";
        QTest::newRow("port already open") << "open";
    }
    void connectRefused()
    {
        QFETCH(QString, situation);
        // other supplies a second real device for the already-open row.
        PtyPair pty, other;
        QVERIFY(pty.isValid() && other.isValid());
        // A separate service that takes the device first in the held row.
        SerialPortService holder;
        Bar bar;
        QString name = pty.slavePath();
        if (situation == "missing") name = QStringLiteral("/dev/vantrel-no-such-tty");
        if (situation == "held") QVERIFY(holder.open(pty.slavePath()));
        // The bar's own port already holds other, so the click must leave that connection as it
        // is.
        if (situation == "open") QVERIFY(bar.port.open(other.slavePath()));

        bar.clickConnect(name);
        // Exactly one message prompt per refused connect.
        QCOMPARE(bar.prompts.count("message"), 1);
        // The box says what is wrong below the short text.
        const QHash<QString, QStringList> reasons{
            {"missing",
             {name + ": no such device.",
              "Check that the meter is plugged in, or choose another port."}},
            {"held",
             {name + ": the port is in use by another program.",
              "Close that program, or choose another port."}},
            {"open", {name + ": a port is already open (" + other.slavePath() + ")."}}};
        // The text is the line "port error!" followed by the situation's reason lines, split at
        // each newline.
        QCOMPARE(bar.prompts.asked.at(0).text.split(u'\n'),
                 QStringList{"port error!"} + reasons.value(situation));
        QCOMPARE(bar.prompts.asked.at(0).caption, QStringLiteral("Quindle"));
        // Only the open row keeps the port open, and then still on other, not on the requested
        // name.
        QCOMPARE(bar.port.isOpen(), situation == "open");
        if (situation == "open") QCOMPARE(bar.port.devicePath(), other.slavePath());
        // After any refusal the bar is as at start: connect enabled, animating from face 4,
        // watchdog idle, offline, and no panel signal.
        QVERIFY(bar.form.connectEnabled());
        QVERIFY(bar.form.btn_connTimer()->isActive());
        QVERIFY(!bar.form.Timer1()->isActive());
        QCOMPARE(bar.form.buttonFace(), 4);
        QVERIFY(bar.showsOffline());
        QVERIFY(bar.allIndicators(1));
        QCOMPARE(bar.online.count() + bar.offline.count(), 0);
    }

    // Input that never pauses for a tick keeps the bar offline; the first quiet tick arms it.
    void alignmentWaitsForAPause()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        Bar bar;
        bar.clickConnect(pty.slavePath());
        QVERIFY(bar.port.isOpen());
        // An hour keeps Timer1 active but stops it firing, so only the explicit watchdogTick calls
        // below tick it.
        bar.form.Timer1()->setInterval(3600 * 1000); // ticks are driven by hand below
        for (int round = 0; round < 5; ++round) {
            // A fresh 18-byte burst before each tick means no tick finds the input quiet; the byte
            // value changes each round.
            QVERIFY(pty.write(QByteArray(18, char(0x13 + round))));
            QTRY_VERIFY_WITH_TIMEOUT(bar.port.InBufferCount() >= 1, kLongWait);
            // A tick that finds input drains it to zero bytes and keeps aligning: threshold 0,
            // Timer1 running, still offline.
            bar.form.watchdogTick();
            QCOMPARE(bar.port.InBufferCount(), 0);
            QVERIFY(bar.form.Timer1()->isActive());
            QCOMPARE(bar.port.RThreshold(), 0);
            QVERIFY(bar.showsOffline());
            QVERIFY(bar.allIndicators(1));
        }
        QCOMPARE(bar.online.count(), 0);

        // Back at 20 ms and with no more writes, the next real tick finds the input quiet and arms
        // the threshold at 18.
        bar.form.Timer1()->setInterval(20);
        QTRY_VERIFY_WITH_TIMEOUT(bar.showsOnline(), kLongWait);
        QVERIFY(bar.allIndicators(2));
        QCOMPARE(bar.port.RThreshold(), 18);
        QCOMPARE(bar.online.count(), 1);
    }

    void disconnectFromList()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        Bar bar;
        bar.clickConnect(pty.slavePath());
        QTRY_VERIFY_WITH_TIMEOUT(bar.showsOnline(), kLongWait);
        // Recorded while connected; the disconnect must resume the animation at this same frame.
        const int frame = bar.form.ConnAnimFrame();
        // Realigning, so the watchdog runs when the user disconnects.
        bar.form.RestartWatchdog();
        // Stretched so the restarted watchdog stays active but does not fire before the manual
        // tick further down.
        bar.form.Timer1()->setInterval(3600 * 1000);
        QVERIFY(bar.form.Timer1()->isActive());
        const int listSize = bar.form.Combo1()->count();

        // Typing a listed name and pressing Return is not a choice from the list.
        bar.form.Combo1()->setEditText(QStringLiteral("COM3"));
        // Return only edits the text: the port stays open and no panelOffline comes.
        QTest::keyClick(bar.form.Combo1()->lineEdit(), Qt::Key_Return);
        QVERIFY(bar.port.isOpen());
        QCOMPARE(bar.offline.count(), 0);
        QCOMPARE(bar.form.Combo1()->currentText(), QStringLiteral("COM3"));

        // The choice from the list is the disconnect: port closed, threshold back to 0, connect
        // enabled and animating, offline, one panelOffline, list size unchanged.
        bar.chooseNextListEntry();
        QCOMPARE(bar.form.Combo1()->currentText(), QStringLiteral("COM2"));
        QVERIFY(!bar.port.isOpen());
        QCOMPARE(bar.port.RThreshold(), 0);
        QVERIFY(bar.form.connectEnabled());
        QVERIFY(bar.form.btn_connTimer()->isActive());
        QCOMPARE(bar.form.ConnAnimFrame(), frame);
        QCOMPARE(bar.form.buttonFace(), frame);
        QVERIFY(bar.showsOffline());
        QVERIFY(bar.allIndicators(1));
        QCOMPARE(bar.offline.count(), 1);
        QCOMPARE(bar.form.Combo1()->count(), listSize);
        QVERIFY(bar.prompts.asked.isEmpty());

        QVERIFY(bar.form.Timer1()->isActive()); // the disconnect leaves it running
        // The pending tick on the closed port only stops Timer1; no second panelOnline, and the
        // bar stays offline.
        bar.form.watchdogTick();
        QVERIFY(!bar.form.Timer1()->isActive());
        QCOMPARE(bar.online.count(), 1);
        QVERIFY(bar.showsOffline());
        QVERIFY(bar.allIndicators(1));

        // Connecting again works from the disconnected bar.
        bar.form.Timer1()->setInterval(ConnectForm::kWatchdogMs);
        // Timer1 was left at an hour and is reset to kWatchdogMs above, or the new alignment would
        // never tick.
        bar.clickConnect(pty.slavePath());
        QVERIFY(bar.port.isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(bar.showsOnline(), kLongWait);
        // panelOnline counts across connects, one per time the bar goes online.
        QCOMPARE(bar.online.count(), 2);
    }

    void listClickWhileNotConnected()
    {
        Bar bar;
        // With no port open, choosing an entry changes only the text: no signal, no prompt,
        // animation still on face 4, watchdog idle.
        bar.chooseNextListEntry();
        QCOMPARE(bar.form.Combo1()->currentText(), QStringLiteral("COM2"));
        QVERIFY(!bar.port.isOpen());
        QVERIFY(bar.form.connectEnabled());
        QVERIFY(bar.form.btn_connTimer()->isActive());
        QVERIFY(!bar.form.Timer1()->isActive());
        QCOMPARE(bar.form.buttonFace(), 4);
        QVERIFY(bar.showsOffline());
        QCOMPARE(bar.online.count() + bar.offline.count(), 0);
        QVERIFY(bar.prompts.asked.isEmpty());
    }

    // A device that appears after the start (a meter plugged in later) is in the list the
    // next time it opens; the typed text stays, and refreshing never disconnects.
    void listRefreshedWhenOpened()
    {
        // Captured by reference in the device source, so changes here show at the next popup.
        QStringList devices;
        Bar bar;
        auto *combo = qobject_cast<PortComboBox *>(bar.form.Combo1());
        QVERIFY(combo);
        // With the source empty, the popup refresh leaves only the sixteen fixed entries.
        combo->setDeviceSource([&devices] { return devices; });
        // Showing the popup is what refreshes the list; hiding it at once keeps the test
        // non-interactive.
        combo->showPopup();
        combo->hidePopup();
        QCOMPARE(combo->count(), 16);

        PtyPair pty;
        QVERIFY(pty.isValid());
        devices << pty.slavePath();
        // Text typed before the refresh must survive it.
        combo->setEditText(QStringLiteral("/dev/typed"));
        combo->showPopup();
        combo->hidePopup();
        // Devices follow the fixed entries, starting at index 16.
        QCOMPARE(combo->count(), 17);
        QCOMPARE(combo->itemText(15), QStringLiteral("COM16"));
        QCOMPARE(combo->itemText(16), pty.slavePath());
        QCOMPARE(combo->currentText(), QStringLiteral("/dev/typed"));

        // Choosing the device entry makes its text, the slave path, what the click connects to.
        combo->setCurrentIndex(16);
        QTest::mouseClick(bar.child("btn_conn"), Qt::LeftButton);
        QVERIFY(bar.prompts.asked.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(bar.showsOnline(), kLongWait);

        // A changed device list while connected rewrites index 16 but keeps the current text, the
        // open port and the online state.
        devices = QStringList{QStringLiteral("/dev/ttyUSB0")};
        combo->showPopup();
        combo->hidePopup();
        QCOMPARE(combo->count(), 17);
        QCOMPARE(combo->itemText(16), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(combo->currentText(), pty.slavePath());
        QVERIFY(bar.port.isOpen());
        QCOMPARE(bar.offline.count(), 0);
        QVERIFY(bar.showsOnline());
    }

    void deviceGoesAway_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("while aligning") << false;
        QTest::newRow("while online") << true;
    }
    void deviceGoesAway()
    {
        QFETCH(bool, online);
        // Created on the heap; the test closes its master side mid-case.
        auto pty = std::make_unique<PtyPair>();
        QVERIFY(pty->isValid());
        Bar bar;
        bar.clickConnect(pty->slavePath());
        QVERIFY(bar.port.isOpen());
        // The online row waits for alignment; the aligning row freezes Timer1 so the loss arrives
        // mid-alignment.
        if (online)
            QTRY_VERIFY_WITH_TIMEOUT(bar.showsOnline(), kLongWait);
        else
            bar.form.Timer1()->setInterval(3600 * 1000);

        // Closing the master end makes the device vanish under the slave the port holds.
        pty->closeMaster();
        // The port closes and panelOffline comes even in the aligning row, where panelOnline never
        // came.
        QTRY_VERIFY_WITH_TIMEOUT(!bar.port.isOpen(), kLongWait);
        QTRY_COMPARE_WITH_TIMEOUT(bar.offline.count(), 1, kLongWait);
        QVERIFY(bar.showsOffline());
        QVERIFY(bar.allIndicators(1));
        QVERIFY(bar.form.connectEnabled());
        QVERIFY(bar.form.btn_connTimer()->isActive());
        QVERIFY(!bar.form.Timer1()->isActive());
        QCOMPARE(bar.port.RThreshold(), 0);

        // A lost device is reported once, not over and over.
        QTest::qWait(300);
        // Still one panelOffline after 300 ms of event processing, and no prompt about the loss.
        QCOMPARE(bar.offline.count(), 1);
        QVERIFY(bar.prompts.asked.isEmpty());

        PtyPair next;
        QVERIFY(next.isValid());
        // Restores the interval the aligning row stretched, so the new connect can align.
        bar.form.Timer1()->setInterval(ConnectForm::kWatchdogMs);
        bar.clickConnect(next.slavePath());
        QVERIFY(bar.port.isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(bar.showsOnline(), kLongWait);
    }

    void restartWatchdog()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        Bar bar;
        // The start-up opens the port itself and hands the bar its connected state.
        QVERIFY(bar.port.open(pty.slavePath()));
        // Tells the form the port is already open, so it aligns to online without a click and
        // disables connect.
        bar.form.setConnectedState();
        QVERIFY(!bar.form.connectEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(bar.showsOnline(), kLongWait);

        // A restart on an online port resets the threshold to 0 and runs Timer1, yet keeps the
        // online labels and indicators.
        bar.form.RestartWatchdog();
        QCOMPARE(bar.port.RThreshold(), 0);
        QVERIFY(bar.form.Timer1()->isActive());
        QVERIFY(bar.showsOnline());
        QVERIFY(bar.allIndicators(2));
        // Alignment completes again on real ticks: threshold back to 18, Timer1 stopped, a second
        // panelOnline.
        QTRY_COMPARE_WITH_TIMEOUT(bar.port.RThreshold(), 18, kLongWait);
        QVERIFY(!bar.form.Timer1()->isActive());
        QCOMPARE(bar.online.count(), 2);

        // After a disconnect a restart finds the port closed; its tick only stops it.
        bar.form.Combo1_Click();
        bar.form.RestartWatchdog();
        QVERIFY(bar.form.Timer1()->isActive());
        // The restarted watchdog ticks on the closed port and stops, with no new panelOnline.
        QTRY_VERIFY_WITH_TIMEOUT(!bar.form.Timer1()->isActive(), kLongWait);
        QVERIFY(bar.showsOffline());
        QVERIFY(bar.allIndicators(1));
        QCOMPARE(bar.online.count(), 2);
        QCOMPARE(bar.offline.count(), 1);
        QVERIFY(bar.form.connectEnabled());
    }
};

// Creates the application the widgets need and runs every slot of TestConnectForm.
QTEST_MAIN(TestConnectForm)
#include "test_connectform.moc"
