// The reading label paints the very pixels a QLabel paints, over the panel's background and
// under the labels that overlap it, for every text a reading shows; where it cannot copy
// QLabel it leaves the painting to QLabel.
#include "ui/common/labeltable.h"
#include "ui/common/readinglabel.h"
#include "ui/common/uifonts.h"
#include "ui/panel/panelartwork.h"

#include <QPainter>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The two readings of the display field and the labels drawn over them.
const LabelSpec kMainReading{
    "Label4", 16, 56, 441, 97, "", {"Arial", 72}, QColor(), Qt::AlignHCenter | Qt::AlignTop};
// Second reading. The main reading covers rows 56 to 152 (56 + 97 - 1), so its last row is this
// label's first row.
const LabelSpec kSecondReading{
    "Label25", 216, 152, 225, 73, "", {"Arial", 48}, QColor(), Qt::AlignHCenter | Qt::AlignTop};
// The unit labels start at x 432. The main reading reaches to x 456 (16 + 441 - 1) and the second
// reading to 440 (216 + 225 - 1), so each unit label lies over the right edge of a reading.
const LabelSpec kMainUnit{"Label3", 432, 96, 89, 25, "°C", {"MS Sans Serif", 13.5, true},
                          Qt::black};
const LabelSpec kSecondUnit{"Label26", 432, 176, 89, 33, "°F", {"MS Sans Serif", 13.5, true},
                            Qt::black};
// Rows 48 to 63 of this label cross the main reading's top rows, which start at 56.
const LabelSpec kMem{"Label20",
                     216,
                     48,
                     34,
                     16,
                     "MEM",
                     {"MS Sans Serif", 9.75, true},
                     Qt::white,
                     Qt::AlignLeft | Qt::AlignTop,
                     true,
                     Qt::black,
                     true};

// A piece of the panel: its background, one reading and what overlaps it.
class Scene : public QWidget
{
public:
    // The reading is made before the overlapping labels. Qt stacks later siblings above earlier
    // ones, so the unit and MEM labels paint over the reading, as they do on the panel.
    Scene(const LabelSpec &reading, bool cached) : m_background(PanelBackground())
    {
        setFixedSize(kPanelWidth, kPanelHeight);
        // paintEvent draws the background picture itself, so Qt is told not to erase first. The
        // compared pictures then hold only what this widget and its labels paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
        LabelSpec entry = reading;
        // With bigReading set, MakeLabel returns a ReadingLabel; AsReading relies on this. Without
        // it, the same spec gives the plain QLabel that the first scene compares against.
        entry.bigReading = cached;
        m_reading = MakeLabel(this, entry);
        for (const LabelSpec &over : {kMainUnit, kSecondUnit, kMem})
            MakeLabel(this, over);
    }
    QLabel *reading() const { return m_reading; }
    // The reading's area and a margin, as grab() and render() at an odd offset paint it.
    std::pair<QImage, QImage> pictures()
    {
        // The 6-pixel margin on each side catches anything the reading paints outside its own
        // geometry or leaves stale around it.
        const QRect area = m_reading->geometry().adjusted(-6, -6, 6, 6);
        // The picture is 7 by 3 pixels larger and rendered at that offset, so an odd shift cannot
        // line up with the label's own coordinates. For the main reading, 441x97 grows to 453x109
        // and then to 460x112. Magenta shows any pixel nobody painted.
        QImage shifted(area.size() + QSize(7, 3), QImage::Format_RGB32);
        shifted.fill(Qt::magenta);
        render(&shifted, QPoint(7, 3), QRegion(area));
        // grab() and render() take two different paint paths, and each must match the plain scene.
        return {grab(area).toImage(), shifted};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The background is drawn at the origin and fills the fixed panel size set in the
        // constructor.
        painter.drawImage(0, 0, m_background);
    }

private:
    QImage m_background;
    QLabel *m_reading = nullptr;
};

// What a reading shows: numbers of every length and sign, each digit at each place, the
// overload sign, and lengths that move the centred text by half pixels.
QStringList ReadingTexts()
{
    // Besides numbers, the fixed texts include a lone sign, a lone point, leading and trailing
    // spaces and an inner space. These change the text's width and its centring.
    QStringList texts{"0.0000", "63.1",  "63.2",   "-63.2", "-0.001", "OL",    "-OL",   "0L",  "1",
                      "11",     "111.1", "1111.1", "-1.1",  "8888.8", "-8888", "0.000", "-.5", "7.",
                      "4",      "-",     "44.44",  "63.1 ", " 63.1",  "1 2",   "."};
    // Each shift gives six consecutive digits, wrapping after 9, plus a decimal form. For shift 3,
    // "345678" gives left(4) + "." + mid(3), which is "3456.678".
    for (int shift = 0; shift < 10; ++shift) {
        QString digits;
        for (int k = 0; k < 6; ++k)
            digits += QChar(u'0' + (shift + k) % 10);
        texts << digits << digits.left(shift % 5 + 1) + u'.' + digits.mid(3);
    }
    // The step of 97.3 walks from -123.4 to just under 1300. Each value gives a one-place and a
    // three-place text, for example "-123.4" and "-12.340".
    for (double value = -123.4; value < 1300; value += 97.3)
        texts << QString::number(value, 'f', 1) << QString::number(value / 10, 'f', 3);
    return texts;
}

void SetTextColour(QLabel *label, const QColor &colour)
{
    // An invalid colour keeps the palette's own text colour, as the palette-text rows want.
    if (!colour.isValid()) return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

ReadingLabel *AsReading(QLabel *label)
{
    // Only the cached scene's label is passed here. Q_ASSERT checks the cast in debug builds only.
    auto *reading = qobject_cast<ReadingLabel *>(label);
    Q_ASSERT(reading);
    return reading;
}

} // namespace

// QTest data columns need these types registered as metatypes.
Q_DECLARE_METATYPE(LabelSpec)
Q_DECLARE_METATYPE(std::function<void(QLabel *)>)

class TestReadingLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallFontSubstitutions(); }
    void paintsAsQLabelDoes_data();
    void paintsAsQLabelDoes();
    void paintsAsQLabelDoesOnScreen();
    void leavesToQLabelWhatItCannotCopy_data();
    void leavesToQLabelWhatItCannotCopy();
    void numberGlyphsStopWhereTheFontShapes();
};

void TestReadingLabel::paintsAsQLabelDoes_data()
{
    QTest::addColumn<LabelSpec>("entry");
    QTest::addColumn<QColor>("colour");
    // An invalid QColor means the label keeps its palette's text colour.
    QTest::newRow("72 pt, palette text") << kMainReading << QColor();
    QTest::newRow("48 pt, palette text") << kSecondReading << QColor();
    QTest::newRow("72 pt, red") << kMainReading << QColor(192, 0, 0);
    QTest::newRow("48 pt, yellow") << kSecondReading << QColor(255, 255, 0);
}

void TestReadingLabel::paintsAsQLabelDoes()
{
    QFETCH(LabelSpec, entry);
    QFETCH(QColor, colour);
    // The two scenes differ only in whether the reading is a ReadingLabel.
    Scene plain(entry, false), cached(entry, true);
    SetTextColour(plain.reading(), colour);
    SetTextColour(cached.reading(), colour);
    ReadingLabel *label = AsReading(cached.reading());
    QStringList fellBack;
    for (const QString &text : ReadingTexts()) {
        plain.reading()->setText(text);
        label->setText(text);
        // pictures() is what makes both labels paint, so a rise in the fallback count during it
        // means this text went to QLabel.
        const int before = label->fallbackPaints();
        const auto [grabbed, shifted] = cached.pictures();
        const auto [grabbedPlain, shiftedPlain] = plain.pictures();
        // Texts that fell back are collected rather than failing at once, so one failure lists
        // them all.
        if (label->fallbackPaints() != before) fellBack << text;
        QVERIFY2(grabbed == grabbedPlain, qPrintable(text));
        QVERIFY2(shifted == shiftedPlain, qPrintable(text));
    }
    // Every reading took the cached route: the comparison above checked it, not QLabel.
    QVERIFY2(fellBack.isEmpty(), qPrintable(fellBack.join(u'|')));
    QVERIFY(label->cachedPaints() > 0);
}

void TestReadingLabel::paintsAsQLabelDoesOnScreen()
{
    Scene plain(kMainReading, false), cached(kMainReading, true);
    for (Scene *scene : {&plain, &cached}) {
        scene->show();
        QVERIFY(QTest::qWaitForWindowExposed(scene));
    }
    ReadingLabel *label = AsReading(cached.reading());
    auto onScreen = [](Scene &scene) {
        const QRect area = scene.reading()->geometry();
        return scene.screen()
            ->grabWindow(scene.winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    for (const char *text : {"63.1", "63.2", "-63.2", "OL", "1111.1", "-0.001"}) {
        plain.reading()->setText(QString::fromLatin1(text));
        label->setText(QString::fromLatin1(text));
        const int before = label->cachedPaints();
        // The exposed window repaints on its own schedule, so the test waits until the cached
        // route has painted the new text.
        QTRY_VERIFY(label->cachedPaints() > before);
        // Pending paints for the plain scene are let through as well before the screens are
        // compared. QTRY_COMPARE keeps retrying while either scene is still behind.
        QCoreApplication::processEvents();
        QTRY_COMPARE(onScreen(cached), onScreen(plain));
    }
}

void TestReadingLabel::leavesToQLabelWhatItCannotCopy_data()
{
    QTest::addColumn<LabelSpec>("entry");
    QTest::addColumn<std::function<void(QLabel *)>>("change");
    // In each row the reading ends up in a state that ReadingLabel is expected to leave to QLabel.
    QTest::newRow("disabled") << kMainReading << std::function<void(QLabel *)>([](QLabel *l) {
        l->setEnabled(false);
    });
    QTest::newRow("rich text") << kMainReading << std::function<void(QLabel *)>([](QLabel *l) {
        l->setTextFormat(Qt::RichText);
        l->setText(QStringLiteral("<i>63</i>.1"));
    });
    LabelSpec small = kSecondReading;
    // Shrinking the second reading to 24 points is expected to send even a plain number to the
    // fallback.
    small.font.points = 24;
    QTest::newRow("glyphs Qt caches") << small << std::function<void(QLabel *)>([](QLabel *) {});
    QTest::newRow("centred vertically")
        << kMainReading
        << std::function<void(QLabel *)>([](QLabel *l) { l->setAlignment(Qt::AlignCenter); });
    QTest::newRow("framed") << kSecondReading << std::function<void(QLabel *)>([](QLabel *l) {
        l->setFrameShape(QFrame::Box);
    });
    QTest::newRow("two lines") << kMainReading << std::function<void(QLabel *)>([](QLabel *l) {
        l->setText(QStringLiteral("6\n3"));
    });
    // These characters are set so their glyphs touch the same pixels.
    QTest::newRow("glyphs inking the same pixels")
        << kMainReading
        << std::function<void(QLabel *)>([](QLabel *l) { l->setText(QStringLiteral("AVAV//")); });
    QTest::newRow("style sheet") << kSecondReading << std::function<void(QLabel *)>([](QLabel *l) {
        l->setStyleSheet(QStringLiteral("color: blue"));
    });
}

void TestReadingLabel::leavesToQLabelWhatItCannotCopy()
{
    QFETCH(LabelSpec, entry);
    QFETCH(std::function<void(QLabel *)>, change);
    Scene plain(entry, false), cached(entry, true);
    for (Scene *scene : {&plain, &cached}) {
        scene->reading()->setText(QStringLiteral("-63.1"));
        // The change comes after "-63.1", so rows that set their own text replace it.
        change(scene->reading());
    }
    ReadingLabel *label = AsReading(cached.reading());
    const auto [grabbed, shifted] = cached.pictures();
    const auto [grabbedPlain, shiftedPlain] = plain.pictures();
    // No paint at all may take the cached route, and at least one must take the fallback. The
    // pictures must still match the plain label.
    QCOMPARE(label->cachedPaints(), 0);
    QVERIFY(label->fallbackPaints() > 0);
    QVERIFY(grabbed == grabbedPlain);
    QVERIFY(shifted == shiftedPlain);
}

// A number's glyphs are its characters' own, learnt once each, until a whole layout shows a
// character as another glyph: then the font shapes, and nothing is put together any more.
void TestReadingLabel::numberGlyphsStopWhereTheFontShapes()
{
    NumberGlyphs glyphs;
    glyphs.setFont(MakeFont({"Arial", 72}));
    // Arial 72 is expected to give every digit the same advance.
    QVERIFY(glyphs.tabular());
    const QList<quint32> twelve = glyphs.indexesOf(QStringLiteral("12"));
    QCOMPARE(twelve.size(), 2);
    QVERIFY(twelve[0] != twelve[1]);
    // Glyphs learnt from "12" are reused in any order and repeated.
    QCOMPARE(glyphs.indexesOf(QStringLiteral("211")),
             (QList<quint32>{twelve[1], twelve[0], twelve[0]}));
    QVERIFY(glyphs.agrees(QStringLiteral("12"), twelve));
    // Two characters laid out as one glyph do not agree, yet the glyph learnt for '1' stays.
    QVERIFY(!glyphs.agrees(QStringLiteral("12"), {twelve[0]})); // not one glyph each
    QVERIFY(glyphs.glyphOf(u'1'));
    // Here '1' comes back as a different glyph. From then on no glyph is known and indexesOf gives
    // nothing.
    QVERIFY(!glyphs.agrees(QStringLiteral("21"), {twelve[1], twelve[1] + 1}));
    QVERIFY(!glyphs.glyphOf(u'1'));
    QVERIFY(glyphs.indexesOf(QStringLiteral("12")).isEmpty());
    // A new font clears that state, so glyphs are learnt afresh.
    glyphs.setFont(MakeFont({"Arial", 48})); // another font starts afresh
    QCOMPARE(glyphs.indexesOf(QStringLiteral("1")).size(), 1);
}

QTEST_MAIN(TestReadingLabel)
#include "tst_readinglabel.moc"
