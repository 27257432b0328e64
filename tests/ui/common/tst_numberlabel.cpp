// The number label paints the very pixels a QLabel paints, for every count and number it may
// show; what it cannot copy (a text too wide, words) it leaves to QLabel.
#include "ui/common/labeltable.h"
#include "ui/common/numberlabel.h"
#include "ui/common/tabularnumbers.h"
#include "ui/common/uifonts.h"

#include <QtTest>

namespace {

// The table's reading count, and a smaller plain face.
const LabelSpec kCount{"Label4", 8, 8, 97, 25, "0", {"MS Sans Serif", 12, true}, Qt::black};
const LabelSpec kSmall{"Label9", 8, 8, 97, 25, "0", {"Arial", 9}, QColor(0, 0, 160)};

QImage Picture(QWidget &window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

Q_DECLARE_METATYPE(LabelSpec)

class TestNumberLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallFontSubstitutions(); }

    void paintsAsQLabelDoes_data()
    {
        QTest::addColumn<LabelSpec>("entry");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("glyphRoute"); // all of them drawn without QLabel
        QStringList counts;
        for (int n = 0; n <= 50000; n += n < 200 ? 1 : 997)
            counts << QString::number(n);
        const QStringList numbers{"-1.5", "12:34:56", "1 2", "0.000", "+7", "3/4", "9\\9", "."};
        QTest::newRow("counts") << kCount << counts << true;
        QTest::newRow("other numbers") << kCount << numbers << true;
        QTest::newRow("small face") << kSmall << counts.mid(180) + numbers << true;
        QTest::newRow("words and wide numbers")
            << kCount << QStringList{"OL", "12345678901234", "7", "DataNo."} << false;
    }

    void paintsAsQLabelDoes()
    {
        QFETCH(LabelSpec, entry);
        QFETCH(QStringList, texts);
        QFETCH(bool, glyphRoute);
        QWidget plainWindow, numberWindow;
        for (QWidget *window : {&plainWindow, &numberWindow}) {
            window->resize(113, 41);
            window->setAutoFillBackground(true);
            window->setPalette(QColor(224, 224, 224));
        }
        QLabel *plain = MakeLabel(&plainWindow, entry);
        entry.number = true;
        auto *number = qobject_cast<NumberLabel *>(MakeLabel(&numberWindow, entry));
        QVERIFY(number);
        for (const QString &text : texts) {
            plain->setText(text);
            number->setText(text);
            const int fellBack = number->fallbackPaints();
            QVERIFY2(Picture(numberWindow) == Picture(plainWindow), qPrintable(text));
            if (glyphRoute) QVERIFY2(number->fallbackPaints() == fellBack, qPrintable(text));
        }
        // The comparison checked the glyph route where it was meant to, not QLabel.
        if (glyphRoute)
            QVERIFY(number->glyphPaints() >= texts.size());
        else
            QVERIFY(number->fallbackPaints() >= 3);
    }

    // Numbers are put together from the glyphs their characters were laid out as, until a
    // character shows up as another glyph: then the font shapes, and nothing is put together.
    void characterGlyphsStopWhereTheFontShapes()
    {
        CharacterGlyphs glyphs;
        QVERIFY(glyphs.learn(QStringLiteral("12"), {5, 6}));
        QCOMPARE(glyphs.glyphsOf(QStringLiteral("211")), (QList<quint32>{6, 5, 5}));
        QVERIFY(glyphs.glyphsOf(QStringLiteral("13")).isEmpty()); // 3 not seen yet
        QVERIFY(!glyphs.learn(QStringLiteral("1"), {5, 7}));      // not one glyph each
        QVERIFY(glyphs.usable());
        QVERIFY(!glyphs.learn(QStringLiteral("21"), {6, 9}));
        QVERIFY(!glyphs.usable());
        QVERIFY(glyphs.glyphsOf(QStringLiteral("12")).isEmpty());
        glyphs.clear(); // another font
        QVERIFY(glyphs.learn(QStringLiteral("21"), {6, 9}));
        QCOMPARE(glyphs.glyphsOf(QStringLiteral("1")), (QList<quint32>{9}));
    }
};

QTEST_MAIN(TestNumberLabel)
#include "tst_numberlabel.moc"
