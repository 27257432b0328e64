// A label whose text changes repaints only its text's ink: the ink box holds every pixel the
// text touches, the screen ends up as if the whole label had been painted again, and the
// labels it overlaps are not painted.
#include "paintcounter.h"
#include "ui/common/inkupdate.h"
#include "ui/common/labeltable.h"
#include "ui/common/uifonts.h"

#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTest>

namespace {

// A background that shows any pixel left stale or painted twice.
class Backdrop : public QWidget
{
public:
    Backdrop()
    {
        setFixedSize(480, 240);
        m_picture = QImage(size(), QImage::Format_RGB32);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                m_picture.setPixel(x, y, qRgb(120 + (x * 7) % 90, 120 + (y * 5) % 90, 160));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
};

const QColor kDark(16, 16, 16);

// The live panel's two readings and a small caption, overlapping as on the panel: the big
// reading's last row is the small reading's first, and the caption sits on its top edge, left
// of where a reading's digits reach.
const LabelSpec kBig{"big", 16, 20, 441, 97, "0.0000", {"Arial", 72}, kDark, Qt::AlignCenter};
const LabelSpec kSmall{"small", 216, 116, 225, 73, "0.000", {"Arial", 48}, kDark, Qt::AlignCenter};
const LabelSpec kCaption{"caption", 24, 15, 57, 17, "T1", {"MS Sans Serif", 9.75}, kDark};
const LabelSpec kCount{"count", 208, 200, 97, 25, "0", {"MS Sans Serif", 9.75, true}, kDark};

} // namespace

class TestInkUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InstallFontSubstitutions(); }

    void inkRectHoldsEveryPixelOfTheText_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cached"); // the readings' own label, painting cached glyphs
        const QStringList readings{"63.1",   "-0.1",    "OL",     "100.0",  "9.9",
                                   "1111.1", "-1999.9", "0.0000", "8888.8", "W"};
        for (const bool cached : {false, true})
            for (const char *label : {"big", "small"})
                for (const QString &text : readings)
                    QTest::addRow("%s %s%s", label, qPrintable(text), cached ? " cached" : "")
                        << label << text << cached;
        for (const char *text : {"T1", "T1/T2", "W", "gjy", "12/3", "13.12.26\\12:34:56"})
            QTest::addRow("caption %s", text) << "caption" << QString(text) << false;
        for (const char *text : {"9", "100", "49999", "17", "41", "1111", "20147", "31870"})
            QTest::addRow("count %s", text) << "count" << QString(text) << false;
    }
    void inkRectHoldsEveryPixelOfTheText()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(bool, cached);
        Backdrop window;
        for (LabelSpec entry : {kBig, kSmall, kCaption, kCount}) {
            entry.bigReading = cached;
            MakeLabel(&window, entry);
        }
        auto *subject = window.findChild<QLabel *>(label);
        subject->setText(text);
        // The label alone over nothing: every pixel its text touches has some alpha.
        QImage alone(subject->size(), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::transparent);
        subject->render(&alone, QPoint(), QRegion(), QWidget::RenderFlags());
        QRect touched;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x)
                if (qAlpha(alone.pixel(x, y)) != 0) touched |= QRect(x, y, 1, 1);
        QVERIFY(!touched.isEmpty());
        const QRect ink = TextInkRect(subject, text);
        QVERIFY2(ink.contains(touched),
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4 misses %5,%6 %7x%8")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(touched.x())
                                .arg(touched.y())
                                .arg(touched.width())
                                .arg(touched.height())));
    }

    // Text the glyph cache draws comes out the same every time, so here the screen after the
    // ink-only repaints must equal a window that painted the text whole, to the byte.
    void leavesTheScreenAsAFullRepaint_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("texts"); // set one after the other
        QTest::newRow("left-aligned caption") << "caption" << QStringList{"T1", "T1/T2", "", "W"};
        QTest::newRow("count") << "count" << QStringList{"9", "10", "99", "100", "49999", "1"};
        // Numbers that keep their pattern repaint only the characters that changed.
        QTest::newRow("count by one") << "count" << QStringList{"10", "11", "19", "20", "21", "98"};
        QTest::newRow("reading by a digit")
            << "big" << QStringList{"63.1", "63.2", "64.2", "64.9", "74.1", "-7.1", "-8.0", "1.0"};
        QTest::newRow("second reading by a digit")
            << "small" << QStringList{"0.000", "0.001", "0.011", "1.111", "8.888", "8.188"};
    }
    void leavesTheScreenAsAFullRepaint()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, texts);
        const auto shown = [](QWidget &window) {
            return window.screen()
                ->grabWindow(window.winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        // The reading under test alone: a glyph picture one reading's font makes may differ a
        // level from the one another size made before, which is not what is tested here.
        const auto build = [&label](Backdrop &window) {
            for (LabelSpec entry : {kBig, kSmall, kCaption, kCount}) {
                const QString name = QString::fromLatin1(entry.name);
                entry.bigReading = name == QLatin1String("big") || name == QLatin1String("small");
                if (!entry.bigReading || name == label) MakeLabel(&window, entry);
            }
        };
        Backdrop window;
        build(window);
        auto *changing = window.findChild<QLabel *>(label);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const QString &text : texts) {
            SetTextInInk(changing, text);
            QCOMPARE(changing->text(), text);
            Backdrop reference;
            build(reference);
            reference.findChild<QLabel *>(label)->setText(text);
            reference.show();
            QVERIFY(QTest::qWaitForWindowExposed(&reference));
            QTRY_COMPARE(shown(window), shown(reference));
        }
    }

    // A value box repaints only the strip its text stands in; the screen must still equal a
    // box that painted the new text whole, frame and all.
    void boxLeavesTheScreenAsAFullRepaint_data()
    {
        QTest::addColumn<QMargins>("textMargins");
        QTest::newRow("panel's box") << QMargins();
        QTest::newRow("text margins") << QMargins(6, 5, 0, 0);
    }
    void boxLeavesTheScreenAsAFullRepaint()
    {
        QFETCH(QMargins, textMargins);
        const auto build = [&textMargins](Backdrop &window) {
            auto *box = new QLineEdit(QStringLiteral("0"), &window);
            box->setFont(MakeFont({"MS Sans Serif", 8.25}));
            box->setGeometry(64, 40, 113, 19);
            box->setTextMargins(textMargins);
            // A box with the focus shows a cursor and takes the plain way; the panel's boxes
            // mostly have none.
            box->setFocusPolicy(Qt::NoFocus);
            return box;
        };
        const auto shown = [](QWidget &window) {
            return window.screen()
                ->grabWindow(window.winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        Backdrop window;
        QLineEdit *box = build(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PaintCounter paints(box);
        const QStringList texts{"45.3",
                                "45.4",
                                "45.9",
                                "46.0",
                                "99.9",
                                "100.0",
                                "-0.5",
                                "OL",
                                "-8888.8",
                                "1.0",
                                "12345678901234567890123",
                                "7",
                                "",
                                "63.1",
                                "(gjy|)", // reaching up and down as far as the line goes
                                "63.1"};
        for (const QString &text : texts) {
            const int before = paints.count();
            SetBoxTextInInk(box, text);
            QCOMPARE(box->text(), text);
            QTRY_VERIFY(paints.count() > before);
            Backdrop reference;
            build(reference)->setText(text);
            reference.show();
            QVERIFY(QTest::qWaitForWindowExposed(&reference));
            QTRY_COMPARE(shown(window), shown(reference));
        }
    }

    void leavesOverlappedNeighboursAlone()
    {
        Backdrop window;
        for (const LabelSpec &entry : {kBig, kSmall, kCaption})
            MakeLabel(&window, entry);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *big = window.findChild<QLabel *>("big");
        PaintCounter small(window.findChild<QLabel *>("small"));
        PaintCounter caption(window.findChild<QLabel *>("caption"));
        const int smallBefore = small.count(), captionBefore = caption.count();
        for (const char *text : {"63.1", "63.2", "63.3"})
            SetTextInInk(big, QString::fromLatin1(text));
        QCOMPARE(small.count(), smallBefore);
        QCOMPARE(caption.count(), captionBefore);
        // The plain way repaints both, which is what this saves.
        big->setText(QStringLiteral("63.4"));
        QVERIFY(small.count() > smallBefore);
        QVERIFY(caption.count() > captionBefore);
    }

    void framedOrHiddenLabelsTakeThePlainWay()
    {
        Backdrop window;
        QLabel *framed = MakeLabel(&window, kCount);
        framed->setFrameShape(QFrame::Box);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PaintCounter paints(framed);
        const int before = paints.count();
        SetTextInInk(framed, QStringLiteral("12"));
        QCOMPARE(framed->text(), QStringLiteral("12"));
        QVERIFY(paints.count() > before);
        QVERIFY(!RepaintsOnlyInk(framed));

        // A hidden label has no ink on screen to spare: the plain setText, however plain the
        // label. Shown again, the same label takes the ink route.
        QLabel *plain = MakeLabel(&window, kCaption);
        QVERIFY(RepaintsOnlyInk(plain));
        plain->hide();
        QVERIFY(!RepaintsOnlyInk(plain));
        SetTextInInk(plain, QStringLiteral("13"));
        QCOMPARE(plain->text(), QStringLiteral("13"));
        plain->show();
        QVERIFY(RepaintsOnlyInk(plain));
    }
};

QTEST_MAIN(TestInkUpdate)
#include "tst_inkupdate.moc"
