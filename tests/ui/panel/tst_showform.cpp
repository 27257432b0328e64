// The live panel built offscreen: layout, presentations, its own buttons and the strip chart's
// pixels, found by object name as a user would see them.
#include "core/chartmath.h"
#include "core/fullscale.h"
#include "core/sharedstate.h"
#include "ui/common/buttonartwork.h"
#include "ui/common/pressbutton.h"
#include "ui/common/uifonts.h"
#include "ui/panel/showform.h"

#include "paintcounter.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

#include <QTest>

#include <memory>

namespace {

// Reads the shown text of the widget kinds the layout table names. Any other kind gives an empty
// string, which is what the rows for picture, line and image elements expect.
QString TextOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget)) return label->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget)) return edit->text();
    if (auto *button = qobject_cast<const QPushButton *>(widget)) return button->text();
    if (auto *combo = qobject_cast<const QComboBox *>(widget)) return combo->currentText();
    return {};
}

// Only exact pure red counts as a reading's pixel, so antialiased or blended edge pixels are not
// counted.
bool IsRed(QRgb pixel)
{
    return qRed(pixel) == 255 && qGreen(pixel) == 0 && qBlue(pixel) == 0;
}

// Drawing-area pixel (x, y) of the strip chart: the grab includes the one-pixel border.
QRgb ChartPixel(const QImage &image, int x, int y)
{
    // Example: drawing-area pixel (4, 98) is read from image pixel (5, 99).
    return image.pixel(x + 1, y + 1);
}

// The offscreen platform cannot grab the pointer at the window-system level and says so on
// every grab; the widget-level grab the buttons rely on works all the same.
QtMessageHandler g_nextHandler = nullptr;
// Filters by substring only and passes every other message to the handler that was installed
// before, when there is one.
void DropGrabWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support grabbing the mouse"))) return;
    if (g_nextHandler) g_nextHandler(type, context, message);
}

// qRgb sets alpha to 255, and QImage::pixel on these opaque grabs returns the same form, so plain
// == comparisons hold.
constexpr QRgb kBackground = qRgb(224, 224, 224);
constexpr QRgb kGrid = qRgb(192, 192, 192);
constexpr QRgb kBlack = qRgb(0, 0, 0);

} // namespace

// Each test works on a fresh ShowForm built by init() over m_state; most tests never show it and
// inspect it offscreen by object name.
class TestShowForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void initialLayout_data();
    void initialLayout();
    void fontsColoursAndPointers();
    void background_data();
    void background();
    void barScaleStaysHidden();
    void onlinePresentation();
    void offlinePresentationLeavesTheRest();
    void shownLabelsFitTheirCaptions();
    void colonBlinks();
    void resetClearsExtremesOnly();
    void eepromAsksOncePerClick();
    void pageButtonHighlight_data();
    void pageButtonHighlight();
    void highlightMovesFromOneButtonToTheNext();
    void buttonClicksOnlyAnnounce();
    void imageButtonPictures();
    void pageLabels();
    void fullScaleCaptions_data();
    void fullScaleCaptions();
    void unknownFullScaleTextGives400_data();
    void unknownFullScaleTextGives400();
    void fullScaleClickPassesTextOn();
    void chartEmptyLog();
    void chartOneReading();
    void chartFullPage();
    void chartRoundsHalfToEven();
    void chartClipsOutOfRangeValues();
    void readoutFollowsThePointer();
    void readoutEmptyWithoutReadings_data();
    void readoutEmptyWithoutReadings();
    void accessibleNames();

private:
    // Searches the form's whole child tree and returns null when no child has that name and type,
    // so callers that may miss check with QVERIFY first.
    template <typename T = QWidget> T *find(const QString &name) const
    {
        return m_form->findChild<T *>(name);
    }
    void logValues(std::initializer_list<double> values);
    void logReadings(int count);
    void showForm();

    // Declared before m_form, so by the language's reverse order of destruction the form is always
    // destroyed before the state it was built with.
    SharedState m_state;
    std::unique_ptr<ShowForm> m_form;
};

void TestShowForm::initTestCase()
{
    InstallFontSubstitutions();
    // Installed once for the whole run; the handler it replaces is kept in g_nextHandler so that
    // every other message still reaches it.
    g_nextHandler = qInstallMessageHandler(DropGrabWarning);
}

void TestShowForm::init()
{
    // Number formatting on the labels follows the default locale; fullScaleCaptions changes it per
    // row, so every test starts from C.
    QLocale::setDefault(QLocale::c());
    // The state is reset and then set to startup defaults before the form is built, so the
    // constructor always sees the same initial state.
    m_state = SharedState{};
    ResetToStartupDefaults(m_state);
    m_form = std::make_unique<ShowForm>(m_state);
}

void TestShowForm::cleanup()
{
    // The form goes first, before the next init() replaces the state it was built with.
    m_form.reset();
    QLocale::setDefault(QLocale::c());
}

void TestShowForm::logValues(std::initializer_list<double> values)
{
    // appendRecord returns the new record to fill in. FollowNewestPage runs once, after all
    // appends, so the shown page covers the newest readings.
    for (double value : values)
        m_state.appendRecord()->Value = value;
    FollowNewestPage(m_state);
}

void TestShowForm::showForm()
{
    // A fixed place on the offscreen screen keeps grabs and the global pointer positions used by
    // the mouse tests predictable.
    m_form->move(0, 0);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestShowForm::initialLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>(
        "geometry"); // width -1: the element fits its text, only the place counts
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");

    // The row name also serves as the object name looked up by the test.
    auto row = [](const char *name, QRect geometry, const char *text, bool visible) {
        QTest::newRow(name) << QString::fromLatin1(name) << geometry << QString::fromUtf8(text)
                            << visible;
    };
    row("Label2", {0, 24, 297, 17}, "", false);
    row("rangelabel", {256, 24, 225, 17}, "", true);
    row("Label19", {168, 48, -1, -1}, "HOLD", false);
    row("Label20", {216, 48, -1, -1}, "MEM", false);
    row("Label1", {96, 51, 57, 17}, "", true);
    row("Label4", {16, 56, 441, 97}, "0.0000", false);
    row("Label3", {432, 96, 89, 25}, "UNIT", false);
    row("Label25", {216, 152, 225, 73}, "0.000", false);
    row("Label17", {40, 160, -1, -1}, "hour:min", false);
    row("Label23", {184, 168, -1, -1}, "MAX", false);
    row("Label26", {432, 176, 89, 33}, "UNIT", false);
    row("Label24", {184, 184, -1, -1}, "MIN", false);
    row("Label16", {64, 184, -1, -1}, ":", false);
    row("Label18", {40, 189, -1, -1}, "00", false);
    row("Label21", {72, 189, -1, -1}, "00", false);
    row("Label22", {184, 200, -1, -1}, "AVG", false);
    row("Label10", {32, 243, -1, -1}, "MIN:", true);
    row("TextMIN", {64, 240, 113, 19}, "0", true);
    row("Label11", {184, 243, -1, -1}, "MAX:", true);
    row("TextMAX", {216, 240, 113, 19}, "0", true);
    row("Command1", {336, 240, 65, 20}, "RESET", true);
    row("Command100", {416, 240, 65, 20}, "EEPROM", true);
    row("Label8_8", {16, 264, 17, 17}, "Y:", true);
    row("Combo1", {40, 264, 73, 21}, "400", true);
    row("Picture2", {120, 264, 60, 21}, "", true);
    row("Picture3", {184, 264, 60, 21}, "", true);
    row("Picture4", {248, 264, 60, 21}, "", true);
    row("Picture5", {312, 264, 60, 21}, "", true);
    row("Picture6", {376, 264, 60, 21}, "", true);
    row("Picture1", {40, 296, 409, 249}, "", true);
    row("Label8_0", {0, 313, 41, 17}, "400", true);
    row("Label8_1", {0, 339, 41, 17}, "300", true);
    row("Label8_2", {0, 364, 41, 17}, "200", true);
    row("Label8_3", {0, 389, 41, 17}, "100", true);
    row("Label6", {24, 413, 9, 17}, "0", true);
    row("Label8_4", {0, 439, 41, 17}, "-100", true);
    row("Label8_5", {0, 464, 41, 17}, "-200", true);
    row("Label8_6", {0, 489, 41, 17}, "-300", true);
    row("Label8_7", {0, 514, 41, 17}, "-400", true);
    row("Image1", {452, 336, 42, 42}, "", true);
    row("Image2", {452, 384, 42, 42}, "", true);
    row("Image3", {452, 432, 42, 42}, "", true);
    row("Label7_0", {40, 544, 57, 17}, "1", true);
    row("Label7_1", {240, 544, 57, 17}, "50", true);
    row("Label7_2", {400, 544, 49, 17}, "100", true);
    row("Label9", {24, 560, 49, 17}, "FUNC:", true);
    row("Label14", {72, 560, 209, 17}, "", true);
    row("Label13", {264, 560, 49, 17}, "TIME:", true);
    row("Label15", {304, 560, 185, 17}, "", true);
    // Inside the chart, in drawing-area pixels.
    row("Line1", {272, 0, 1, 247}, "", false);
    row("Label12", {32, 96, 155, 26}, "0000", false);
}

void TestShowForm::initialLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, visible);

    QCOMPARE(m_form->objectName(), QStringLiteral("ShowForm"));
    QCOMPARE(m_form->size(), QSize(500, 600));
    QWidget *widget = find(name);
    QVERIFY2(widget, qPrintable(name));
    // A width of -1 marks elements sized to their caption: only the top-left corner is checked,
    // plus a non-empty size.
    if (geometry.width() < 0) {
        QCOMPARE(widget->pos(), geometry.topLeft());
        QVERIFY(widget->width() > 0 && widget->height() > 0);
    } else {
        QCOMPARE(widget->geometry(), geometry);
    }
    QCOMPARE(TextOf(widget), text);
    // The form is never shown here, so isVisible would be false for every element; isHidden tests
    // each widget's own flag instead.
    QCOMPARE(!widget->isHidden(), visible);
}

void TestShowForm::fontsColoursAndPointers()
{
    struct FontCase
    {
        const char *name;
        const char *family; // as the font database resolves it
        double points;
        bool bold;
    };
    const FontCase fonts[] = {
        {"Label5", "Liberation Sans", 72, true},
        {"Label4", "Liberation Sans", 72, false},
        {"Label25", "Liberation Sans", 48, false},
        {"Label16", "Liberation Sans", 18, true},
        {"Label3", "Liberation Sans", 13.5, true},
        {"rangelabel", "Liberation Sans", 12, false},
        {"Label19", "Liberation Sans", 9.75, true},
        {"Label8_0", "Liberation Sans", 8.25, true},
        {"Label7_2", "Liberation Sans", 8.25, true},
        {"Label12", "Liberation Sans", 13.5, false},
        {"Command1", "Liberation Serif", 9.75, false},
        {"Command100", "Liberation Serif", 9.75, false},
    };
    for (const FontCase &c : fonts) {
        QWidget *widget = find(QString::fromLatin1(c.name));
        QVERIFY2(widget, c.name);
        // QFontInfo reports the family actually resolved, after substitution, while the point size
        // and weight are read from the requested font.
        const QFontInfo info(widget->font());
        QCOMPARE(info.family(), QString::fromLatin1(c.family));
        // QCOMPARE on doubles is a fuzzy compare; 13.5, 9.75 and 8.25 are also exact in binary.
        QCOMPARE(widget->font().pointSizeF(), c.points);
        QCOMPARE(widget->font().bold(), c.bold);
    }

    auto textColour = [this](const char *name) {
        return find<QLabel>(QString::fromLatin1(name))->palette().color(QPalette::WindowText);
    };
    QCOMPARE(textColour("Label5"), QColor(192, 0, 0));
    // "OFFLINE" is shown whole: the label keeps its place and grows to the word if it must.
    QLabel *offline = find<QLabel>("Label5");
    QCOMPARE(offline->pos(), QPoint(64, 48));
    QCOMPARE(offline->height(), 113);
    QVERIFY(offline->width() >= 369);
    QVERIFY(offline->width() >= offline->fontMetrics().horizontalAdvance(offline->text()));
    // The label may grow to its word, but its right edge stays left of column 496, where the
    // background test finds the white edge.
    QVERIFY(offline->geometry().right() < 496);
    QCOMPARE(textColour("Label2"), QColor(255, 255, 0));
    QCOMPARE(textColour("rangelabel"), QColor(255, 255, 0));
    // Indicators: white on an opaque black box.
    for (const char *name : {"Label19", "Label20", "Label23", "Label24", "Label22"}) {
        auto *indicator = find<QLabel>(QString::fromLatin1(name));
        QCOMPARE(indicator->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(indicator->palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(indicator->autoFillBackground());
    }
    // Only the horizontal bits of the alignment are compared, so a vertical alignment flag does
    // not affect the check.
    QCOMPARE(find<QLabel>("Label4")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(find<QLabel>("Label8_3")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(find<QLabel>("Label7_2")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(find<QLabel>("Label7_0")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    // Picture4 and Picture6 share the same tooltip; buttonClicksOnlyAnnounce shows that both send
    // NewestPage.
    const char *tips[] = {"first page", "previous page", "last page", "next page", "last page"};
    // Index i checks button Picture(i+2), so Picture2 through Picture6 are covered.
    for (int i = 0; i < 5; ++i) {
        QWidget *button = find(QStringLiteral("Picture%1").arg(i + 2));
        QCOMPARE(button->toolTip(), QString::fromLatin1(tips[i]));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }
    for (const char *name : {"Image1", "Image2", "Image3"})
        QCOMPARE(find(QString::fromLatin1(name))->cursor().shape(), Qt::PointingHandCursor);
    // The chart itself shows a crosshair, while every button above shows a pointing hand.
    QCOMPARE(m_form->Picture1()->cursor().shape(), Qt::CrossCursor);

    // The full-scale list, in order, and the typed text stays out of it.
    QComboBox *combo = m_form->trend().fullScaleBox();
    QVERIFY(combo->isEditable());
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, QStringList({"4000", "2000", "1000", "400", "200", "100", "40", "20", "10"}));
    // Index 3 is "400", in step with the starting YRange of 400.
    QCOMPARE(combo->currentIndex(), 3); // the open list starts on "400"
    QCOMPARE(m_state.YRange, 400);
}

void TestShowForm::background_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("top band line row 3") << QPoint(200, 3) << QColor(80, 110, 170);
    QTest::newRow("top band line row 23") << QPoint(200, 23) << QColor(80, 110, 170);
    QTest::newRow("display field") << QPoint(485, 150) << QColor(108, 112, 112);
    QTest::newRow("white edge column 496") << QPoint(496, 100) << QColor(Qt::white);
    QTest::newRow("white edge row 224") << QPoint(460, 224) << QColor(Qt::white);
    QTest::newRow("narrow band line 225") << QPoint(300, 225) << QColor(80, 110, 170);
    QTest::newRow("narrow band line 230") << QPoint(300, 230) << QColor(80, 110, 170);
    QTest::newRow("lower field") << QPoint(10, 290) << QColor(158, 166, 166);
    QTest::newRow("bottom band line 575") << QPoint(300, 575) << QColor(80, 110, 170);
    QTest::newRow("right-hand line") << QPoint(497, 400) << QColor(80, 110, 170);
}

// The first grab paints the artwork directly; QTRY then runs the event loop until the form has
// switched to its cached picture, and a second grab must match the first pixel for pixel.
void TestShowForm::background()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    // The first paint draws the artwork; the picture made after it gives the same pixels.
    QVERIFY(!m_form->backgroundIsPicture());
    const QImage drawn = m_form->grab().toImage();
    QCOMPARE(drawn.pixelColor(at), colour);
    QTRY_VERIFY(m_form->backgroundIsPicture());
    QCOMPARE(m_form->grab().toImage(), drawn);
}

void TestShowForm::barScaleStaysHidden()
{
    // 3 fixed names plus 41 Lineshow, 5 labelline and 4 Shapeline elements: 53 elements in all,
    // each of which must exist and stay hidden.
    QStringList names{"LineHH", "Picture7", "Picture8"};
    for (int i = 0; i <= 40; ++i)
        names << QStringLiteral("Lineshow_%1").arg(i);
    for (int i = 0; i <= 4; ++i)
        names << QStringLiteral("labelline_%1").arg(i);
    for (int i = 0; i <= 3; ++i)
        names << QStringLiteral("Shapeline_%1").arg(i);

    m_form->setOnlinePresentation();
    for (const QString &name : std::as_const(names)) {
        QWidget *element = find(name);
        QVERIFY2(element, qPrintable(name));
        QVERIFY2(element->isHidden(), qPrintable(name));
    }
    // The scale label keeps its caption although it is never shown.
    QCOMPARE(find<QLabel>("labelline_3")->text(), QStringLiteral("30"));
}

void TestShowForm::onlinePresentation()
{
    m_form->setOnlinePresentation();
    QVERIFY(find("Label5")->isHidden());
    for (const char *name :
         {"Label2", "rangelabel", "Label3", "Label4", "Label25", "Label10", "Label11", "TextMAX",
          "TextMIN", "Label1", "Label16", "Label17", "Label18", "Label21", "Command1"})
        QVERIFY2(!find(QString::fromLatin1(name))->isHidden(), name);
    // The colon blink timer runs at one tick per second while online.
    QVERIFY(m_form->colonTimer()->isActive());
    QCOMPARE(m_form->colonTimer()->interval(), 1000);
    // Not the watchdog's business: the second unit and the indicators follow each frame.
    for (const char *name : {"Label26", "Label19", "Label20", "Label23", "Label24", "Label22"})
        QVERIFY2(find(QString::fromLatin1(name))->isHidden(), name);
}

// Labels that take the size of their caption have it when they are seen, those hidden at the
// start (sized only once shown) as well as the others.
void TestShowForm::shownLabelsFitTheirCaptions()
{
    // The form is shown first because labels hidden at construction only take their size once
    // shown.
    showForm();
    m_form->setOnlinePresentation();
    const char *names[] = {"Label19", "Label20", "Label23", "Label24", "Label22", "Label17",
                           "Label16", "Label18", "Label21", "Label10", "Label11"};
    for (const char *name : names)
        find(QString::fromLatin1(name))->show();
    for (const char *name : names) {
        QWidget *label = find(QString::fromLatin1(name));
        // Each label's size matches its size hint, so its whole caption fits.
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY2(label->width() > 0, name);
    }
}

void TestShowForm::offlinePresentationLeavesTheRest()
{
    // The form goes online first, then is put into a state frames could leave, so the checks below
    // show what offline changes and what it leaves.
    m_form->setOnlinePresentation();
    // What frames may have made of the panel meanwhile.
    for (const char *name : {"Label26", "Label19", "Label23"})
        find(QString::fromLatin1(name))->show();
    // TextMIN is hidden by hand; offline must leave it hidden rather than restore it.
    find("TextMIN")->hide(); // an odd state, to show that offline does not touch it
    m_form->TextMAX()->setText(QStringLiteral("21.5"));

    m_form->setOfflinePresentation();
    QVERIFY(!find("Label5")->isHidden());
    for (const char *name : {"Label2", "rangelabel", "Label1", "Label16", "Label17", "Label18",
                             "Label21", "Label3", "Label4", "Label25", "Label26"})
        QVERIFY2(find(QString::fromLatin1(name))->isHidden(), name);
    // Going offline stops the colon timer as well as hiding the readings.
    QVERIFY(!m_form->colonTimer()->isActive());
    // Left as they were.
    for (const char *name : {"TextMAX", "Label10", "Label11", "Command1", "Command100", "Label19",
                             "Label23", "Picture1", "Combo1"})
        QVERIFY2(!find(QString::fromLatin1(name))->isHidden(), name);
    QVERIFY(find("TextMIN")->isHidden());
    QVERIFY(find("Label20")->isHidden());
    QCOMPARE(m_form->TextMAX()->text(), QStringLiteral("21.5"));
}

void TestShowForm::colonBlinks()
{
    QLabel *colon = m_form->label(QStringLiteral("Label16"));
    m_form->setOnlinePresentation();
    QVERIFY(!colon->isHidden()); // shown at once
    // colonTick toggles the colon directly: one tick hides it and the next shows it again.
    m_form->colonTick();
    QVERIFY(colon->isHidden());
    m_form->colonTick();
    QVERIFY(!colon->isHidden());
    // The running timer drives the same blink.
    QTRY_VERIFY_WITH_TIMEOUT(colon->isHidden(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!colon->isHidden(), 10000);

    m_form->setOfflinePresentation();
    // Going offline hides the colon whichever phase of the blink it was in.
    QVERIFY(colon->isHidden());
    QVERIFY(!m_form->colonTimer()->isActive());
}

void TestShowForm::resetClearsExtremesOnly()
{
    logValues({12.5, -3, 40});
    // The extremes are set by hand, so the test does not depend on how readings update them.
    m_state.varmax = 40;
    m_state.varmin = -3;
    m_form->TextMAX()->setText(QStringLiteral("40"));
    m_form->TextMIN()->setText(QStringLiteral("-3"));
    m_form->label(QStringLiteral("Label4"))->setText(QStringLiteral("40"));
    // The chart image is kept to prove that a reset does not redraw or change the plotted log.
    const QImage chartBefore = m_form->Picture1()->grab().toImage();

    QTest::mouseClick(find("Command1"), Qt::LeftButton);

    QCOMPARE(m_form->TextMAX()->text(), QStringLiteral("0"));
    QCOMPARE(m_form->TextMIN()->text(), QStringLiteral("0"));
    // After a reset, both extremes hold 50000 rather than a reading, while the three logged
    // records and the page stay as they were.
    QCOMPARE(m_state.varmax, 50000.0);
    QCOMPARE(m_state.varmin, 50000.0);
    QCOMPARE(m_state.DataCount, 3);
    // The third appended value, 40, is read back as record(3), so records are numbered from 1.
    QCOMPARE(m_state.record(3).Value, 40.0);
    QCOMPARE(m_state.PagePoints, 3);
    QCOMPARE(m_form->label(QStringLiteral("Label4"))->text(), QStringLiteral("40"));
    QCOMPARE(m_form->Picture1()->grab().toImage(), chartBefore);

    // Offline as well: the button works whatever the link does.
    m_form->setOfflinePresentation();
    m_form->TextMIN()->setText(QStringLiteral("typed"));
    QTest::mouseClick(find("Command1"), Qt::LeftButton);
    QCOMPARE(m_form->TextMIN()->text(), QStringLiteral("0"));
}

void TestShowForm::eepromAsksOncePerClick()
{
    // Each click on EEPROM must emit storedReadingsRequested exactly once, and nothing else on the
    // panel changes.
    QSignalSpy asked(m_form.get(), &ShowForm::storedReadingsRequested);
    const QString maxBefore = m_form->TextMAX()->text();
    QTest::mouseClick(find("Command100"), Qt::LeftButton);
    QCOMPARE(asked.count(), 1);
    QTest::mouseClick(find("Command100"), Qt::LeftButton);
    QCOMPARE(asked.count(), 2);
    QCOMPARE(m_form->TextMAX()->text(), maxBefore);
    QCOMPARE(m_state.varmax, 50000.0);
    // The form starts offline, so Label5 is still showing; the request does not change the
    // presentation.
    QVERIFY(!find("Label5")->isHidden());
}

void TestShowForm::pageButtonHighlight_data()
{
    // Row i pairs Picture(i+2) with face i+1, so Picture2 uses face 1 and Picture6 face 5; the
    // highlighted face is the normal one plus 5.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("normalFace");
    for (int i = 0; i < 5; ++i)
        QTest::newRow(qPrintable(QStringLiteral("Picture%1").arg(i + 2)))
            << QStringLiteral("Picture%1").arg(i + 2) << i + 1;
}

void TestShowForm::pageButtonHighlight()
{
    QFETCH(QString, name);
    QFETCH(int, normalFace);
    // The form is shown because mouse grabbing and the grabbed pixel colours need a window on
    // screen.
    showForm();
    auto *button = find<PressButton>(name);
    QVERIFY(button);
    const QColor pale(237, 238, 241), lit(226, 247, 112);
    // Face colour is sampled at (8, 10), a pixel that differs between the pale and the lit
    // picture.
    auto faceColour = [button] { return button->grab().toImage().pixelColor(8, 10); };

    QCOMPARE(button->picture(), PageButtonFace(normalFace));
    QCOMPARE(faceColour(), pale);

    // Entering lights the button and makes it the mouse grabber, so it keeps receiving moves after
    // the pointer leaves and can notice that.
    QTest::mouseMove(button, QPoint(30, 10));
    QCOMPARE(button->picture(), PageButtonFace(normalFace + 5));
    QCOMPARE(faceColour(), lit);
    QCOMPARE(QWidget::mouseGrabber(), button);

    // The button is 60x21, so x runs 0..59 and y 0..20; x 60 and y 21 still count as inside, while
    // x 61 and y 22 do not.
    QTest::mouseMove(button, QPoint(60, 21)); // the edges count as inside
    QCOMPARE(button->picture(), PageButtonFace(normalFace + 5));
    QTest::mouseMove(button, QPoint(0, 0));
    QCOMPARE(button->picture(), PageButtonFace(normalFace + 5));

    QTest::mouseMove(button, QPoint(61, 10));
    QCOMPARE(button->picture(), PageButtonFace(normalFace));
    QCOMPARE(faceColour(), pale);
    // Leaving restores the normal face and releases the grab.
    QCOMPARE(QWidget::mouseGrabber(), nullptr);

    QTest::mouseMove(button, QPoint(20, 5));
    QCOMPARE(button->picture(), PageButtonFace(normalFace + 5));
    QTest::mouseMove(button, QPoint(20, 22));
    QCOMPARE(button->picture(), PageButtonFace(normalFace));
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestShowForm::highlightMovesFromOneButtonToTheNext()
{
    showForm();
    auto *first = find<PressButton>("Picture2");
    auto *previous = find<PressButton>("Picture3");

    // Picture2 spans x 120..179 and Picture3 starts at 184. A move to Picture3's (1, 10) is global
    // x 185, which is 65 from Picture2's left edge and so outside it.
    QTest::mouseMove(first, QPoint(50, 10));
    QCOMPARE(first->picture(), PageButtonFace(6));
    // Picture3 starts 4 pixels to the right; the first move there still reaches Picture2.
    QTest::mouseMove(previous, QPoint(1, 10));
    QCOMPARE(first->picture(), PageButtonFace(1));
    QCOMPARE(previous->picture(), PageButtonFace(2));
    QTest::mouseMove(previous, QPoint(3, 10));
    QCOMPARE(previous->picture(), PageButtonFace(7));
    QCOMPARE(first->picture(), PageButtonFace(1));
    QCOMPARE(QWidget::mouseGrabber(), previous);
    // y 40 is below the 21-pixel button, so the highlight goes and Picture3 is back on face 2.
    QTest::mouseMove(previous, QPoint(30, 40));
    QCOMPARE(previous->picture(), PageButtonFace(2));
}

void TestShowForm::buttonClicksOnlyAnnounce()
{
    // The page buttons and the opener announce; the page commands themselves run outside.
    QSignalSpy pages(&m_form->trend(), &TrendControls::pageCommand);
    QSignalSpy graph(m_form.get(), &ShowForm::graphRequested);
    QVERIFY(pages.isValid() && graph.isValid());
    logValues({1, 2, 3});
    // A copy of the whole state, taken before any click, to show below that no page or range field
    // changes.
    const SharedState before = m_state;

    // Clicks Picture2 through Picture6 in order; the expected commands list follows the same
    // order.
    for (int n = 2; n <= 6; ++n)
        QTest::mouseClick(find(QStringLiteral("Picture%1").arg(n)), Qt::LeftButton);
    const QList<PageCommand> expected{PageCommand::FirstPage, PageCommand::PreviousPage,
                                      PageCommand::NewestPage, PageCommand::NextPage,
                                      PageCommand::NewestPage};
    QCOMPARE(pages.count(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(pages.at(i).at(0).value<PageCommand>(), expected.at(i));

    QTest::mouseClick(find("Image1"), Qt::LeftButton);
    QCOMPARE(graph.count(), 1);

    QCOMPARE(m_state.PageStart, before.PageStart);
    QCOMPARE(m_state.PagePoints, before.PagePoints);
    QCOMPARE(m_state.Browsing, before.Browsing);
    QCOMPARE(m_state.YRange, before.YRange);
    // The page label still reads "1", so no page change happened on the form either.
    QCOMPARE(m_form->label(QStringLiteral("Label7_0"))->text(), QStringLiteral("1"));
}

void TestShowForm::imageButtonPictures()
{
    showForm();
    auto *smaller = find<PressButton>("Image2");
    auto *larger = find<PressButton>("Image3");
    QSignalSpy steps(&m_form->trend(), &TrendControls::fullScaleChosen);
    // The smaller button's picture is 2 at rest and 3 when pressed; the larger button's is 4 at
    // rest and 1 when pressed.
    QCOMPARE(smaller->picture(), ScaleArrowPicture(2));
    QCOMPARE(larger->picture(), ScaleArrowPicture(4));

    QTest::mousePress(smaller, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(smaller->picture(), ScaleArrowPicture(3));
    QTest::mouseRelease(smaller, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(smaller->picture(), ScaleArrowPicture(2));
    // A press and a release inside with the left button make exactly one step.
    QCOMPARE(steps.count(), 1);

    // Pressed, dragged off and released: the picture comes back, no step is taken.
    QTest::mousePress(larger, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(larger->picture(), ScaleArrowPicture(1));
    // Released at x -30, outside the button, so the press is dropped and the step count stays at
    // 1.
    QTest::mouseRelease(larger, Qt::LeftButton, {}, QPoint(-30, 20));
    QCOMPARE(larger->picture(), ScaleArrowPicture(4));
    QCOMPARE(steps.count(), 1);

    // Any mouse button shows the pressed look; only the left one clicks.
    QTest::mousePress(larger, Qt::RightButton, {}, QPoint(20, 20));
    QCOMPARE(larger->picture(), ScaleArrowPicture(1));
    QTest::mouseRelease(larger, Qt::RightButton, {}, QPoint(20, 20));
    QCOMPARE(larger->picture(), ScaleArrowPicture(4));
    QCOMPARE(steps.count(), 1);

    // The pictures differ where it shows: the up and down arrows swap places.
    const QImage up = smaller->grab().toImage();
    const QImage down = larger->grab().toImage();
    // The two buttons share a black border, so the comparison below only holds if their arrows
    // differ.
    QCOMPARE(up.pixelColor(0, 0), QColor(Qt::black)); // flat border
    QVERIFY(up != down);
}

void TestShowForm::pageLabels()
{
    // The labels show the first reading, first+49 and first+99: 101 gives 101, 150 and 200, and
    // 49901 gives 50000 at the right end.
    m_form->setPageLabels(101);
    QCOMPARE(m_form->label(QStringLiteral("Label7_0"))->text(), QStringLiteral("101"));
    QCOMPARE(m_form->label(QStringLiteral("Label7_1"))->text(), QStringLiteral("150"));
    QCOMPARE(m_form->label(QStringLiteral("Label7_2"))->text(), QStringLiteral("200"));
    m_form->setPageLabels(49901);
    QCOMPARE(m_form->label(QStringLiteral("Label7_2"))->text(), QStringLiteral("50000"));
}

void TestShowForm::fullScaleCaptions_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("captions");

    // The eight captions are the full scale times 1, 0.75, 0.5 and 0.25, then the same values
    // negated; Label6 keeps "0" in the middle. Example: 10 gives 7.5, 5 and 2.5.
    const QList<QPair<const char *, QStringList>> rows{
        {"4000", {"4000", "3000", "2000", "1000", "-1000", "-2000", "-3000", "-4000"}},
        {"2000", {"2000", "1500", "1000", "500", "-500", "-1000", "-1500", "-2000"}},
        {"1000", {"1000", "750", "500", "250", "-250", "-500", "-750", "-1000"}},
        {"400", {"400", "300", "200", "100", "-100", "-200", "-300", "-400"}},
        {"200", {"200", "150", "100", "50", "-50", "-100", "-150", "-200"}},
        {"100", {"100", "75", "50", "25", "-25", "-50", "-75", "-100"}},
        {"40", {"40", "30", "20", "10", "-10", "-20", "-30", "-40"}},
        {"20", {"20", "15", "10", "5", "-5", "-10", "-15", "-20"}},
        {"10", {"10", "7.5", "5", "2.5", "-2.5", "-5", "-7.5", "-10"}},
    };
    for (const auto &[entry, captions] : rows)
        QTest::addRow("C %s", entry) << "C" << QString::fromLatin1(entry) << captions;
    // Comma decimals, and no group separator in the whole numbers.
    QTest::addRow("de 10") << "de_DE"
                           << "10"
                           << QStringList{"10", "7,5", "5", "2,5", "-2,5", "-5", "-7,5", "-10"};
    // In German, 4000 must stay "4000" with no "4.000", so the captions match the C row exactly.
    QTest::addRow("de 4000") << "de_DE"
                             << "4000" << rows.first().second;
}

void TestShowForm::fullScaleCaptions()
{
    QFETCH(QString, locale);
    QFETCH(QString, entry);
    QFETCH(QStringList, captions);
    // Changes the default locale for this row only; cleanup() restores C.
    QLocale::setDefault(QLocale(locale));

    QSignalSpy chosen(&m_form->trend(), &TrendControls::fullScaleChosen);
    // takeFullScale sets YRange and the captions directly, and emits no fullScaleChosen.
    m_form->trend().takeFullScale(entry);

    QCOMPARE(m_state.YRange, entry.toInt());
    QStringList shown;
    for (int k = 0; k < 8; ++k)
        shown << m_form->label(QStringLiteral("Label8_%1").arg(k))->text();
    QCOMPARE(shown, captions);
    QCOMPARE(m_form->label(QStringLiteral("Label6"))->text(), QStringLiteral("0"));
    QCOMPARE(chosen.count(), 0); // the graph window is never told from here
}

void TestShowForm::unknownFullScaleTextGives400_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("no entry") << "300";
    QTest::newRow("not a number") << "abc";
    QTest::newRow("empty") << "";
    // A leading space is not treated as a match for "10", so it also falls back to 400.
    QTest::newRow("entry with space") << " 10";
}

void TestShowForm::unknownFullScaleTextGives400()
{
    QFETCH(QString, text);
    // Starting from 10 makes the fallback to 400 visible as a change.
    m_form->trend().takeFullScale(QStringLiteral("10"));
    QCOMPARE(m_state.YRange, 10);

    m_form->trend().takeFullScale(text);
    QCOMPARE(m_state.YRange, 400);
    QCOMPARE(m_form->label(QStringLiteral("Label8_0"))->text(), QStringLiteral("400"));
    QCOMPARE(m_form->label(QStringLiteral("Label8_7"))->text(), QStringLiteral("-400"));
    QCOMPARE(m_form->trend().fullScaleBox()->currentText(), text); // the typed text stays
    // The list keeps its nine entries; the typed text is never added to it.
    QCOMPARE(m_form->trend().fullScaleBox()->count(), 9);
}

void TestShowForm::fullScaleClickPassesTextOn()
{
    QSignalSpy chosen(&m_form->trend(), &TrendControls::fullScaleChosen);
    QVERIFY(chosen.isValid());
    m_form->trend().fullScaleBox()->setEditText(QStringLiteral("300"));
    // applyFullScale passes on the raw text, "300" here, even though "300" is not an entry; YRange
    // stays at its starting 400.
    m_form->trend().applyFullScale();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("300"));
    QCOMPARE(m_state.YRange, 400);

    // Picking an entry as a user does (the arrow key walks the list) runs the same handler.
    QComboBox *combo = m_form->trend().fullScaleBox();
    combo->setCurrentIndex(combo->findText(QStringLiteral("400")));
    QCOMPARE(chosen.count(), 1); // setting the text from code announces nothing
    // Down from index 3 ("400") goes to index 4 ("200"); that pick emits once and sets YRange to
    // 200, and Label8_3 shows a quarter of it, 50.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QStringLiteral("200"));
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("200"));
    QCOMPARE(m_state.YRange, 200);
    QCOMPARE(m_form->label(QStringLiteral("Label8_3"))->text(), QStringLiteral("50"));

    // Typing is not picking: the text stays as typed (no completion to "4000") and nothing runs.
    combo->clearEditText();
    // Typing "40" must not be completed to "4000" or treated as a pick: no emission and YRange
    // stays 200.
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("40"));
    QCOMPARE(combo->currentText(), QStringLiteral("40"));
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(m_state.YRange, 200);
}

void TestShowForm::chartEmptyLog()
{
    // The grab includes the one-pixel border, so the 409x249 widget has a 407x247 drawing area.
    const QImage image = m_form->Picture1()->grab().toImage();
    QCOMPARE(image.size(), QSize(409, 249));
    // Flat black border all round.
    for (int x : {0, 200, 408}) {
        QCOMPARE(image.pixel(x, 0), kBlack);
        QCOMPARE(image.pixel(x, 248), kBlack);
    }
    QCOMPARE(image.pixel(0, 120), kBlack);
    QCOMPARE(image.pixel(408, 120), kBlack);

    // The zero axis runs along drawing row 123, the middle of rows 0..246.
    for (int x : {0, 100, 406})
        QCOMPARE(ChartPixel(image, x, 123), kBlack); // zero axis
    // A dotted grid line: grid dots and gaps, nothing else.
    int dots = 0;
    for (int x = 0; x < 40; ++x) {
        const QRgb pixel = ChartPixel(image, x, 48);
        QVERIFY(pixel == kGrid || pixel == kBackground);
        dots += pixel == kGrid;
    }
    QVERIFY(dots >= 8 && dots < 40);
    // Each position is 4 pixels wide, so position 50 is at x 200; its tick covers rows 244 and 246
    // but not x 202.
    QCOMPARE(ChartPixel(image, 200, 244), kGrid); // tick under position 50
    QCOMPARE(ChartPixel(image, 200, 246), kGrid);
    QCOMPARE(ChartPixel(image, 202, 245), kBackground);
    for (QPoint p : {QPoint(200, 60), QPoint(3, 130), QPoint(300, 200)})
        QCOMPARE(ChartPixel(image, p.x(), p.y()), kBackground);
    // Column 4 is where the first reading would be drawn.
    for (int y = 0; y < 247; ++y)
        QVERIFY2(!IsRed(ChartPixel(image, 4, y)), "no reading drawn on an empty log");
}

void TestShowForm::chartOneReading()
{
    // Each reading's y is 123 minus value times 100 over YRange; at full scale 400, a value of 100
    // goes 25 rows up.
    logValues({100}); // y = 123 - 25 = 98
    const QImage image = m_form->Picture1()->grab().toImage();
    QVERIFY(IsRed(ChartPixel(image, 4, 98)));
    QVERIFY(!IsRed(ChartPixel(image, 4, 123)));
    for (int x = 8; x < 407; ++x)
        QVERIFY(!IsRed(ChartPixel(image, x, 98)));
    // Plotted points are indexed from 1, and point n sits at x = 4n.
    QCOMPARE(PlotPage(m_state, kStripChartGeometry).points[1].No, 1);
    QCOMPARE(PlotPage(m_state, kStripChartGeometry).points[1].x, 4);
    QCOMPARE(PlotPage(m_state, kStripChartGeometry).points[1].y, 98);
}

void TestShowForm::chartFullPage()
{
    // Alternating 200 and 0: points at y 73 and 123, so every segment is steep.
    for (int i = 1; i <= 100; ++i)
        m_state.appendRecord()->Value = i % 2 ? 200 : 0;
    // 100 readings fill one whole page.
    FollowNewestPage(m_state);
    QCOMPARE(m_state.PagePoints, 100);
    const QImage image = m_form->Picture1()->grab().toImage();
    for (int i = 1; i <= 100; ++i) {
        const int y = i % 2 ? 73 : 123;
        QVERIFY2(IsRed(ChartPixel(image, 4 * i, y)), qPrintable(QString::number(i)));
    }
    // Each of the 99 segments crosses row 98 halfway between its points.
    for (int i = 1; i < 100; ++i) {
        // A segment from row 73 to row 123 passes row 98 halfway between, somewhere in x
        // 4i+1..4i+3.
        const bool crossed = IsRed(ChartPixel(image, 4 * i + 1, 98)) ||
                             IsRed(ChartPixel(image, 4 * i + 2, 98)) ||
                             IsRed(ChartPixel(image, 4 * i + 3, 98));
        QVERIFY2(crossed, qPrintable(QString::number(i)));
    }
    // Column 404 would be position 101, beyond a full page, so nothing red appears there.
    for (int y = 0; y < 247; ++y)
        QVERIFY(!IsRed(ChartPixel(image, 404, y)));
}

void TestShowForm::chartRoundsHalfToEven()
{
    // 2 -> 122.5 and 6 -> 121.5 both give 122; the dots are centred there.
    logValues({2, 6});
    const QImage image = m_form->Picture1()->grab().toImage();
    // The test finds the topmost and bottommost red rows of each dot; top + bottom = 244 means the
    // dot is centred on row 122.
    for (int x : {4, 8}) {
        int top = -1, bottom = -1;
        for (int y = 0; y < 247; ++y) {
            if (!IsRed(ChartPixel(image, x, y))) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        QVERIFY(top >= 0);
        QCOMPARE(top + bottom, 2 * 122);
    }
    // 122.5 rounds down to 122 and 121.5 rounds up to 122: both go to the even neighbour.
    QCOMPARE(PlotPage(m_state, kStripChartGeometry).points[1].y, 122);
    QCOMPARE(PlotPage(m_state, kStripChartGeometry).points[2].y, 122);
}

void TestShowForm::chartClipsOutOfRangeValues()
{
    m_form->trend().takeFullScale(QStringLiteral("10"));
    // At full scale 10, 25 gives 123 - 250 = -127, far above the drawing area.
    logValues({0, 25, 0}); // the middle point lands at y = -127
    const QImage image = m_form->Picture1()->grab().toImage();
    QCOMPARE(PlotPage(m_state, kStripChartGeometry).points[2].y, -127);

    // The clipped segments do not paint over the border's top row.
    for (int x = 0; x < 409; ++x)
        QCOMPARE(image.pixel(x, 0), kBlack); // border intact
    // Both segments toward the clipped point show inside, up to the top row.
    bool risingAtTop = false, fallingAtTop = false;
    // The rising segment runs over x 4..8 and the falling one over x 8..12; each must reach the
    // top drawing row.
    for (int x = 4; x <= 8; ++x)
        risingAtTop |= IsRed(ChartPixel(image, x, 0));
    for (int x = 8; x <= 12; ++x)
        fallingAtTop |= IsRed(ChartPixel(image, x, 0));
    QVERIFY(risingAtTop);
    QVERIFY(fallingAtTop);
    QVERIFY(IsRed(ChartPixel(image, 4, 123)));
    QVERIFY(IsRed(ChartPixel(image, 12, 123)));
}

void TestShowForm::logReadings(int count)
{
    for (int i = 1; i <= count; ++i) {
        DataRecord *record = m_state.appendRecord();
        record->Value = i;
        record->DataText = QStringLiteral("%1.0/0.0").arg(i);
        record->UnitText = QStringLiteral("\u2103");
        record->FuncText = QStringLiteral("TYPE K");
        // The seconds field is i modulo 60 with two zero-padded digits, e.g. reading 250 gives
        // "10".
        record->TimeText = QStringLiteral("07/03/26\\14:05:%1").arg(i % 60, 2, 10, QChar('0'));
    }
    FollowNewestPage(m_state);
}

void TestShowForm::readoutFollowsThePointer()
{
    // 250 readings leave the newest page starting at 201 with only 50 of its 100 positions filled.
    logReadings(250); // newest page 201..250
    showForm();
    QWidget *chart = m_form->Picture1();
    QWidget *line = find("Line1");
    QLabel *box = find<QLabel>("Label12");
    QLabel *func = m_form->label(QStringLiteral("Label14"));
    QLabel *time = m_form->label(QStringLiteral("Label15"));

    // Drawing area (202, 50): position 50, the 250th reading; the widget has a border.
    QTest::mouseMove(chart, QPoint(203, 51));
    QVERIFY(line->isVisible() && box->isVisible());
    QCOMPARE(line->x(), 202);
    // The box sits 3 pixels right of and below the pointer's drawing position (202, 50).
    QCOMPARE(box->pos(), QPoint(205, 53));
    QCOMPARE(box->text(), QStringLiteral("250.0/0.0\u2103"));
    QCOMPARE(func->text(), QStringLiteral("TYPE K"));
    QCOMPARE(time->text(), m_state.record(250).TimeText);
    // The chart grabs the mouse while the readout shows, so it keeps getting moves.
    QCOMPARE(QWidget::mouseGrabber(), chart);

    // Position 51 lies beyond the partial page: the box stays, empty.
    QTest::mouseMove(chart, QPoint(204, 51));
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), QString());
    QCOMPARE(func->text(), QString());
    QCOMPARE(time->text(), QString());

    // Pushed back inside at the right and bottom edges.
    QTest::mouseMove(chart, QPoint(301, 231));
    QCOMPARE(box->pos(), QPoint(252, 221));

    // A redraw keeps the readout as it stands.
    m_form->RedrawStripChart();
    QCOMPARE(box->pos(), QPoint(252, 221));
    QVERIFY(line->isVisible());
}

void TestShowForm::readoutEmptyWithoutReadings_data()
{
    QTest::addColumn<bool>("cleared");
    QTest::newRow("empty log at start") << false;
    QTest::newRow("right after a clear") << true;
}

void TestShowForm::readoutEmptyWithoutReadings()
{
    QFETCH(bool, cleared);
    if (cleared) {
        logReadings(150);
        // The page still names 101..150 although no records exist, so the readout must find no
        // reading and show empty text.
        m_state.clearLog(); // the page still names 101..150
    }
    showForm();
    QWidget *chart = m_form->Picture1();
    // Widget (5, 50) is drawing (4, 49), the first position on the page.
    QTest::mouseMove(chart, QPoint(5, 50));
    QVERIFY(find("Line1")->isVisible());
    QVERIFY(find("Label12")->isVisible());
    QCOMPARE(find<QLabel>("Label12")->text(), QString());
    QCOMPARE(m_form->label(QStringLiteral("Label15"))->text(), QString());
    QTest::mouseMove(chart, QPoint(-10, 50));
}

void TestShowForm::accessibleNames()
{
    // Picture4 and Picture6 share the accessible name "newest page", as they share the command
    // NewestPage.
    const QList<QPair<const char *, const char *>> names{
        {"Picture2", "first page"},       {"Picture3", "previous page"},
        {"Picture4", "newest page"},      {"Picture5", "next page"},
        {"Picture6", "newest page"},      {"Image1", "open graph window"},
        {"Image2", "smaller full scale"}, {"Image3", "larger full scale"},
    };
    for (const auto &[name, accessible] : names) {
        QWidget *button = find(QString::fromLatin1(name));
        QCOMPARE(button->accessibleName(), QString::fromLatin1(accessible));
        // Every one of these buttons also carries some tooltip.
        QVERIFY(!button->toolTip().isEmpty());
    }
}

QTEST_MAIN(TestShowForm)
#include "tst_showform.moc"
