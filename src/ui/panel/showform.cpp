/*
 * Builds the live meter panel as a fixed-size widget of labels, line edits, buttons, picture
 * labels and a chart, placed from LabelSpec tables and fixed coordinates. The constructor builds
 * the display field, bar scale, min/max row and chart area in that order, then makes a one-second
 * timer that blinks the clock colon. The full-scale box, page buttons, step buttons, axis labels,
 * chart and readout are handed to m_trend. The form keeps the per-frame labels in m_display and
 * caches name lookups in m_labels. The online and offline presentations switch elements by object
 * name. showLiveReading writes a PanelView into the labels, and resetExtremes clears both boxes
 * and the shared extremes.
 */
#include "showform.h"

#include "panelartwork.h"

#include "core/fullscale.h"
#include "core/receivecycle.h"
#include "core/sharedstate.h"
#include "ui/common/buttonartwork.h"
#include "ui/common/chartview.h"
#include "ui/common/fullscalecombo.h"
#include "ui/common/inkupdate.h"
#include "ui/common/labeltable.h"
#include "ui/common/pressbutton.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// colonTick toggles the colon on each timeout, so it shows for one second and hides for the next.
constexpr int kColonIntervalMs = 1000;

const QColor kYellow{255, 255, 0};
const QColor kBlack{0, 0, 0};
const QColor kWhite{255, 255, 255};
const QColor kOfflineRed{192, 0, 0};
const QColor kSystemText; // invalid: the palette's window-text colour

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTop;

const FontSpec kSans975{"MS Sans Serif", 9.75};
const FontSpec kSans975Bold{"MS Sans Serif", 9.75, true};
const FontSpec kSans825{"MS Sans Serif", 8.25};
const FontSpec kSans825Bold{"MS Sans Serif", 8.25, true};
const FontSpec kSans12{"MS Sans Serif", 12};
const FontSpec kSans12Bold{"MS Sans Serif", 12, true};
const FontSpec kSans135Bold{"MS Sans Serif", 13.5, true};
const FontSpec kSans18Bold{"MS Sans Serif", 18, true};
const FontSpec kSerif975{"MS Serif", 9.75};

// An indicator: white text on an opaque black box that fits its caption.
LabelSpec Indicator(const char *name, int left, int top, int width, const char *text)
{
    return {name, left, top, width, 16, text, kSans975Bold, kWhite, kLeft, false, kBlack, true};
}

// A reading of the display field: large, centred, in the palette's text colour, rewritten by
// nearly every frame.
LabelSpec BigReading(const char *name, int left, int top, int width, int height, const char *text,
                     double points)
{
    LabelSpec entry{name, left, top, width, height, text, {"Arial", points}, kSystemText, kCentre};
    entry.visible = false;
    entry.bigReading = true;
    return entry;
}

// Display field, top to bottom as the meter shows it.
const std::array kDisplayLabels{
    LabelSpec{"Label2", 0, 24, 297, 17, "", kSans975, kYellow, kLeft, false},
    LabelSpec{"rangelabel", 256, 24, 225, 17, "", kSans12, kYellow, kLeft, true},
    Indicator("Label19", 168, 48, 41, "HOLD"),
    Indicator("Label20", 216, 48, 34, "MEM"),
    LabelSpec{"Label5", 64, 48, 369, 113, "OFFLINE", {"Arial", 72, true}, kOfflineRed, kLeft, true},
    LabelSpec{"Label1", 96, 51, 57, 17, "", kSans975, kBlack, kLeft, true},
    BigReading("Label4", 16, 56, 441, 97, "0.0000", 72),
    LabelSpec{"Label3", 432, 96, 89, 25, "UNIT", kSans135Bold, kBlack, kLeft, false},
    BigReading("Label25", 216, 152, 225, 73, "0.000", 48),
    LabelSpec{"Label17", 40, 160, 93, 20, "hour:min", kSans12Bold, kBlack, kLeft, false, {}, true},
    Indicator("Label23", 184, 168, 31, "MAX"),
    LabelSpec{"Label26", 432, 176, 89, 33, "UNIT", kSans135Bold, kBlack, kLeft, false},
    Indicator("Label24", 184, 184, 27, "MIN"),
    LabelSpec{"Label16", 64, 184, 7, 29, ":", kSans18Bold, kBlack, kLeft, false, {}, true},
    LabelSpec{"Label18", 40, 189, 22, 24, "00", kSans135Bold, kBlack, kLeft, false, {}, true},
    LabelSpec{"Label21", 72, 189, 22, 23, "00", kSans135Bold, kBlack, kLeft, false, {}, true},
    Indicator("Label22", 184, 200, 31, "AVG"),
};

// These are the captions left of the boxes at 64 and 216. They sit at row 243, three rows below
// the boxes' top of 240.
const std::array kMinMaxLabels{
    LabelSpec{"Label10", 32, 243, 27, 16, "MIN:", kSans975, kBlack, kLeft, true, {}, true},
    LabelSpec{"Label11", 184, 243, 31, 16, "MAX:", kSans975, kBlack, kLeft, true, {}, true},
};

// Axis labels beside the chart, level with their lines; Label6 ("0") stands at the zero line.
constexpr std::array kAxisLabelTops{313, 339, 364, 389, 439, 464, 489, 514};
// The eight axis tops step by about 25 and skip the slot between 389 and 439; the zero label at
// 413 fills it.
constexpr int kZeroLabelTop = 413;

// Label7_0..2 are later looked up by name for the page numbers, and Label14 and Label15 become the
// readout's text fields. Renaming them here breaks those lookups.
const std::array kChartAreaLabels{
    LabelSpec{"Label8_8", 16, 264, 17, 17, "Y:", kSans975Bold, kSystemText, kLeft, true},
    LabelSpec{"Label6", 24, kZeroLabelTop, 9, 17, "0", kSans825Bold, kSystemText, kCentre, true},
    LabelSpec{"Label7_0", 40, 544, 57, 17, "1", kSans825Bold, kBlack, kLeft, true},
    LabelSpec{"Label7_1", 240, 544, 57, 17, "50", kSans825Bold, kBlack, kLeft, true},
    LabelSpec{"Label7_2", 400, 544, 49, 17, "100", kSans825Bold, kSystemText, kRight, true},
    LabelSpec{"Label9", 24, 560, 49, 17, "FUNC:", kSans975, kBlack, kLeft, true},
    LabelSpec{"Label14", 72, 560, 209, 17, "", kSans975, kBlack, kLeft, true},
    LabelSpec{"Label13", 264, 560, 49, 17, "TIME:", kSans975, kBlack, kLeft, true},
    LabelSpec{"Label15", 304, 560, 185, 17, "", kSans975, kBlack, kLeft, true},
};

// Pictures 1..5 at rest, 6..10 lit; no pressed look.
TrendControls::PageButton PageButton(const char *name, int left, int face,
                                     const char *accessibleName, const char *toolTip,
                                     PageCommand command)
{
    // The third picture is left empty (no pressed look), and the lit picture is the same glyph
    // five faces on. Example: face 2 rests as the pale left chevron and lights as face 7. All
    // buttons stand on row 264 at kPageButtonHeight.
    return {name,
            QRect(left, 264, kPageButtonWidth, kPageButtonHeight),
            PageButtonFace(face),
            QImage(),
            PageButtonFace(face + 5),
            accessibleName,
            toolTip,
            command};
}

// This is the column shared by the magnifier button at row 336 and the two step buttons at 384 and
// 432.
constexpr int kImageButtonLeft = 452;
const std::array<TrendControls::StepButton, 2> kStepButtons{{
    {"Image2", {kImageButtonLeft, 384}, ScaleStep::Smaller},
    {"Image3", {kImageButtonLeft, 432}, ScaleStep::Larger},
}};

TrendControls::ScaleRule StripScaleRule()
{
    // One function turns the box's text into a full scale, and the other turns a full scale into
    // axis captions in the default locale.
    return {[](const QString &text) { return StripFullScaleForText(text); },
            [](int fullScale) { return StripAxisCaptions(fullScale, QLocale()); }};
}

// A plain filled rectangle standing for a line shape.
QWidget *MakeBlock(QWidget *parent, const QString &name, const QRect &geometry)
{
    // The black comes from the palette's Window role with auto-fill, so the block needs no paint
    // event of its own.
    auto *block = new QWidget(parent);
    block->setObjectName(name);
    block->setAutoFillBackground(true);
    QPalette palette = block->palette();
    palette.setColor(QPalette::Window, Qt::black);
    block->setPalette(palette);
    block->setGeometry(geometry);
    return block;
}

QLabel *MakePictureLabel(QWidget *parent, const QString &name, const QRect &geometry,
                         const QImage &image)
{
    auto *picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setGeometry(geometry);
    picture->setPixmap(QPixmap::fromImage(image));
    return picture;
}

} // namespace

// Members are initialised in declaration order: m_trend gets this form as parent before any child
// exists, and m_background is given PaintPanelBackground to paint with.
ShowForm::ShowForm(SharedState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_trend(state, StripScaleRule(), this),
      m_background(*this, PaintPanelBackground)
{
    setObjectName(QStringLiteral("ShowForm"));
    setWindowTitle(QStringLiteral("Form1"));
    setFixedSize(kPanelWidth, kPanelHeight);
    // paintEvent paints the whole 500 x 600 background, so Qt need not erase the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click on the panel gives it the focus, so the page keys reach it.
    setFocusPolicy(Qt::ClickFocus);

    // Labels first: controls with windows of their own stand above every label.
    buildDisplayField();
    buildBarScale();
    buildMinMaxRow();
    buildChartArea();

    // The timer is made but not started: setOnlinePresentation starts it and
    // setOfflinePresentation stops it.
    m_colonTimer = new QTimer(this);
    m_colonTimer->setObjectName(QStringLiteral("Timer1"));
    m_colonTimer->setInterval(kColonIntervalMs);
    connect(m_colonTimer, &QTimer::timeout, this, &ShowForm::colonTick);
}

ShowForm::~ShowForm() = default;

void ShowForm::buildDisplayField()
{
    MakeLabels(this, kDisplayLabels);
    auto find = [this](const char *name) { return label(QString::fromLatin1(name)); };
    // The brace list fills DisplayLabels in field order (function, hold, type, … colon), so each
    // name must stay in the slot of its field. Going through label() also fills the lookup cache.
    m_display = {find("Label2"),  find("Label19"), find("rangelabel"), find("Label3"),
                 find("Label26"), find("Label4"),  find("Label20"),    find("Label25"),
                 find("Label23"), find("Label24"), find("Label22"),    find("Label17"),
                 find("Label18"), find("Label21"), find("Label16")};
    // The replacement face sets "OFFLINE" wider than the 369 pixels it was drawn for; widen
    // the label from its left edge rather than cut the word off.
    QLabel *offline = label(QStringLiteral("Label5"));
    // Only the width can change and it never shrinks; the height stays 113.
    offline->resize(std::max(offline->width(), offline->sizeHint().width()), offline->height());
}

void ShowForm::buildBarScale()
{
    // 41 ticks across x 168..392, longer at every fifth and tenth; numbers and dots below.
    constexpr int kScaleLeft = 168, kScaleWidth = 224, kTicks = 41, kTickTop = 168;
    // The 224 pixels are spread over 40 intervals of 5.6 and rounded. Example: i = 3 gives 168 +
    // lround(16.8) = 185, and i = 5 gives 196.
    auto tickX = [](int i) { return kScaleLeft + int(std::lround(i * double(kScaleWidth) / 40)); };
    for (int i = 0; i < kTicks; ++i) {
        // Ticks 0, 10, 20, 30 and 40 end at 184, other fifths at 180, and the rest at 176. With
        // the top at 168, that gives heights of 17, 13 and 9.
        const int bottom = i % 10 == 0 ? 184 : (i % 5 == 0 ? 180 : 176);
        m_barScale << MakeBlock(this, QStringLiteral("Lineshow_%1").arg(i),
                                QRect(tickX(i), kTickTop, 2, bottom - kTickTop + 1));
    }
    for (int k = 0; k < 5; ++k) {
        // Each number is 22 wide and starts 10 left of its major tick, so the text is centred
        // under it. Example: k = 1 puts "10" at 214..235 under tick x 224.
        const LabelSpec entry{"", tickX(10 * k) - 10, 192, 22, 13, "", kSans825, kBlack, kCentre};
        QLabel *number = MakeLabel(this, entry);
        number->setObjectName(QStringLiteral("labelline_%1").arg(k));
        number->setText(QString::number(10 * k));
        m_barScale << number;
    }
    QImage dot(4, 4, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    {
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(0, 0, 4, 4));
    }
    for (int k = 0; k < 4; ++k) {
        // The dots mark ticks 5, 15, 25 and 35. The -1 centres the 4-pixel dot on the 2-pixel
        // tick; for example, tick 196 gets a dot at 195..198.
        m_barScale << MakePictureLabel(this, QStringLiteral("Shapeline_%1").arg(k),
                                       QRect(tickX(10 * k + 5) - 1, 192, 4, 4), dot);
    }
    m_barScale << MakeBlock(this, QStringLiteral("LineHH"), QRect(234, 173, 15, 1));
    for (QWidget *element : std::as_const(m_barScale))
        element->hide();
    // The diode and beeper signs are made hidden, and no pointer to them is kept; they can only be
    // found by object name.
    MakePictureLabel(this, QStringLiteral("Picture7"), QRect(88, 48, 33, 17), DiodeSign())->hide();
    MakePictureLabel(this, QStringLiteral("Picture8"), QRect(128, 48, 33, 17), BeeperSign())
        ->hide();
}

void ShowForm::buildMinMaxRow()
{
    MakeLabels(this, kMinMaxLabels);

    auto makeBox = [this](const char *name, int left) {
        // Each box starts at "0", the same text resetExtremes writes back.
        auto *box = new QLineEdit(QStringLiteral("0"), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setFont(MakeFont(kSans825));
        box->setGeometry(left, 240, 113, 19);
        return box;
    };
    m_textMin = makeBox("TextMIN", 64);
    m_textMax = makeBox("TextMAX", 216);

    auto makeButton = [this](const char *name, int left, const char *text) {
        auto *button = new QPushButton(QString::fromLatin1(text), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFont(MakeFont(kSerif975));
        button->setGeometry(left, 240, 65, 20);
        return button;
    };
    m_reset = makeButton("Command1", 336, "RESET");
    m_eeprom = makeButton("Command100", 416, "EEPROM");
    // RESET is handled here, while EEPROM only re-emits as storedReadingsRequested for its
    // receiver to act on.
    connect(m_reset, &QPushButton::clicked, this, &ShowForm::resetExtremes);
    connect(m_eeprom, &QPushButton::clicked, this, &ShowForm::storedReadingsRequested);
}

void ShowForm::buildChartArea()
{
    MakeLabels(this, kChartAreaLabels);
    // The default full scale's captions fill the axis labels. captions.value(k) gives an empty
    // string for any of the eight slots the list lacks.
    const QStringList captions = StripAxisCaptions(kDefaultFullScale);
    QList<QLabel *> axisLabels;
    for (int k = 0; k < int(kAxisLabelTops.size()); ++k) {
        // The labels are centred over columns 0..40, just left of the chart at x 40.
        const LabelSpec entry{"",          0,      kAxisLabelTops[k], 41, 17, "", kSans825Bold,
                              kSystemText, kCentre};
        QLabel *axis = MakeLabel(this, entry);
        axis->setObjectName(QStringLiteral("Label8_%1").arg(k));
        axis->setText(captions.value(k));
        axisLabels << axis;
    }
    m_trend.setAxisLabels(axisLabels);
    // These are the three Label7 labels made from kChartAreaLabels above; findChild gives nullptr
    // for a name it does not find.
    for (int k = 0; k < 3; ++k)
        m_pageLabels[std::size_t(k)] = findChild<QLabel *>(QStringLiteral("Label7_%1").arg(k));

    // The box spans 40..112 on row 264, just left of the first page button at 120.
    m_trend.addFullScaleBox(QRect(40, 264, 73, 21));
    // The buttons step by 64 (60 wide with a 4-pixel gap). Both the circle and the last-page
    // picture send NewestPage.
    const std::array pageButtons{
        PageButton("Picture2", 120, 1, "first page", "first page", PageCommand::FirstPage),
        PageButton("Picture3", 184, 2, "previous page", "previous page", PageCommand::PreviousPage),
        PageButton("Picture4", 248, 3, "newest page", "last page", PageCommand::NewestPage),
        PageButton("Picture5", 312, 4, "next page", "next page", PageCommand::NextPage),
        PageButton("Picture6", 376, 5, "newest page", "last page", PageCommand::NewestPage),
    };
    m_trend.addPageButtons(pageButtons);

    m_chart = new ChartView(m_state, kStripChartGeometry, this);
    m_chart->move(40, 296);
    m_chart->makeCursorLine(QColor(0, 0, 192), kStripChartGeometry.height, 272);
    m_trend.setChart(m_chart);
    // The data box is a child of the chart's drawing area, so 32, 96 are chart coordinates, not
    // panel ones.
    QLabel *dataBox = MakeLabel(m_chart->drawingArea(), LabelSpec{"Label12",
                                                                  32,
                                                                  96,
                                                                  155,
                                                                  26,
                                                                  "0000",
                                                                  {"MS Sans Serif", 13.5},
                                                                  QColor(Qt::black),
                                                                  Qt::AlignLeft | Qt::AlignVCenter,
                                                                  false,
                                                                  QColor(Qt::white),
                                                                  false,
                                                                  true});
    m_chart->setReadoutBoxes(kStripReadoutBoxes, {dataBox});
    m_trend.setReadout(findChild<QLabel *>(QStringLiteral("Label14")), dataBox,
                       findChild<QLabel *>(QStringLiteral("Label15")));

    // The graph opener has no pressed look.
    auto *opener = new PressButton(this);
    opener->setObjectName(QStringLiteral("Image1"));
    opener->setPictures(MagnifierPicture(), QImage());
    opener->setFramed(true);
    opener->setAccessibleName(QStringLiteral("open graph window"));
    opener->setToolTip(QStringLiteral("open graph window"));
    // The button takes its own size hint and stands at x 452, row 336, above the two step buttons.
    opener->setGeometry(QRect(QPoint(kImageButtonLeft, 336), opener->sizeHint()));
    connect(opener, &PressButton::clicked, this, &ShowForm::graphRequested);
    m_trend.addStepButtons(kStepButtons);
}

// Only hits are cached, so a missing name is searched again on every call and yields nullptr.
// m_labels is mutable, so this const lookup can fill it.
QLabel *ShowForm::label(const QString &objectName) const
{
    // Looked up for every frame: remember what was found once.
    if (QLabel *known = m_labels.value(objectName)) return known;
    QLabel *found = findChild<QLabel *>(objectName);
    if (found) m_labels.insert(objectName, found);
    return found;
}

QWidget *ShowForm::Picture1() const
{
    return m_chart;
}

void ShowForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_background.paint(painter);
}

void ShowForm::setElementVisible(const char *name, bool visible)
{
    // A name with no matching widget is skipped without effect.
    if (QWidget *widget = findChild<QWidget *>(QString::fromLatin1(name)))
        widget->setVisible(visible);
}

void ShowForm::setOnlinePresentation()
{
    // Label26 and the indicators are left out here; showLiveReading sets their visibility from
    // each frame.
    setElementVisible("Label5", false);
    for (const char *name :
         {"Label2", "rangelabel", "Label3", "Label4", "Label25", "Label10", "Label11", "TextMAX",
          "TextMIN", "Label1", "Label16", "Label17", "Label18", "Label21"})
        setElementVisible(name, true);
    m_colonTimer->start();
    setElementVisible("Command1", true);
}

void ShowForm::setOfflinePresentation()
{
    setElementVisible("Label5", true);
    for (const char *name :
         {"Label2", "rangelabel", "Label1", "Label16", "Label17", "Label18", "Label21"})
        setElementVisible(name, false);
    // Label16 was just hidden, so stopping the timer mid-blink leaves no colon showing.
    m_colonTimer->stop();
    // Label26 is hidden here although going online does not show it; its visibility follows the
    // second reading.
    for (const char *name : {"Label3", "Label4", "Label25", "Label26"})
        setElementVisible(name, false);
    for (QWidget *element : std::as_const(m_barScale))
        element->hide();
}

void ShowForm::showLiveReading(const PanelView &view)
{
    // Text and size change only when the text does: most frames repeat most labels. A new text
    // repaints only where the old and the new one are drawn, so the labels the big readings
    // overlap (the unit, the caption, the other reading's first row) are not painted again.
    auto setFittingText = [](QLabel *label, const QString &text) {
        // An unchanged text skips both setText and the resize.
        if (label->text() == text) return;
        label->setText(text);
        // The label is resized to its new text, so it covers only what it draws.
        label->adjustSize();
    };
    const DisplayLabels &d = m_display;
    SetTextInInk(d.function, view.functionLabel);
    d.hold->setVisible(view.hold);
    SetTextInInk(d.type, view.typeText);
    // With no unit sign in the frame, both unit labels keep their previous text; the min and max
    // boxes below follow the same rule.
    if (view.unitSign) {
        SetTextInInk(d.unit, *view.unitSign);
        SetTextInInk(d.secondUnit, *view.unitSign);
    }
    SetTextInInk(d.reading, view.mainText);
    if (view.minText) SetBoxTextInInk(m_textMin, *view.minText);
    if (view.maxText) SetBoxTextInInk(m_textMax, *view.maxText);
    d.mem->setVisible(view.mem);
    d.second->setVisible(view.indicators.second);
    // The second reading and its unit always share one visibility.
    d.secondUnit->setVisible(view.indicators.second);
    d.statMax->setVisible(view.indicators.max);
    d.statMin->setVisible(view.indicators.min);
    d.statAvg->setVisible(view.indicators.avg);
    SetTextInInk(d.second, view.secondText);
    setFittingText(d.clockCaption, view.clockCaption);
    setFittingText(d.clockLeft, view.clockLeft);
    setFittingText(d.clockRight, view.clockRight);
}

void ShowForm::setPageLabels(int pageStart)
{
    SetPageNumbers(m_pageLabels, pageStart);
}

void ShowForm::RedrawStripChart()
{
    m_chart->redraw();
}

void ShowForm::colonTick()
{
    // The colon is shown if it is hidden and hidden if it is shown, so the blink works from either
    // starting state.
    m_display.colon->setVisible(m_display.colon->isHidden());
}

void ShowForm::showExtremes(const std::optional<QString> &minText,
                            const std::optional<QString> &maxText)
{
    // An empty optional shows "0", the same text as after a reset.
    SetBoxTextInInk(m_textMin, minText.value_or(QStringLiteral("0")));
    SetBoxTextInInk(m_textMax, maxText.value_or(QStringLiteral("0")));
}

void ShowForm::resetExtremes()
{
    m_textMax->setText(QStringLiteral("0"));
    m_textMin->setText(QStringLiteral("0"));
    // Both shared extremes are marked unset.
    m_state.varmax = kUnsetExtreme;
    m_state.varmin = kUnsetExtreme;
}
