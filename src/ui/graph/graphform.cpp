/*
 * Builds the graph window: a fixed-size grey window holding a ChartView at (56, 40) with its axis,
 * page-number and readout labels. The full-scale box, the page and step buttons, the page keys and
 * the readout are handed to a TrendControls that does their work. The constructor's order matters.
 * setChart comes before buildReadout, whose setReadout connects the chart. The box is added before
 * setTabOrder uses it. The Print button only emits printRequested. The accessors read the labels
 * back as captions.
 */
#include "graphform.h"

#include "graphartwork.h"

#include "core/chartmath.h"
#include "core/fullscale.h"
#include "ui/common/buttonartwork.h"
#include "ui/common/chartview.h"
#include "ui/common/fullscalecombo.h"
#include "ui/common/labeltable.h"
#include "ui/common/pressbutton.h"
#include "ui/common/uifonts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

namespace {

const QColor kFormBackground(192, 192, 192);
// All fonts are given as FontSpec by face name, and MakeFont maps them onto installed faces.
constexpr FontSpec kAxisFont{"MS Sans Serif", 8.25, true};
constexpr FontSpec kControlFont{"MS Sans Serif", 8.25, false};
constexpr FontSpec kReadoutFont{"MS Sans Serif", 13.5, true};
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTop;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignTop;

// Axis labels stand level with grid lines 0..7 and 9..16; Label6 holds the zero line.
const LabelSpec kLabels[] = {
    {"Label8_8", 32, 16, 17, 17, "Y:", {"MS Sans Serif", 9.75, true}, QColor()},
    {"Label8_0", 8, 65, 41, 17, "400", kAxisFont, QColor(), kRight},
    {"Label8_1", 8, 92, 41, 17, "350", kAxisFont, QColor(), kRight},
    {"Label8_2", 8, 119, 41, 17, "300", kAxisFont, QColor(), kRight},
    {"Label8_3", 8, 146, 41, 17, "250", kAxisFont, QColor(), kRight},
    {"Label8_4", 8, 173, 41, 17, "200", kAxisFont, QColor(), kRight},
    {"Label8_5", 8, 200, 41, 17, "150", kAxisFont, QColor(), kRight},
    {"Label8_6", 8, 227, 41, 17, "100", kAxisFont, QColor(), kRight},
    {"Label8_7", 8, 256, 41, 17, "50", kAxisFont, QColor(), kRight},
    {"Label6", 40, 282, 9, 17, "0", kAxisFont, QColor()},
    {"Label8_9", 8, 309, 41, 17, "-50", kAxisFont, QColor(), kRight},
    {"Label8_10", 8, 336, 41, 17, "-100", kAxisFont, QColor(), kRight},
    {"Label8_11", 8, 363, 41, 17, "-150", kAxisFont, QColor(), kRight},
    {"Label8_12", 8, 390, 41, 17, "-200", kAxisFont, QColor(), kRight},
    {"Label8_13", 8, 417, 41, 17, "-250", kAxisFont, QColor(), kRight},
    {"Label8_14", 8, 444, 41, 17, "-300", kAxisFont, QColor(), kRight},
    {"Label8_15", 8, 471, 41, 17, "-350", kAxisFont, QColor(), kRight},
    {"Label8_16", 8, 498, 41, 17, "-400", kAxisFont, QColor(), kRight},
    {"numlabel1_0", 56, 544, 57, 17, "1", kAxisFont, QColor(Qt::black), kLeft},
    {"numlabel1_1", 376, 544, 57, 17, "50", kAxisFont, QColor(Qt::black), kCentre},
    {"numlabel1_2", 704, 544, 57, 17, "100", kAxisFont, QColor(Qt::black), kRight},
};

// Pictures 1..5 at rest, 6..10 pressed; the button's own size.
TrendControls::PageButton PageButton(const char *name, int left, int face, const char *accessible,
                                     PageCommand command)
{
    // A zero size makes the rectangle empty, so TrendControls gives the button its own size. y 13
    // puts it on the same row as the full-scale box and Print. The accessible name also serves as
    // the tooltip, and no lit picture is given.
    return {name,
            QRect(left, 13, 0, 0),
            PageButtonFace(face),
            PageButtonFace(face + 5),
            QImage(),
            accessible,
            accessible,
            command};
}

// Both step buttons sit at x 768, 56 pixels apart.
const std::array<TrendControls::StepButton, 2> kStepButtons{{
    {"Image2", {768, 240}, ScaleStep::Smaller},
    {"Image3", {768, 296}, ScaleStep::Larger},
}};

TrendControls::ScaleRule GraphScaleRule()
{
    // Wraps the graph's own full-scale reading and captions in the shape TrendControls takes.
    return {[](const QString &text) { return GraphFullScaleForText(text); },
            [](int fullScale) { return GraphAxisCaptions(fullScale); }};
}

} // namespace

// The flags keep only a title and a close button. m_trend installs its key filter on this window
// while it is being built.
GraphForm::GraphForm(SharedState &state, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_state(state), m_trend(state, GraphScaleRule(), this)
{
    setObjectName(QStringLiteral("GraphForm"));
    setWindowTitle(QStringLiteral("Graph"));
    setWindowIcon(GraphWindowIcon());
    // The window deletes itself when closed, so nothing may keep a pointer to it past closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kClientWidth, kClientHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFormBackground);
    setPalette(pal);
    // Without auto-fill the palette's Window colour would not paint the background.
    setAutoFillBackground(true);

    m_plot = new ChartView(m_state, kGraphGeometry, this);
    m_plot->move(56, 40);
    // setChart comes before anything that uses the chart through m_trend.
    m_trend.setChart(m_plot);
    m_trend.addFullScaleBox(QRect(56, 13, 73, 21));

    buildLabels();
    buildButtons();
    buildReadout();
    // The plot has the focus first, so the page keys work from the start.
    setTabOrder(m_plot, m_trend.fullScaleBox());
    m_plot->setFocus();
}

GraphForm::~GraphForm() = default;

void GraphForm::setCommandMenu(QMenu *menu)
{
    m_commandMenu = menu;
    // Only with a menu does the plot ask for a custom context menu; without one it goes back to
    // the default handling.
    m_plot->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    // The earlier connection is dropped first, so calling this again does not open a second popup.
    disconnect(m_plot, &QWidget::customContextMenuRequested, this, nullptr);
    connect(m_plot, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu is checked when the request comes, and the point is mapped from the plot's
        // coordinates to the screen's.
        if (m_commandMenu) m_commandMenu->popup(m_plot->mapToGlobal(at));
    });
}

void GraphForm::buildLabels()
{
    MakeLabels(this, kLabels);
    // Label8_8 is the "Y:" caption and is skipped. That leaves 16 labels, from index 0 ("400",
    // Label8_0) to index 15 ("-400", Label8_16), with the zero label kept apart.
    for (int k = 0; k <= 16; ++k)
        if (k != 8) m_axisLabels << label(QStringLiteral("Label8_%1").arg(k));
    m_trend.setAxisLabels(m_axisLabels);
    // The page numbers at the left, centre and right under the plot.
    for (int k = 0; k < 3; ++k)
        m_pageLabels[std::size_t(k)] = label(QStringLiteral("numlabel1_%1").arg(k));
    m_zeroLabel = label(QStringLiteral("Label6"));
}

void GraphForm::buildButtons()
{
    const std::array pageButtons{
        PageButton("imgbtnfirst", 152, 1, "first page", PageCommand::FirstPage),
        PageButton("imgbtnleft", 224, 2, "previous page", PageCommand::PreviousPage),
        PageButton("imgbtncenter", 296, 3, "newest page", PageCommand::NewestPage),
        PageButton("imgbtnright", 368, 4, "next page", PageCommand::NextPage),
        PageButton("imgbtnend", 440, 5, "newest page", PageCommand::NewestPage),
    };
    m_trend.addPageButtons(pageButtons);
    m_trend.addStepButtons(kStepButtons);

    auto *print = new QPushButton(QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("Command1"));
    print->setFont(MakeFont(kControlFont));
    print->setGeometry(512, 13, 81, 21);
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &GraphForm::printRequested);
}

void GraphForm::buildReadout()
{
    QWidget *area = m_plot->drawingArea();
    m_plot->makeCursorLine(QColor(0, 0, 255), 496, 424);

    // Each box has its own background: the menu palette's window colour, the application palette's
    // base colour, and white.
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor black(Qt::black);
    const LabelSpec readout[] = {
        {"Label1", 288, 0, 211, 26, "0000", kReadoutFont, black, kLeft, false, menu, false, true},
        {"Label2", 288, 168, 203, 26, "0000", kReadoutFont, black, kLeft, false, window, false,
         true},
        {"Label3", 296, 468, 211, 26, "0000", kReadoutFont, black, kLeft, false,
         QColor(255, 255, 255), false, true},
    };
    QList<QLabel *> boxes;
    // The boxes are children of the drawing area, so they are drawn over the plot.
    for (const LabelSpec &box : readout)
        boxes << MakeLabel(area, box);
    m_plot->setReadoutBoxes(kGraphReadoutBoxes, boxes);
    // Low on the chart the data box meets the time box, high up the function box: the value
    // is what the user points for, so it stays on top.
    boxes[1]->raise();
    // The three boxes go in the order function, data, time that TrendControls expects.
    m_trend.setReadout(boxes[0], boxes[1], boxes[2]);
}

void GraphForm::showCentered(const QWidget *over)
{
    // The screen is the given widget's screen, else this window's, else the primary screen. With
    // none at all, the window is shown where it stands.
    QScreen *screen = over ? over->screen() : this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        // A window's position is that of its frame.
        QRect frame = frameGeometry();
        // The available geometry leaves out panels, so the window centres on the usable part of
        // the screen.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

QLabel *GraphForm::label(const QString &objectName) const
{
    // findChild searches every descendant by object name and gives null when none matches.
    return findChild<QLabel *>(objectName);
}

QWidget *GraphForm::Picture1() const
{
    return m_plot;
}

QWidget *GraphForm::drawingArea() const
{
    return m_plot->drawingArea();
}

void GraphForm::RedrawGraph()
{
    m_plot->redraw();
}

void GraphForm::setPageLabels(int pageStart)
{
    // pageStart is passed straight through to number the three page labels.
    SetPageNumbers(m_pageLabels, pageStart);
}

QStringList GraphForm::scaleCaptions() const
{
    QStringList captions;
    // The zero label goes in just before index 8 (Label8_9, "-50"), so 16 axis labels give 17
    // captions from "400" down through "50", "0", "-50" to "-400".
    for (int k = 0; k < m_axisLabels.size(); ++k) {
        if (k == 8) captions.append(m_zeroLabel->text());
        captions.append(m_axisLabels[k]->text());
    }
    return captions;
}

QStringList GraphForm::pageNumberCaptions() const
{
    QStringList captions;
    // The three page numbers, left to right.
    for (const QLabel *number : m_pageLabels)
        captions.append(number->text());
    return captions;
}
