#include "showform.h"

#include "pagebutton.h"
#include "panelartwork.h"
#include "stripchart.h"

#include "core/fullscale.h"
#include "core/sharedstate.h"
#include "link/serialportservice.h"
#include "ui/common/buttonartwork.h"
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

constexpr int kColonIntervalMs = 1000;
constexpr unsigned char kEepromRequest = 0xA1;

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

// Display field, top to bottom as the meter shows it.
const std::array kDisplayLabels{
    LabelSpec{"Label2", 0, 24, 297, 17, "", kSans975, kYellow, kLeft, false},
    LabelSpec{"rangelabel", 256, 24, 225, 17, "", kSans12, kYellow, kLeft, true},
    Indicator("Label19", 168, 48, 41, "HOLD"),
    Indicator("Label20", 216, 48, 34, "MEM"),
    LabelSpec{"Label5", 64, 48, 369, 113, "OFFLINE", {"Arial", 72, true}, kOfflineRed, kLeft, true},
    LabelSpec{"Label1", 96, 51, 57, 17, "", kSans975, kBlack, kLeft, true},
    LabelSpec{"Label4", 16, 56, 441, 97, "0.0000", {"Arial", 72}, kSystemText, kCentre, false},
    LabelSpec{"Label3", 432, 96, 89, 25, "UNIT", kSans135Bold, kBlack, kLeft, false},
    LabelSpec{"Label25", 216, 152, 225, 73, "0.000", {"Arial", 48}, kSystemText, kCentre, false},
    LabelSpec{"Label17", 40, 160, 93, 20, "hour:min", kSans12Bold, kBlack, kLeft, false, {}, true},
    Indicator("Label23", 184, 168, 31, "MAX"),
    LabelSpec{"Label26", 432, 176, 89, 33, "UNIT", kSans135Bold, kBlack, kLeft, false},
    Indicator("Label24", 184, 184, 27, "MIN"),
    LabelSpec{"Label16", 64, 184, 7, 29, ":", kSans18Bold, kBlack, kLeft, false, {}, true},
    LabelSpec{"Label18", 40, 189, 22, 24, "00", kSans135Bold, kBlack, kLeft, false, {}, true},
    LabelSpec{"Label21", 72, 189, 22, 23, "00", kSans135Bold, kBlack, kLeft, false, {}, true},
    Indicator("Label22", 184, 200, 31, "AVG"),
};

const std::array kMinMaxLabels{
    LabelSpec{"Label10", 32, 243, 27, 16, "MIN:", kSans975, kBlack, kLeft, true, {}, true},
    LabelSpec{"Label11", 184, 243, 31, 16, "MAX:", kSans975, kBlack, kLeft, true, {}, true},
};

// Axis labels beside the chart, level with their lines; Label6 ("0") stands at the zero line.
constexpr std::array kAxisLabelTops{313, 339, 364, 389, 439, 464, 489, 514};
constexpr int kZeroLabelTop = 413;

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

struct PageButtonEntry
{
    const char *name;
    int left;
    const char *toolTip;
};
constexpr int kPageButtonTop = 264;
const std::array kPageButtons{
    PageButtonEntry{"Picture2", 120, "first page"},
    PageButtonEntry{"Picture3", 184, "previous page"},
    PageButtonEntry{"Picture4", 248, "last page"},
    PageButtonEntry{"Picture5", 312, "next page"},
    PageButtonEntry{"Picture6", 376, "last page"},
};

// A plain filled rectangle standing for a line shape.
QWidget *MakeBlock(QWidget *parent, const QString &name, const QRect &geometry)
{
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

ShowForm::ShowForm(SharedState &state, SerialPortService &port, QWidget *parent)
    : QWidget(parent), m_state(state), m_port(port), m_background(PanelBackground())
{
    setObjectName(QStringLiteral("ShowForm"));
    setWindowTitle(QStringLiteral("Form1"));
    setFixedSize(kPanelWidth, kPanelHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Labels first: controls with windows of their own stand above every label.
    buildDisplayField();
    buildBarScale();
    buildMinMaxRow();
    buildChartArea();

    m_colonTimer = new QTimer(this);
    m_colonTimer->setObjectName(QStringLiteral("Timer1"));
    m_colonTimer->setInterval(kColonIntervalMs);
    connect(m_colonTimer, &QTimer::timeout, this, &ShowForm::colonTick);
}

ShowForm::~ShowForm()
{
    // A window closed while its combo has the focus makes the combo report a choice; by then
    // this object is half gone, so the combo must no longer reach it.
    m_combo->disconnect(this);
}

void ShowForm::buildDisplayField()
{
    MakeLabels(this, kDisplayLabels);
    // The replacement face sets "OFFLINE" wider than the 369 pixels it was drawn for; widen
    // the label from its left edge rather than cut the word off.
    QLabel *offline = label(QStringLiteral("Label5"));
    offline->resize(std::max(offline->width(), offline->sizeHint().width()), offline->height());
}

void ShowForm::buildBarScale()
{
    // 41 ticks across x 168..392, longer at every fifth and tenth; numbers and dots below.
    constexpr int kScaleLeft = 168, kScaleWidth = 224, kTicks = 41, kTickTop = 168;
    auto tickX = [](int i) { return kScaleLeft + int(std::lround(i * double(kScaleWidth) / 40)); };
    for (int i = 0; i < kTicks; ++i) {
        const int bottom = i % 10 == 0 ? 184 : (i % 5 == 0 ? 180 : 176);
        m_barScale << MakeBlock(this, QStringLiteral("Lineshow_%1").arg(i),
                                QRect(tickX(i), kTickTop, 2, bottom - kTickTop + 1));
    }
    for (int k = 0; k < 5; ++k) {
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
        m_barScale << MakePictureLabel(this, QStringLiteral("Shapeline_%1").arg(k),
                                       QRect(tickX(10 * k + 5) - 1, 192, 4, 4), dot);
    }
    m_barScale << MakeBlock(this, QStringLiteral("LineHH"), QRect(234, 173, 15, 1));
    for (QWidget *element : std::as_const(m_barScale))
        element->hide();
    MakePictureLabel(this, QStringLiteral("Picture7"), QRect(88, 48, 33, 17), DiodeSign())->hide();
    MakePictureLabel(this, QStringLiteral("Picture8"), QRect(128, 48, 33, 17), BeeperSign())
        ->hide();
}

void ShowForm::buildMinMaxRow()
{
    MakeLabels(this, kMinMaxLabels);

    auto makeBox = [this](const char *name, int left) {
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
    connect(m_reset, &QPushButton::clicked, this, &ShowForm::resetExtremes);
    connect(m_eeprom, &QPushButton::clicked, this, &ShowForm::requestEeprom);
}

void ShowForm::buildChartArea()
{
    MakeLabels(this, kChartAreaLabels);
    const QStringList captions = StripAxisCaptions(kDefaultFullScale);
    for (int k = 0; k < int(kAxisLabelTops.size()); ++k) {
        const LabelSpec entry{"",          0,      kAxisLabelTops[k], 41, 17, "", kSans825Bold,
                              kSystemText, kCentre};
        QLabel *axis = MakeLabel(this, entry);
        axis->setObjectName(QStringLiteral("Label8_%1").arg(k));
        axis->setText(captions.value(k));
        m_axisLabels << axis;
    }
    for (int k = 0; k < 3; ++k)
        m_pageLabels << findChild<QLabel *>(QStringLiteral("Label7_%1").arg(k));

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert); // a typed text never joins the list
    m_combo->setFont(MakeFont(kSans825));
    m_combo->setGeometry(40, 264, 73, 21);
    m_combo->setCompleter(nullptr); // typed text stays as typed, never completed to an entry
    m_combo->addItems(FullScaleEntries());
    const QString initial = QString::number(kDefaultFullScale);
    m_combo->setCurrentIndex(m_combo->findText(initial));
    m_combo->setEditText(initial);
    connect(m_combo, &QComboBox::activated, this, [this] { Combo1_Click(); });

    for (int i = 0; i < int(kPageButtons.size()); ++i) {
        const PageButtonEntry &entry = kPageButtons[i];
        auto *button = new PageButton(i + 1, this);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setToolTip(QString::fromLatin1(entry.toolTip));
        button->move(entry.left, kPageButtonTop);
        const int number = i + 2;
        connect(button, &PageButton::clicked, this, [this, number] { Q_EMIT pageCommand(number); });
    }

    m_chart = new StripChart(m_state, this);
    m_chart->move(40, 296);

    const QImage magnifier = MagnifierPicture();
    auto *graph = new PressButton(magnifier, magnifier, true, this);
    graph->setObjectName(QStringLiteral("Image1"));
    graph->move(452, 336);
    connect(graph, &PressButton::clicked, this, &ShowForm::graphRequested);

    auto *smaller = new PressButton(ScaleArrowPicture(2), ScaleArrowPicture(3), true, this);
    smaller->setObjectName(QStringLiteral("Image2"));
    smaller->move(452, 384);
    connect(smaller, &PressButton::clicked, this, [this] { Q_EMIT scaleStep(2); });

    auto *larger = new PressButton(ScaleArrowPicture(4), ScaleArrowPicture(1), true, this);
    larger->setObjectName(QStringLiteral("Image3"));
    larger->move(452, 432);
    connect(larger, &PressButton::clicked, this, [this] { Q_EMIT scaleStep(3); });
}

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
    painter.drawImage(0, 0, m_background);
}

void ShowForm::setElementVisible(const char *name, bool visible)
{
    if (QWidget *widget = findChild<QWidget *>(QString::fromLatin1(name)))
        widget->setVisible(visible);
}

void ShowForm::setOnlinePresentation()
{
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
    m_colonTimer->stop();
    for (const char *name : {"Label3", "Label4", "Label25", "Label26"})
        setElementVisible(name, false);
    for (QWidget *element : std::as_const(m_barScale))
        element->hide();
}

void ShowForm::setPageLabels(int pageStart)
{
    const std::array numbers{pageStart, pageStart + 49, pageStart + 99};
    for (int k = 0; k < 3; ++k)
        m_pageLabels[k]->setText(QString::number(numbers[k]));
}

void ShowForm::RedrawStripChart()
{
    m_chart->update();
}

void ShowForm::Combo1_Clicktwo()
{
    const int fullScale = StripFullScaleForText(m_combo->currentText());
    m_state.YRange = fullScale;
    const QStringList captions = StripAxisCaptions(fullScale, QLocale());
    for (int k = 0; k < m_axisLabels.size(); ++k)
        m_axisLabels[k]->setText(captions.value(k));
    RedrawStripChart();
}

void ShowForm::Combo1_Click()
{
    Combo1_Clicktwo();
    Q_EMIT fullScaleChosen(m_combo->currentText());
}

void ShowForm::colonTick()
{
    setElementVisible("Label16", label(QStringLiteral("Label16"))->isHidden());
}

void ShowForm::resetExtremes()
{
    m_textMax->setText(QStringLiteral("0"));
    m_textMin->setText(QStringLiteral("0"));
    m_state.varmax = kUnsetExtreme;
    m_state.varmin = kUnsetExtreme;
}

void ShowForm::requestEeprom()
{
    m_port.Output(QByteArray(1, char(kEepromRequest)));
}
