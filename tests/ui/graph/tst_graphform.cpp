// The graph window: frame, element table, full-scale handling, buttons and plot pixels.
#include "ui/graph/graphform.h"

#include "core/chartmath.h"
#include "core/fullscale.h"
#include "ui/common/pressbutton.h"
#include "ui/common/uifonts.h"

#include "paintcounter.h"
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <QTest>

namespace {

// The offscreen platform cannot grab the pointer at the window-system level and says so on
// every grab; the widget-level grab the readout relies on works all the same.
QtMessageHandler g_nextHandler = nullptr;
// Installed once in initTestCase; drops only the offscreen platform's grab notice and hands every
// other message to the handler that was in place before, so real warnings from the tests still
// reach the test log.
void DropGrabWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support grabbing the mouse"))) return;
    // When no previous handler was recorded the message is dropped as well.
    if (g_nextHandler) g_nextHandler(type, context, message);
}

// Colours the plot checks pixel by pixel: the red trace and dots, the grey grid dots and ticks,
// and the light grey of the bare drawing area.
const QColor kRed(255, 0, 0);
const QColor kGrid(192, 192, 192);
const QColor kBackground(224, 224, 224);

// Builds a log with one record per value and moves the page to the newest readings; the full scale
// is written only after the page move, so it is exactly the given one.
SharedState stateWith(const QList<double> &values, int yRange = 400)
{
    SharedState state;
    for (double v : values)
        state.appendRecord()->Value = v;
    FollowNewestPage(state);
    state.YRange = yRange;
    return state;
}

// Pixel of the drawing area (x, y); the plot's border adds one on each side.
QColor areaPixel(const QImage &image, int x, int y)
{
    // The plot widget is 707 by 496 with a one-pixel black border, so area (0, 0) is image pixel
    // (1, 1).
    return image.pixelColor(x + 1, y + 1);
}

// Centre row of the red run in column x of the drawing area, or -1000 when none.
double redCentreInColumn(const QImage &image, int x)
{
    // Scans the 494 rows of the drawing area (496 less the two border rows); a dot covering rows
    // 232 to 236 gives 234. Red rows that are not contiguous still give the midpoint of the
    // outermost two.
    int first = -1, last = -1;
    for (int y = 0; y < 494; ++y) {
        if (areaPixel(image, x, y) == kRed) {
            if (first < 0) first = y;
            last = y;
        }
    }
    // -1000 can never be a row of the area, so a missing trace cannot pass for a height.
    return first < 0 ? -1000.0 : (first + last) / 2.0;
}

// Whether the arrow drawn in rows top..bottom of a step-button grab points up: its first
// black row (the tip, or the end of the shaft) is narrower than its last.
bool arrowPointsUp(const QImage &image, int top, int bottom)
{
    // Counts dark pixels (lightness under 64) in a row, skipping four columns on each side so the
    // black border and bevel are not taken for the arrow.
    auto blackIn = [&image](int y) {
        int count = 0;
        for (int x = 4; x < image.width() - 4; ++x)
            count += image.pixelColor(x, y).lightness() < 64;
        return count;
    };
    // The first and last rows holding any black bound the arrow; a shape one row high or no shape
    // at all gives false.
    int first = top, last = bottom;
    while (first <= bottom && blackIn(first) == 0)
        ++first;
    while (last >= top && blackIn(last) == 0)
        --last;
    return first < last && blackIn(first) < blackIn(last);
}

// Collects the sixteen axis captions from top to bottom, Label8_0 to Label8_16; index 8 is skipped
// because the zero caption is Label6.
QStringList captionsOf(GraphForm &form)
{
    QStringList captions;
    for (int k = 0; k <= 16; ++k)
        if (k != 8) captions << form.label(QStringLiteral("Label8_%1").arg(k))->text();
    return captions;
}

} // namespace

// Slots are declared here and defined below; each _data slot feeds rows to the slot of the same
// name.
class TestGraphForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        InstallFontSubstitutions();
        // Keeps the handler that was installed before so DropGrabWarning can pass other messages
        // on.
        g_nextHandler = qInstallMessageHandler(DropGrabWarning);
    }
    // Several tests switch the default locale to German; resetting it before each test keeps one
    // test's locale from leaking into the next.
    void init() { QLocale::setDefault(QLocale::c()); }
    // Leaves the process with the system locale once every test has run.
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void windowFrame();
    void loadLeavesScaleAlone();
    void elementTable_data();
    void elementTable();
    void setGraphScale_data();
    void setGraphScale();
    void comboClickPassesOnOnlyUserChoices();
    void pageLabels();
    void buttonSignals_data();
    void buttonSignals();
    void buttonPressedLook();
    void stepButtonPictures_data();
    void stepButtonPictures();
    void plotEmptyLog();
    void plotPointHeight_data();
    void plotPointHeight();
    void plotOneReadingOnlyDot();
    void plotFullPage();
    void plotClipsBeyondScale();
    void redrawRepaintsPlot();
    void readout();
    void readoutEmptyAfterClear();
    void plotHasTheFocusFirst();
    void accessibleNames();
};

// The form is created on the heap because WA_DeleteOnClose makes closing it delete it; the
// QPointer turns null on deletion instead of dangling.
void TestGraphForm::windowFrame()
{
    SharedState state;
    QPointer<GraphForm> form = new GraphForm(state);
    QCOMPARE(form->objectName(), QStringLiteral("GraphForm"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Graph"));
    // Size, minimum and maximum are all 818 by 562, so the window cannot be resized.
    QCOMPARE(form->size(), QSize(818, 562));
    QCOMPARE(form->minimumSize(), QSize(818, 562));
    QCOMPARE(form->maximumSize(), QSize(818, 562));
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(form->isWindow());
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!form->windowIcon().isNull());
    QVERIFY(form->testAttribute(Qt::WA_DeleteOnClose));

    form->showCentered();
    QVERIFY(QTest::qWaitForWindowExposed(form.data()));
    // A spot of bare form between the plot and the step buttons.
    QCOMPARE(form->grab().toImage().pixelColor(790, 100), QColor(192, 192, 192));

    // The deletion after close is deferred, so the pointer is polled until it is null, for at most
    // ten seconds.
    form->close();
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 10000);
}

// Building the form must not write the shared full scale: the state keeps 1000 while the box shows
// its own "400".
void TestGraphForm::loadLeavesScaleAlone()
{
    SharedState state;
    state.YRange = 1000;
    GraphForm form(state);
    QCOMPARE(state.YRange, 1000);
    QComboBox *combo = form.trend().fullScaleBox();
    QVERIFY(combo->isEditable());
    QCOMPARE(combo->currentText(), QStringLiteral("400"));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // The list runs from the largest scale down, so "400" is index 3;
    // comboClickPassesOnOnlyUserChoices relies on that.
    QCOMPARE(items, (QStringList{"4000", "2000", "1000", "400", "200", "100", "40", "20", "10"}));
}

// One row per child widget: its geometry, text, visibility after show and, for labels, horizontal
// alignment.
void TestGraphForm::elementTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("align"); // horizontal alignment of labels; 0 for other kinds

    const int l = Qt::AlignLeft, r = Qt::AlignRight, c = Qt::AlignHCenter;
    QTest::newRow("Y:") << "Label8_8" << QRect(32, 16, 17, 17) << "Y:" << true << l;
    // Tops and texts are indexed by k; the entry for k 8 is only a placeholder, since that row is
    // skipped and the zero caption is Label6.
    const int tops[] = {65,  92,  119, 146, 173, 200, 227, 256, -1,
                        309, 336, 363, 390, 417, 444, 471, 498};
    const char *texts[] = {"400", "350",  "300",  "250",  "200",  "150",  "100",  "50",  "",
                           "-50", "-100", "-150", "-200", "-250", "-300", "-350", "-400"};
    for (int k = 0; k <= 16; ++k) {
        if (k == 8) continue;
        const QString name = QStringLiteral("Label8_%1").arg(k);
        QTest::newRow(qPrintable(name))
            << name << QRect(8, tops[k], 41, 17) << texts[k] << true << r;
    }
    QTest::newRow("Label6") << "Label6" << QRect(40, 282, 9, 17) << "0" << true << l;
    // The page-number labels under the plot read 1, 50 and 100 for the first page and are aligned
    // left, centred and right.
    QTest::newRow("numlabel1_0") << "numlabel1_0" << QRect(56, 544, 57, 17) << "1" << true << l;
    QTest::newRow("numlabel1_1") << "numlabel1_1" << QRect(376, 544, 57, 17) << "50" << true << c;
    QTest::newRow("numlabel1_2") << "numlabel1_2" << QRect(704, 544, 57, 17) << "100" << true << r;
    QTest::newRow("imgbtnfirst") << "imgbtnfirst" << QRect(152, 13, 60, 21) << "" << true << 0;
    QTest::newRow("imgbtnleft") << "imgbtnleft" << QRect(224, 13, 60, 21) << "" << true << 0;
    QTest::newRow("imgbtncenter") << "imgbtncenter" << QRect(296, 13, 60, 21) << "" << true << 0;
    QTest::newRow("imgbtnright") << "imgbtnright" << QRect(368, 13, 60, 21) << "" << true << 0;
    QTest::newRow("imgbtnend") << "imgbtnend" << QRect(440, 13, 60, 21) << "" << true << 0;
    QTest::newRow("Command1") << "Command1" << QRect(512, 13, 81, 21) << "Print" << true << 0;
    QTest::newRow("Picture1") << "Picture1" << QRect(56, 40, 707, 496) << "" << true << 0;
    QTest::newRow("Image2") << "Image2" << QRect(768, 240, 42, 42) << "" << true << 0;
    QTest::newRow("Image3") << "Image3" << QRect(768, 296, 42, 42) << "" << true << 0;
    // The readout inside the plot, in drawing-area coordinates, hidden until the pointer comes.
    QTest::newRow("Label1") << "Label1" << QRect(288, 0, 211, 26) << "0000" << false << l;
    // Label2 sits 168 rows down in the drawing area before any pointer move; readout later shows
    // it following the pointer's height.
    QTest::newRow("Label2") << "Label2" << QRect(288, 168, 203, 26) << "0000" << false << l;
    QTest::newRow("Label3") << "Label3" << QRect(296, 468, 211, 26) << "0000" << false << l;
    // A one-pixel-wide vertical line over the whole 496-row height, the cursor line of the
    // readout.
    QTest::newRow("Line1") << "Line1" << QRect(424, 0, 1, 496) << "" << false << 0;
}

void TestGraphForm::elementTable()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, visible);
    QFETCH(int, align);

    SharedState state;
    GraphForm form(state);
    // The form is shown because isVisible is true only when every ancestor is shown; unshown,
    // every row would read false.
    form.show();
    QWidget *widget = form.findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->isVisible(), visible);
    // Only the readout widgets are children of the drawing area; every other element must have
    // some other parent.
    const bool inPlot = widget->parentWidget() == form.drawingArea();
    const QStringList readout{"Label1", "Label2", "Label3", "Line1"};
    QCOMPARE(inPlot, readout.contains(name));
    // Widgets that are neither labels nor push buttons are checked only for geometry, visibility
    // and parent.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), align);
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
    }
}

// Each row sets a text as the full scale and expects the resulting full scale and the eight upper
// captions; the eight lower ones are built from them by negation.
void TestGraphForm::setGraphScale_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("yRange");
    QTest::addColumn<QStringList>("upper"); // elements 0..7; 16..9 read the same negated

    const QStringList s400{"400", "350", "300", "250", "200", "150", "100", "50"};
    const QStringList s4000{"4000", "3500", "3000", "2500", "2000", "1500", "1000", "500"};
    QTest::newRow("4000") << false << "4000" << 4000 << s4000;
    QTest::newRow("2000") << false << "2000" << 2000 << QStringList{"2000", "1750", "1500", "1250",
                                                                    "1000", "750",  "500",  "250"};
    // Captions divide the scale into eight steps: scale × (8 − k) / 8, so 1000 gives 1000, 875,
    // 750 and so on down to 125.
    QTest::newRow("1000") << false << "1000" << 1000
                          << QStringList{"1000", "875", "750", "625", "500", "375", "250", "125"};
    QTest::newRow("400") << false << "400" << 400 << s400;
    QTest::newRow("200") << false << "200" << 200
                         << QStringList{"200", "175", "150", "125", "100", "75", "50", "25"};
    QTest::newRow("100") << false << "100" << 100
                         << QStringList{"100", "87.5", "75", "62.5", "50", "37.5", "25", "12.5"};
    QTest::newRow("40") << false << "40" << 40
                        << QStringList{"40", "35", "30", "25", "20", "15", "10", "5"};
    QTest::newRow("20") << false << "20" << 20
                        << QStringList{"20", "17.5", "15", "12.5", "10", "7.5", "5", "2.5"};
    QTest::newRow("10") << false << "10" << 10
                        << QStringList{"10", "8.75", "7.5", "6.25", "5", "3.75", "2.5", "1.25"};
    QTest::newRow("typed 300") << false << "300" << 300
                               << QStringList{"300", "262.5", "225", "187.5",
                                              "150", "112.5", "75",  "37.5"};
    // Text with no number, empty text and zero all fall back to 400, not to the 123 the state held
    // before.
    QTest::newRow("no number") << false << "abc" << 400 << s400;
    QTest::newRow("empty") << false << "" << 400 << s400;
    QTest::newRow("zero") << false << "0" << 400 << s400;
    QTest::newRow("de 10") << true << "10" << 10
                           << QStringList{"10", "8,75", "7,5", "6,25", "5", "3,75", "2,5", "1,25"};
    // In the German locale fractions use a decimal comma but 4000 still gets no group separator.
    QTest::newRow("de 4000 no grouping") << true << "4000" << 4000 << s4000;
    QTest::newRow("de typed 300") << true << "300" << 300
                                  << QStringList{"300", "262,5", "225", "187,5",
                                                 "150", "112,5", "75",  "37,5"};
    QTest::newRow("de zero") << true << "0" << 400 << s400;
}

void TestGraphForm::setGraphScale()
{
    QFETCH(bool, german);
    QFETCH(QString, text);
    QFETCH(int, yRange);
    QFETCH(QStringList, upper);
    // The locale must be set before the form is built and the scale applied; init restores the C
    // locale for the next row.
    if (german) QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    SharedState state;
    // A value no row expects, so a row can pass only if setFullScale really writes the full scale.
    state.YRange = 123;
    GraphForm form(state);
    form.trend().setFullScale(text);

    QCOMPARE(state.YRange, yRange);
    // Label8_9 to Label8_16 mirror the upper captions in reverse: k 7 gives "-50" first, k 0 gives
    // "-400" last.
    QStringList expected = upper;
    for (int k = 7; k >= 0; --k)
        expected << QStringLiteral("-") + upper.at(k);
    QCOMPARE(captionsOf(form), expected);
    // The zero caption does not change with the scale.
    QCOMPARE(form.label(QStringLiteral("Label6"))->text(), QStringLiteral("0"));
}

void TestGraphForm::comboClickPassesOnOnlyUserChoices()
{
    SharedState state;
    GraphForm form(state);
    QSignalSpy chosen(&form.trend(), &TrendControls::fullScaleChosen);
    // Fails early if the signal could not be connected, rather than reporting zero emissions.
    QVERIFY(chosen.isValid());
    QComboBox *combo = form.trend().fullScaleBox();

    // Text written by code applies only when taken as a scale passed from the other chart.
    combo->setEditText(QStringLiteral("1000"));
    // Writing the edit text alone applies nothing; the state still has its default of 400.
    QCOMPARE(state.YRange, 400);
    // takeFullScale applies the text and repaints the captions without emitting fullScaleChosen,
    // since that signal is for scales chosen in this window.
    form.trend().takeFullScale(combo->currentText());
    QCOMPARE(state.YRange, 1000);
    QCOMPARE(form.label(QStringLiteral("Label8_0"))->text(), QStringLiteral("1000"));
    QCOMPARE(chosen.count(), 0);

    // applyFullScale emits fullScaleChosen with the current text, which is how a choice is passed
    // on to the other chart.
    form.trend().applyFullScale();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("1000"));

    // A pick from the list by the user: the entry after "400" is "200".
    combo->setCurrentIndex(3);
    chosen.clear();
    // The form is shown and the combo focused so the key press is delivered to it.
    form.show();
    combo->setFocus();
    // Down moves from index 3 ("400") to index 4 ("200"); a key pick counts as a user choice, so
    // the signal fires and the scale applies.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("200"));
    QCOMPARE(state.YRange, 200);
    QCOMPARE(form.label(QStringLiteral("Label8_16"))->text(), QStringLiteral("-200"));
    // Typing is no pick: a typed text stays a text, never a new list entry. Typing an entry
    // and pressing Return chooses that entry.
    chosen.clear();
    // Selecting all first makes the typed text replace the old text instead of adding to it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "300");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(chosen.count(), 0);
    // Nine entries as at construction: Return on text not in the list adds no entry and emits
    // nothing.
    QCOMPARE(combo->count(), 9);
    QCOMPARE(combo->currentText(), QStringLiteral("300"));
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "40");
    QCOMPARE(combo->currentText(), QStringLiteral("40")); // not completed to "400"/"4000"
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(state.YRange, 40);
}

// setPageLabels(201) gives the first, middle and last positions of a 100-reading page: 201, 201 +
// 49 = 250 and 201 + 99 = 300.
void TestGraphForm::pageLabels()
{
    SharedState state;
    GraphForm form(state);
    form.setPageLabels(201);
    QCOMPARE(form.label(QStringLiteral("numlabel1_0"))->text(), QStringLiteral("201"));
    QCOMPARE(form.label(QStringLiteral("numlabel1_1"))->text(), QStringLiteral("250"));
    QCOMPARE(form.label(QStringLiteral("numlabel1_2"))->text(), QStringLiteral("300"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 49901 + 99 = 50000, shown without the German group separator.
    form.setPageLabels(49901);
    QCOMPARE(form.label(QStringLiteral("numlabel1_2"))->text(), QStringLiteral("50000"));
}

// The value column holds the page command as an int for page buttons, the expected scale for step
// buttons, and 0 for Print.
void TestGraphForm::buttonSignals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("signal"); // "page", "scale" (a full-scale chosen) or "print"
    QTest::addColumn<int>("value");

    QTest::newRow("first") << "imgbtnfirst"
                           << "page" << int(PageCommand::FirstPage);
    QTest::newRow("left") << "imgbtnleft"
                          << "page" << int(PageCommand::PreviousPage);
    QTest::newRow("center") << "imgbtncenter"
                            << "page" << int(PageCommand::NewestPage);
    QTest::newRow("right") << "imgbtnright"
                           << "page" << int(PageCommand::NextPage);
    QTest::newRow("end") << "imgbtnend"
                         << "page" << int(PageCommand::NewestPage);
    // Starting from the default "400", the smaller step moves to the neighbouring "200" and the
    // larger to "1000".
    QTest::newRow("Image2") << "Image2"
                            << "scale" << 200;
    QTest::newRow("Image3") << "Image3"
                            << "scale" << 1000;
    QTest::newRow("Command1") << "Command1"
                              << "print" << 0;
}

void TestGraphForm::buttonSignals()
{
    QFETCH(QString, name);
    QFETCH(QString, signal);
    QFETCH(int, value);

    SharedState state;
    GraphForm form(state);
    form.show();
    QSignalSpy page(&form.trend(), &TrendControls::pageCommand);
    QSignalSpy scale(&form.trend(), &TrendControls::fullScaleChosen);
    QSignalSpy print(&form, &GraphForm::printRequested);
    QWidget *button = form.findChild<QWidget *>(name);
    QVERIFY(button);
    // The Print button keeps the default cursor; only the picture buttons show the pointing hand.
    if (name != QLatin1String("Command1"))
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(button, Qt::LeftButton);
    // Each button must emit exactly one of the three signals and neither of the others.
    QCOMPARE(page.count(), signal == QLatin1String("page") ? 1 : 0);
    QCOMPARE(scale.count(), signal == QLatin1String("scale") ? 1 : 0);
    QCOMPARE(print.count(), signal == QLatin1String("print") ? 1 : 0);
    if (signal == QLatin1String("page"))
        QCOMPARE(page.at(0).at(0).value<PageCommand>(), PageCommand(value));
    // The chosen scale arrives as text and is compared as a number.
    if (signal == QLatin1String("scale")) QCOMPARE(scale.at(0).at(0).toString().toInt(), value);
}

void TestGraphForm::buttonPressedLook()
{
    SharedState state;
    GraphForm form(state);
    form.show();
    QSignalSpy page(&form.trend(), &TrendControls::pageCommand);
    QSignalSpy scale(&form.trend(), &TrendControls::fullScaleChosen);
    auto *first = form.findChild<PressButton *>(QStringLiteral("imgbtnfirst"));
    auto *smaller = form.findChild<PressButton *>(QStringLiteral("Image2"));
    QVERIFY(first && smaller);
    // The face colour changes between the raised and pressed looks while the rim colour stays the
    // same.
    const QPoint face(8, 10); // on the face, clear of the rim and the glyph

    const QPoint rim(30, 0); // the middle of the straight top edge
    QCOMPARE(first->grab().toImage().pixelColor(face), QColor(237, 238, 241));
    QCOMPARE(first->grab().toImage().pixelColor(rim), QColor(118, 144, 176));
    // Pressed with no position given, so at the button's centre.
    QTest::mousePress(first, Qt::LeftButton);
    QCOMPARE(first->grab().toImage().pixelColor(face), QColor(226, 247, 112));
    QCOMPARE(first->grab().toImage().pixelColor(rim), QColor(118, 144, 176));
    // Released away from the button: raised again, and no click.
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(-30, 40));
    // The face shows its raised colour again after a release outside the button, and the release
    // emitted no page command.
    QCOMPARE(first->grab().toImage().pixelColor(face), QColor(237, 238, 241));
    QCOMPARE(page.count(), 0);

    // Any mouse button shows the pressed look; only the left one clicks.
    const QImage raised = smaller->grab().toImage();
    // A right-button press must change the look; the raised grab taken just before is the
    // reference.
    QTest::mousePress(smaller, Qt::RightButton);
    QVERIFY(smaller->showsPressed());
    QVERIFY(smaller->grab().toImage() != raised);
    QTest::mouseRelease(smaller, Qt::RightButton);
    QVERIFY(!smaller->showsPressed());
    // After release the button paints exactly as before, pixel for pixel, yet no scale was chosen.
    QCOMPARE(smaller->grab().toImage(), raised);
    QCOMPARE(scale.count(), 0);
    // The step buttons keep their flat black border in both looks.
    QCOMPARE(raised.pixelColor(0, 0), QColor(Qt::black));
    // Both opposite corners of the 42-by-42 button are black.
    QCOMPARE(raised.pixelColor(41, 41), QColor(Qt::black));
}

// upAbove says whether the arrow in the upper half points up; held selects the grab taken while
// the left button is down.
void TestGraphForm::stepButtonPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("raised");
    QTest::addColumn<bool>("upAbove");
    // Image2 shows pictures 2 and 3, Image3 pictures 4 and 1.
    QTest::newRow("Image2 raised") << "Image2" << false << true << true;
    QTest::newRow("Image2 held") << "Image2" << true << false << true;
    QTest::newRow("Image3 raised") << "Image3" << false << true << false;
    QTest::newRow("Image3 held") << "Image3" << true << false << false;
}

// The grab is taken between press and release, so a held row sees the pressed picture.
void TestGraphForm::stepButtonPictures()
{
    QFETCH(QString, name);
    QFETCH(bool, held);
    QFETCH(bool, raised);
    QFETCH(bool, upAbove);
    SharedState state;
    GraphForm form(state);
    form.show();
    auto *button = form.findChild<PressButton *>(name);
    QVERIFY(button);
    if (held) QTest::mousePress(button, Qt::LeftButton);
    const QImage image = button->grab().toImage();
    if (held) QTest::mouseRelease(button, Qt::LeftButton);

    // Inside the black border: the blue face, lit top-left and shaded bottom-right when raised.
    const QColor face(86, 162, 215);
    // A point on the face at mid-height near the left edge, clear of border, bevel and arrows,
    // must show the face blue in either look.
    QCOMPARE(image.pixelColor(6, 21), face);
    // Just inside the border: raised, the top-left is lighter and the bottom-right darker than the
    // face; held, the top-left is darker.
    const int topLeft = image.pixelColor(1, 1).lightness();
    const int bottomRight = image.pixelColor(40, 40).lightness();
    QCOMPARE(topLeft > face.lightness(), raised);
    QCOMPARE(bottomRight < face.lightness(), raised);
    QCOMPARE(topLeft < face.lightness(), !raised);

    // Rows 2 to 20 hold the upper arrow and rows 21 to 39 the lower one, each inside the border
    // and bevel.
    QCOMPARE(arrowPointsUp(image, 2, 20), upAbove);
    QCOMPARE(arrowPointsUp(image, 21, 39), !upAbove);
}

void TestGraphForm::plotEmptyLog()
{
    SharedState state;
    // A marker record in PlotPoints; the last check shows that painting an empty log leaves it as
    // it was.
    state.PlotPoints[1] = {77, 1, 2};
    GraphForm form(state);
    const QImage image = form.Picture1()->grab().toImage();
    QCOMPARE(image.size(), QSize(707, 496));

    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));     // border
    QCOMPARE(image.pixelColor(706, 495), QColor(Qt::black)); // border
    // Image column 706 is the right border; the zero line at area row 247 stops before it.
    QCOMPARE(image.pixelColor(706, 248), QColor(Qt::black)); // grid stops at the area's edge
    QCOMPARE(areaPixel(image, 100, 100), kBackground);
    QCOMPARE(areaPixel(image, 1, 247), QColor(Qt::black)); // zero line between grid dots
    QCOMPARE(areaPixel(image, 0, 247), kGrid);
    // Grid rows lie at 31 + 27k in area rows; k 8 is row 247, the zero line. A grid pixel at x 300
    // next to background at x 301 shows the grid is dotted.
    for (int k = 0; k <= 16; ++k) {
        const int y = 31 + 27 * k;
        if (k != 8) QCOMPARE(areaPixel(image, 300, y), kGrid);
        if (k != 8) QCOMPARE(areaPixel(image, 301, y), kBackground);
    }
    QCOMPARE(areaPixel(image, 704, 31), kGrid);
    // Page positions sit at x = 7i; ticks under positions 1, 50 and 100 cover area rows 490 to 493
    // only.
    for (int i : {1, 50, 100}) {
        QCOMPARE(areaPixel(image, 7 * i, 490), kGrid);
        QCOMPARE(areaPixel(image, 7 * i, 493), kGrid);
        QCOMPARE(areaPixel(image, 7 * i, 489), kBackground);
        QCOMPARE(areaPixel(image, 7 * i, 494), QColor(Qt::black)); // the tick ends at the area
    }
    QCOMPARE(state.PlotPoints[1].No, 77); // nothing plotted, nothing written
}

void TestGraphForm::plotPointHeight_data()
{
    // The expected heights fit y = 247 − value × 216 / full scale, rounded half to even: 400 at
    // 400 gives 31, 25 gives 233.5 and so 234, 75 gives 206.5 and so 206, 2.5 at scale 10 gives
    // 193.
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("yRange");
    QTest::addColumn<int>("y");

    QTest::newRow("+full-scale") << 400.0 << 400 << 31;
    QTest::newRow("-full-scale") << -400.0 << 400 << 463;
    QTest::newRow("25 (233.5 to even)") << 25.0 << 400 << 234;
    QTest::newRow("75 (206.5 to even)") << 75.0 << 400 << 206;
    QTest::newRow("scale 10") << 2.5 << 10 << 193;
}

void TestGraphForm::plotPointHeight()
{
    QFETCH(double, value);
    QFETCH(int, yRange);
    QFETCH(int, y);

    SharedState state = stateWith({value}, yRange);
    GraphForm form(state);
    const QImage image = form.Picture1()->grab().toImage();
    // The centre of the red dot in column 7, the first position, must fall on the expected row,
    // and that row itself must be red.
    QCOMPARE(redCentreInColumn(image, 7), double(y));
    QCOMPARE(areaPixel(image, 7, y), kRed);
    // PlotPage gives the same point: record 1 at x 7 and the expected y.
    QCOMPARE(PlotPage(state, kGraphGeometry).points[1].No, 1);
    QCOMPARE(PlotPage(state, kGraphGeometry).points[1].x, 7);
    QCOMPARE(PlotPage(state, kGraphGeometry).points[1].y, y);
}

void TestGraphForm::plotOneReadingOnlyDot()
{
    SharedState state = stateWith({100.0});
    GraphForm form(state);
    const QImage image = form.Picture1()->grab().toImage();
    // 100 at full scale 400 lies at 247 − 54 = 193.
    QCOMPARE(areaPixel(image, 7, 193), kRed);
    // From x 11 on the row is free of red, so a lone reading draws its dot and no segment.
    for (int x = 11; x < 705; ++x)
        QVERIFY2(areaPixel(image, x, 193) != kRed, qPrintable(QString::number(x)));
}

void TestGraphForm::plotFullPage()
{
    // Readings 101..200 of a longer log, all at 100: a flat red trace at y 193.
    QList<double> values(250, 100.0);
    SharedState state = stateWith(values);
    // These overrides pick readings 101 to 200 of the 250 for the shown page.
    state.PageStart = 101;
    state.PagePoints = 100;
    GraphForm form(state);
    const QImage image = form.Picture1()->grab().toImage();
    for (int i = 1; i <= 100; ++i) {
        QCOMPARE(areaPixel(image, 7 * i, 193), kRed);
        // Two rows below the trace only a dot is red, so each position has its dot.
        QCOMPARE(areaPixel(image, 7 * i, 195), kRed);
        // Red midway between neighbouring dots shows the segments join them.
        if (i < 100) QCOMPARE(areaPixel(image, 7 * i + 3, 193), kRed); // joined
        // Position i shows reading PageStart + i − 1, so position 1 is reading 101.
        QCOMPARE(PlotPage(state, kGraphGeometry).points[i].No, 100 + i);
    }
    // Three pixels outside the first and last dots there is no red, so the trace starts and ends
    // at the dots.
    QVERIFY(areaPixel(image, 4, 193) != kRed);
    QVERIFY(areaPixel(image, 703, 193) != kRed);
}

void TestGraphForm::plotClipsBeyondScale()
{
    // 25 on the scale 10 lies at y -293; only the part of its segment inside the area shows.
    SharedState state = stateWith({25.0, 0.0}, 10);
    GraphForm form(state);
    const QImage image = form.Picture1()->grab().toImage();
    // 247 − 25 × 216 / 10 = 247 − 540 = −293, far above the area.
    QCOMPARE(PlotPage(state, kGraphGeometry).points[1].y, -293);
    bool redInTopRow = false;
    // The segment from (7, −293) to (14, 247) crosses area row 0 near x 11, so some pixel in x 7
    // to 14 of that row is red.
    for (int x = 7; x <= 14; ++x)
        redInTopRow |= areaPixel(image, x, 0) == kRed;
    QVERIFY(redInTopRow);
    // Image row 0 is the top border; it stays black, so the segment is clipped to the drawing
    // area.
    for (int x = 0; x < 707; ++x)
        QCOMPARE(image.pixelColor(x, 0), QColor(Qt::black));
    // The second reading, 0, sits on the zero line at position 2.
    QCOMPARE(areaPixel(image, 14, 247), kRed);
}

void TestGraphForm::redrawRepaintsPlot()
{
    // The shown plot follows the shared state only when asked: a new reading appears after
    // RedrawGraph, and a full scale passed from the other chart repaints too.
    SharedState state;
    GraphForm form(state);
    // The counter is attached before show so the first paint is counted; later checks only ask for
    // counts above a remembered value.
    PaintCounter counter(form.Picture1());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY_WITH_TIMEOUT(counter.count() > 0, 10000);

    int before = counter.count();
    state.appendRecord()->Value = 100.0;
    FollowNewestPage(state);
    form.RedrawGraph();
    QTRY_VERIFY_WITH_TIMEOUT(counter.count() > before, 10000);
    QCOMPARE(PlotPage(state, kGraphGeometry).points[1].y, 193);

    before = counter.count();
    form.trend().takeFullScale(QStringLiteral("200"));
    QTRY_VERIFY_WITH_TIMEOUT(counter.count() > before, 10000);
    // At full scale 200 the reading of 100 lies at 247 − 100 × 216 / 200 = 139.
    QCOMPARE(PlotPage(state, kGraphGeometry).points[1].y, 139);
}

namespace {

// Readings 1..count with texts that name them.
SharedState loggedState(int count)
{
    // Each record's texts carry its index, so the readout shows which reading it picked.
    SharedState state;
    for (int i = 1; i <= count; ++i) {
        DataRecord *record = state.appendRecord();
        record->Value = i;
        record->DataText = QStringLiteral("%1.0/0.0").arg(i);
        record->UnitText = QStringLiteral("K");
        record->FuncText = QStringLiteral("TYPE J");
        record->TimeText = QStringLiteral("t%1").arg(i);
    }
    FollowNewestPage(state);
    return state;
}

// Finds a readout label by object name; the result is null when there is no such child.
QLabel *box(const GraphForm &form, const char *name)
{
    return form.findChild<QLabel *>(QString::fromLatin1(name));
}

} // namespace

void TestGraphForm::readout()
{
    // 250 readings, with the shown page set to readings 101 to 200.
    SharedState state = loggedState(250);
    state.PageStart = 101;
    state.PagePoints = 100;
    GraphForm form(state);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *plot = form.Picture1();
    QWidget *line = form.findChild<QWidget *>(QStringLiteral("Line1"));
    // Pointer positions are given in drawing-area coordinates and moved one pixel in for the
    // plot's border.
    const QPoint border(1, 1);

    // x 600: position 86 (85.7), reading 186; the boxes stop at the right edge.
    QTest::mouseMove(plot, QPoint(600, 100) + border);
    QVERIFY(line->isVisible());
    // The cursor line follows the pointer's area x exactly.
    QCOMPARE(line->x(), 600);
    // The area is 705 wide, so boxes are pushed left to end at its edge: 494 + 211 and 502 + 203
    // both reach 705; the data box sits three rows below the pointer's 100.
    QCOMPARE(box(form, "Label1")->pos(), QPoint(494, 0));
    QCOMPARE(box(form, "Label2")->pos(), QPoint(502, 103));
    QCOMPARE(box(form, "Label3")->pos(), QPoint(494, 468));
    QCOMPARE(box(form, "Label1")->text(), QStringLiteral("TYPE J"));
    QCOMPARE(box(form, "Label2")->text(), QStringLiteral("186.0/0.0K"));
    QCOMPARE(box(form, "Label3")->text(), QStringLiteral("t186"));
    // While the pointer is over the plot the plot holds the mouse grab.
    QCOMPARE(QWidget::mouseGrabber(), plot);

    // x 700: the hundredth reading of the page; y 480 pushes the data box up.
    QTest::mouseMove(plot, QPoint(700, 480) + border);
    // x 700 is position 100, the page's last reading, 200.
    QCOMPARE(box(form, "Label2")->text(), QStringLiteral("200.0/0.0K"));
    // The 494-row area leaves 468 as the lowest top for a 26-row box, so the data box is pushed up
    // to it.
    QCOMPARE(box(form, "Label2")->pos(), QPoint(502, 468));
    // It overlaps the time box there and is seen whole, above it.
    QLabel *data = box(form, "Label2");
    QVERIFY(data->geometry().intersects(box(form, "Label3")->geometry()));
    // Grabbing the plot over the data box's rectangle gives exactly the data box's own picture, so
    // nothing of the time box shows through.
    QCOMPARE(plot->grab(data->geometry().translated(border)).toImage(), data->grab().toImage());

    // x 3: position 0, three empty boxes that stay shown.
    QTest::mouseMove(plot, QPoint(3, 100) + border);
    // 3 / 7 rounds to position 0, which has no reading: the boxes stay shown but empty.
    for (const char *name : {"Label1", "Label2", "Label3"}) {
        QVERIFY(box(form, name)->isVisible());
        QCOMPARE(box(form, name)->text(), QString());
    }
    // 4 / 7 rounds to position 1, the page's first reading, 101.
    QTest::mouseMove(plot, QPoint(4, 100) + border);
    QCOMPARE(box(form, "Label3")->text(), QStringLiteral("t101"));
}

void TestGraphForm::readoutEmptyAfterClear()
{
    SharedState state = loggedState(150);
    // The log is cleared before the form exists, so the form starts with no readings.
    state.clearLog();
    GraphForm form(state);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Position 1 of an empty log still brings the readout up, with empty texts.
    QTest::mouseMove(form.Picture1(), QPoint(8, 100));
    QVERIFY(box(form, "Label2")->isVisible());
    QCOMPARE(box(form, "Label2")->text(), QString());
    QCOMPARE(box(form, "Label1")->text(), QString());
    // Moves the pointer out of the plot before the form goes away.
    QTest::mouseMove(form.Picture1(), QPoint(-5, 100));
}

void TestGraphForm::plotHasTheFocusFirst()
{
    // So the page keys work from the start.
    SharedState state;
    GraphForm form(state);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Right after show the plot has keyboard focus.
    QCOMPARE(QApplication::focusWidget(), form.Picture1());
}

void TestGraphForm::accessibleNames()
{
    SharedState state;
    GraphForm form(state);
    // The centre and end buttons share an accessible name, as they share the same page command.
    const QList<QPair<const char *, const char *>> names{
        {"imgbtnfirst", "first page"},   {"imgbtnleft", "previous page"},
        {"imgbtncenter", "newest page"}, {"imgbtnright", "next page"},
        {"imgbtnend", "newest page"},    {"Image2", "smaller full scale"},
        {"Image3", "larger full scale"},
    };
    for (const auto &[name, accessible] : names)
        QCOMPARE(form.findChild<QWidget *>(QString::fromLatin1(name))->accessibleName(),
                 QString::fromLatin1(accessible));
}

// Creates the application object and runs every slot of TestGraphForm.
QTEST_MAIN(TestGraphForm)
#include "tst_graphform.moc"
