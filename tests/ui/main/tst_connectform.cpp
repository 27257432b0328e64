// The connection bar on its own: layout, animation, the states it shows and the requests it
// makes. How it follows a real port is tested with the whole program (tests/app).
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

// Checks the connection bar with no port behind it: ConnectForm is built from a device-list
// function and only emits connectRequested and disconnectRequested, while tests set what it shows
// through showConnected, showOnline, showOffline, showWaiting and setJournalProblem. Bar gives
// each case a shown form whose device function returns one path, which the list gains at index 16
// after the sixteen fixed entries once loaded, plus spies counting both requests. Layout,
// animation and the initial look are checked as for the port-backed bar.
constexpr int kLongWait = 10000;

// A bar, shown, with spies on its requests.
struct Bar
{
    // The form asks this function for devices; it returns one path every time.
    ConnectForm form{[] { return QStringList{QStringLiteral("/dev/ttyUSB0")}; }};
    QSignalSpy connects{&form, &ConnectForm::connectRequested};
    QSignalSpy disconnects{&form, &ConnectForm::disconnectRequested};

    Bar() { form.show(); }
    QWidget *child(const char *name) const { return form.findChild<QWidget *>(name); }
    // Online means Label1_1 visible and Label1_0 hidden; any other mix is neither state.
    bool showsOnline() const
    {
        return form.label("Label1_1")->isVisible() && !form.label("Label1_0")->isVisible();
    }
    bool showsOffline() const
    {
        return form.label("Label1_0")->isVisible() && !form.label("Label1_1")->isVisible();
    }
    bool allIndicators(int picture) const
    {
        for (int i = 0; i < ConnectForm::kIndicatorCount; ++i)
            if (form.indicatorPicture(i) != picture) return false;
        return true;
    }
    // The typed text, not a list item, is what connectRequested carries.
    void clickConnect(const QString &name)
    {
        form.portBox()->setEditText(name);
        QTest::mouseClick(child("btn_conn"), Qt::LeftButton);
    }
    // What a user does to pick the next entry of the list.
    void chooseNextListEntry() { QTest::keyClick(form.portBox(), Qt::Key_Down); }
};

// Returns at the first pixel whose RGB matches; alpha is not compared.
bool ImageHasColor(const QImage &image, const QColor &color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb()) return true;
    return false;
}

} // namespace

// One case per slot; elements runs once per row of elements_data with a fresh Bar.
class TestConnectForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
            // Image3_i starts at 296 + 40·i, so i=2 starts at 376.
            QTest::newRow(qPrintable(name)) << name << QRect(296 + 40 * i, 0, 40, 41) << true;
        }
        QTest::newRow("Image1") << "Image1" << QRect(616, 0, 40, 41) << true;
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

    // The journal's problem and the waiting text share the bar's tooltip; each goes alone.
    void journalProblemBesideWaiting()
    {
        Bar bar;
        QWidget *mark = bar.child("journalMark");
        // The mark exists but starts hidden, before any problem is set.
        QVERIFY(mark && !mark->isVisible());
        // Waiting alone gives the form a non-empty tooltip.
        bar.form.showWaiting(true);
        const QString waiting = bar.form.toolTip();
        QVERIFY(!waiting.isEmpty());
        bar.form.setJournalProblem(QStringLiteral("The journal cannot be written: disk full."));
        QVERIFY(mark->isVisible());
        // At least 100 pixels right of the label's left edge: with Label1_1 at 664 the mark starts
        // at 764 or later.
        QVERIFY(mark->geometry().left() >= bar.child("Label1_1")->geometry().left() + 100);
        QCOMPARE(mark->toolTip(), QStringLiteral("The journal cannot be written: disk full."));
        // Both shown: the waiting text, a newline, then the problem, while the mark's own tooltip
        // carries only the problem.
        QCOMPARE(bar.form.toolTip(),
                 waiting + QStringLiteral("\nThe journal cannot be written: disk full."));
        // Clearing either part leaves only the other with no stray newline; an empty problem hides
        // the mark and, with waiting off, empties the tooltip.
        bar.form.showWaiting(false);
        QCOMPARE(bar.form.toolTip(), QStringLiteral("The journal cannot be written: disk full."));
        bar.form.setJournalProblem(QString());
        QVERIFY(!mark->isVisible());
        QVERIFY(bar.form.toolTip().isEmpty());
    }

    void initialState()
    {
        Bar bar;
        QComboBox *combo = bar.form.portBox();
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->currentText(), QStringLiteral("COM1"));
        QVERIFY(combo->count() >= 16);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(combo->itemText(i), QStringLiteral("COM%1").arg(i + 1));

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
        QCOMPARE(bar.form.buttonFace(), 4);
        // Frame 2 with face 4 is the loaded state the animation case starts from.
        QCOMPARE(bar.form.animationFrame(), 2);
        QCOMPARE(bar.child("btn_conn")->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(bar.allIndicators(1));
        QVERIFY(bar.form.animationTimer()->isActive());
        QCOMPARE(bar.form.animationTimer()->interval(), 500);
        QCOMPARE(bar.form.animationTimer()->objectName(), QStringLiteral("btn_connTimer"));
        // The device list fills after construction, so the check retries until the returned path
        // sits at index 16.
        QTRY_COMPARE(combo->itemText(16), QStringLiteral("/dev/ttyUSB0")); // the platform's devices
    }

    // The button cycles 3, 4, 2, 3 from the load, and what it shows is the face's lettering.
    void animation()
    {
        Bar bar;
        QWidget *button = bar.child("btn_conn");
        QVERIFY(ImageHasColor(button->grab().toImage(), ConnectArtwork::FaceLetteringColor(4)));
        // Each tick moves frame and face together; every other face's lettering must be absent
        // from the grab.
        for (const int expected : {3, 4, 2, 3, 4}) {
            bar.form.animationTick();
            QCOMPARE(bar.form.animationFrame(), expected);
            QCOMPARE(bar.form.buttonFace(), expected);
            const QImage image = button->grab().toImage();
            QVERIFY(ImageHasColor(image, ConnectArtwork::FaceLetteringColor(expected)));
            for (int other = 1; other <= 4; ++other)
                if (other != expected)
                    QVERIFY(!ImageHasColor(image, ConnectArtwork::FaceLetteringColor(other)));
        }
    }

    // The bar asks; what it shows follows what it is told.
    void requestsAndStates()
    {
        Bar bar;
        bar.clickConnect(QStringLiteral("/dev/ttyS3"));
        QCOMPARE(bar.connects.count(), 1);
        // The request carries the typed path as its only argument.
        QCOMPARE(bar.connects.at(0).at(0).toString(), QStringLiteral("/dev/ttyS3"));

        // showConnected disables connect, shows face 1 and stops the animation, yet keeps OFFLINE.
        bar.form.showConnected();
        QVERIFY(!bar.form.connectEnabled());
        QCOMPARE(bar.form.buttonFace(), 1);
        QVERIFY(!bar.form.animationTimer()->isActive());
        QVERIFY(bar.showsOffline()); // OFFLINE until the line is aligned

        bar.form.showOnline();
        QVERIFY(bar.showsOnline());
        QVERIFY(bar.allIndicators(2));

        // Saved while connected; showOffline resumes the animation from this frame.
        const int frame = bar.form.animationFrame();
        bar.form.showOffline();
        QVERIFY(bar.showsOffline());
        QVERIFY(bar.allIndicators(1));
        QVERIFY(bar.form.connectEnabled());
        QVERIFY(bar.form.animationTimer()->isActive());
        QCOMPARE(bar.form.buttonFace(), frame); // the animation goes on where it stopped
        // showOffline only changes the display and emits no disconnect request.
        QCOMPARE(bar.disconnects.count(), 0);
    }

    // Return in the text is no choice from the list; a chosen entry asks for a disconnect.
    void listChoiceAsksToDisconnect()
    {
        Bar bar;
        bar.form.portBox()->setEditText(QStringLiteral("COM3"));
        // Return in the line edit changes only the text and asks for no disconnect.
        QTest::keyClick(bar.form.portBox()->lineEdit(), Qt::Key_Return);
        QCOMPARE(bar.disconnects.count(), 0);
        QCOMPARE(bar.form.portBox()->currentText(), QStringLiteral("COM3"));
        const int listSize = bar.form.portBox()->count();
        // A real list choice asks for a disconnect even with no showConnected before it, and
        // leaves the list size as it was.
        bar.chooseNextListEntry();
        QCOMPARE(bar.disconnects.count(), 1);
        QCOMPARE(bar.form.portBox()->count(), listSize);
    }

    void listClickWhileNotConnected()
    {
        Bar bar;
        // Choosing while disconnected changes only the text; no connect is asked and the animation
        // keeps face 4.
        bar.chooseNextListEntry();
        QCOMPARE(bar.form.portBox()->currentText(), QStringLiteral("COM2"));
        QVERIFY(bar.form.connectEnabled());
        QVERIFY(bar.form.animationTimer()->isActive());
        QCOMPARE(bar.form.buttonFace(), 4);
        QVERIFY(bar.showsOffline());
        QCOMPARE(bar.connects.count(), 0);
    }

    // A device that appears after the start (a meter plugged in later) is in the list the
    // next time it opens; the typed text and the chosen entry stay, and refreshing is no
    // choice from the list.
    void listRefreshedWhenOpened()
    {
        QStringList devices;
        Bar bar;
        auto *combo = qobject_cast<PortComboBox *>(bar.form.portBox());
        QVERIFY(combo);
        // Waits for the first load from Bar's device function: sixteen fixed entries plus one
        // device.
        QTRY_COMPARE(combo->count(), 17);
        // An empty source drops that device at the next popup refresh.
        combo->setDeviceSource([&devices] { return devices; });
        combo->showPopup();
        combo->hidePopup();
        QCOMPARE(combo->count(), 16);

        devices << QStringLiteral("/dev/ttyACM0");
        combo->setEditText(QStringLiteral("/dev/typed"));
        combo->showPopup();
        combo->hidePopup();
        QCOMPARE(combo->count(), 17);
        QCOMPARE(combo->itemText(15), QStringLiteral("COM16"));
        QCOMPARE(combo->itemText(16), QStringLiteral("/dev/ttyACM0"));
        QCOMPARE(combo->currentText(), QStringLiteral("/dev/typed"));

        // A device inserted before the chosen one moves it from index 16 to 17, yet its text and
        // selection survive the refresh.
        combo->setCurrentIndex(16);
        devices = QStringList{QStringLiteral("/dev/ttyUSB3"), QStringLiteral("/dev/ttyACM0")};
        combo->showPopup();
        combo->hidePopup();
        QCOMPARE(combo->count(), 18);
        QCOMPARE(combo->itemText(16), QStringLiteral("/dev/ttyUSB3"));
        QCOMPARE(combo->currentText(), QStringLiteral("/dev/ttyACM0"));
        QCOMPARE(combo->currentIndex(), 17);
        // Refreshing asks for no disconnect, unlike a choice from the list.
        QCOMPARE(bar.disconnects.count(), 0);
    }
};

// Creates the application the widgets need and runs every slot of TestConnectForm.
QTEST_MAIN(TestConnectForm)
#include "tst_connectform.moc"
