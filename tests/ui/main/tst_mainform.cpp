// The main window: fixed outer size, panel places, no maximize, the resize rule, closing.
#include "ui/common/uifonts.h"
#include "ui/main/mainform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

// Each test builds its own MainForm on the stack, so no window state carries over from one test to
// the next.
class TestMainForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test function, so every window built below is made after the
    // substitutions are in place.
    void initTestCase() { InstallFontSubstitutions(); }

    void windowFrame()
    {
        MainForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.objectName(), QStringLiteral("MainForm"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Vantrel"));
        // The frame size includes the window-system decorations, which may only settle after
        // exposure; QTRY polls for up to 10 s instead of reading the size once.
        QTRY_COMPARE_WITH_TIMEOUT(w.frameGeometry().size(), QSize(950, 678), 10000);

        // The maximize button is absent, while the minimize and close buttons stay.
        const Qt::WindowFlags flags = w.windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);

        // Centred, but never with the caption off a screen that is too small for the window.
        const QRect area = w.screen()->availableGeometry();
        // A tolerance of one pixel allows for the integer centre of QRect when the spare width or
        // height is odd; when the screen is smaller, the frame must sit at the area's left or top
        // edge instead.
        const QRect frame = w.frameGeometry();
        if (area.width() >= frame.width())
            QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
        else
            QCOMPARE(frame.left(), area.left());
        if (area.height() >= frame.height())
            QVERIFY(qAbs(frame.center().y() - area.center().y()) <= 1);
        else
            QCOMPARE(frame.top(), area.top());

        // Uncovered client area shows the workspace colour.
        const QImage image = w.grab().toImage();
        // No panels are placed in this test, so the pixel near the right edge of the client area
        // shows the bare form background.
        QCOMPARE(image.pixelColor(w.width() - 3, 300).rgb(),
                 w.palette().color(QPalette::Dark).rgb());
    }

    void panelPlaces()
    {
        MainForm w;
        // The panels have no parent when created; the check below shows that placePanels makes the
        // form their parent, so the form's destruction deletes them.
        auto *bar = new QWidget;
        auto *live = new QWidget;
        auto *table = new QWidget;
        w.placePanels(bar, live, table);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (QWidget *panel : {bar, live, table}) {
            QCOMPARE(panel->parentWidget(), &w);
            QVERIFY(panel->isVisible());
            QVERIFY(!panel->isWindow());
        }
        // The three panels tile the client area: the bar is 938 wide, and the live panel (500)
        // plus the table (438) add up to the same 938, both starting under the 40-pixel bar and
        // 600 tall.
        QCOMPARE(bar->geometry(), QRect(0, 0, 938, 40));
        QCOMPARE(live->geometry(), QRect(0, 40, 500, 600));
        QCOMPARE(table->geometry(), QRect(500, 40, 438, 600));
    }

    void sizeIsKept()
    {
        MainForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE_WITH_TIMEOUT(w.frameGeometry().size(), QSize(950, 678), 10000);
        const QSize client = w.size();

        // With the widget's own minimum and maximum removed, a resize to 640x480 still ends at the
        // same frame and client size, so the size is held by more than these limits.
        w.setMinimumSize(0, 0);
        w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w.resize(640, 480);
        QTRY_COMPARE_WITH_TIMEOUT(w.frameGeometry().size(), QSize(950, 678), 10000);
        QCOMPARE(w.size(), client);

        w.showMaximized();
        // A maximize request is undone: the maximized state goes away and the fixed frame size
        // comes back; full screen is treated the same way below.
        QTRY_VERIFY_WITH_TIMEOUT(!(w.windowState() & Qt::WindowMaximized), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(w.frameGeometry().size(), QSize(950, 678), 10000);

        w.showFullScreen();
        QTRY_VERIFY_WITH_TIMEOUT(!(w.windowState() & Qt::WindowFullScreen), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(w.frameGeometry().size(), QSize(950, 678), 10000);
    }

    void minimizeAndRestore()
    {
        MainForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(w.windowState() & Qt::WindowMinimized, 10000);
        // Runs pending events so that any reaction of the form gets its chance; the window must
        // still be minimized afterwards.
        QCoreApplication::processEvents();
        QVERIFY(w.windowState() & Qt::WindowMinimized); // minimizing is not refused
        w.showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!(w.windowState() & Qt::WindowMinimized), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(w.frameGeometry().size(), QSize(950, 678), 10000);
    }

    void closingComesFirst()
    {
        MainForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        bool visibleWhenClosing = false;
        QSignalSpy spy(&w, &MainForm::closing);
        QVERIFY(spy.isValid());
        // The lambda is connected with the form as its context, and records whether the window is
        // still on screen at the moment closing is emitted.
        connect(&w, &MainForm::closing, &w, [&] { visibleWhenClosing = w.isVisible(); });
        // close() returns true only when the close is accepted; the spy must then have seen
        // closing exactly once, and before the window was hidden.
        QVERIFY(w.close());
        QCOMPARE(spy.count(), 1);
        QVERIFY(visibleWhenClosing);
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
