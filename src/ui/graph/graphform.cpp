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
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

const QColor kFormBackground(192, 192, 192);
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

struct PageButtonEntry
{
    const char *name;
    int left;
    int raisedPicture;
    PageCommand command;
    const char *accessibleName;
};

const PageButtonEntry kPageButtons[] = {
    {"imgbtnfirst", 152, 1, PageCommand::FirstPage, "first page"},
    {"imgbtnleft", 224, 2, PageCommand::PreviousPage, "previous page"},
    {"imgbtncenter", 296, 3, PageCommand::NewestPage, "newest page"},
    {"imgbtnright", 368, 4, PageCommand::NextPage, "next page"},
    {"imgbtnend", 440, 5, PageCommand::NewestPage, "newest page"},
};
constexpr int kPageButtonTop = 13;

struct StepButtonEntry
{
    const char *name;
    int top;
    int raisedPicture;
    int pressedPicture;
    ScaleStep step;
    const char *accessibleName;
};
const StepButtonEntry kStepButtons[] = {
    {"Image2", 240, 2, 3, ScaleStep::Smaller, "smaller full scale"},
    {"Image3", 296, 4, 1, ScaleStep::Larger, "larger full scale"},
};
constexpr int kStepButtonLeft = 768;

} // namespace

GraphForm::GraphForm(SharedState &state, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_state(state)
{
    setObjectName(QStringLiteral("GraphForm"));
    setWindowTitle(QStringLiteral("Graph"));
    setWindowIcon(GraphWindowIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kClientWidth, kClientHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFormBackground);
    setPalette(pal);
    setAutoFillBackground(true);

    m_plot = new ChartView(m_state, kGraphGeometry, this);
    m_plot->move(56, 40);

    m_combo = MakeFullScaleCombo(this, QRect(56, 13, 73, 21));
    // Only a pick from the list is a user's choice; texts set by code do not come here.
    connect(m_combo, &QComboBox::activated, this, &GraphForm::applyFullScale);

    buildLabels();
    buildButtons();
    buildReadout();
    // The plot has the focus first, so the page keys work from the start.
    setTabOrder(m_plot, m_combo);
    m_plot->setFocus();
}

GraphForm::~GraphForm()
{
    // Children still report while this window is destroyed (a combo with the focus reports a
    // choice, a chart tracking the pointer hides its readout); by then this object is half
    // gone, so they must no longer reach it.
    m_combo->disconnect(this);
    m_plot->disconnect(this);
}

void GraphForm::buildLabels()
{
    MakeLabels(this, kLabels);
    for (int k = 0; k < 8; ++k) {
        m_axisLabels[std::size_t(k)] = label(QStringLiteral("Label8_%1").arg(k));
        m_axisLabels[std::size_t(8 + k)] = label(QStringLiteral("Label8_%1").arg(9 + k));
    }
    for (int k = 0; k < 3; ++k)
        m_pageLabels[std::size_t(k)] = label(QStringLiteral("numlabel1_%1").arg(k));
    m_zeroLabel = label(QStringLiteral("Label6"));
}

void GraphForm::buildButtons()
{
    for (const PageButtonEntry &entry : kPageButtons) {
        auto *button = new PressButton(this);
        button->setPictures(PageButtonFace(entry.raisedPicture),
                            PageButtonFace(entry.raisedPicture + 5));
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setAccessibleName(QString::fromLatin1(entry.accessibleName));
        button->setToolTip(QString::fromLatin1(entry.accessibleName));
        button->setGeometry(QRect(QPoint(entry.left, kPageButtonTop), button->sizeHint()));
        const PageCommand command = entry.command;
        connect(button, &PressButton::clicked, this,
                [this, command] { Q_EMIT pageCommand(command); });
    }

    for (const StepButtonEntry &entry : kStepButtons) {
        auto *button = new PressButton(this);
        button->setPictures(ScaleArrowPicture(entry.raisedPicture),
                            ScaleArrowPicture(entry.pressedPicture));
        button->setFramed(true);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setAccessibleName(QString::fromLatin1(entry.accessibleName));
        button->setToolTip(QString::fromLatin1(entry.accessibleName));
        button->setGeometry(QRect(QPoint(kStepButtonLeft, entry.top), button->sizeHint()));
        const ScaleStep step = entry.step;
        connect(button, &PressButton::clicked, this, [this, step] { stepFullScale(step); });
    }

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
    for (std::size_t i = 0; i < m_readout.size(); ++i)
        m_readout[i] = MakeLabel(area, readout[i]);
    m_plot->setReadoutBoxes(kGraphReadoutBoxes, {m_readout[0], m_readout[1], m_readout[2]});
    // Low on the chart the data box meets the time box, high up the function box: the value
    // is what the user points for, so it stays on top.
    m_readout[1]->raise();
    connect(m_plot, &ChartView::readoutChanged, this, &GraphForm::showReading);
}

void GraphForm::showCentered(const QWidget *over)
{
    QScreen *screen = over ? over->screen() : this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        // A window's position is that of its frame.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

QLabel *GraphForm::label(const QString &objectName) const
{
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

void GraphForm::SetGraphScale(const QString &text)
{
    m_state.YRange = GraphFullScaleForText(text);
    const QStringList captions = GraphAxisCaptions(m_state.YRange);
    for (std::size_t k = 0; k < m_axisLabels.size(); ++k)
        m_axisLabels[k]->setText(captions.value(int(k)));
}

void GraphForm::RedrawGraph()
{
    m_plot->redraw();
}

void GraphForm::applyPassedFullScale()
{
    SetGraphScale(m_combo->currentText());
    RedrawGraph();
}

void GraphForm::applyFullScale()
{
    const QString text = m_combo->currentText();
    SetGraphScale(text);
    RedrawGraph();
    Q_EMIT fullScaleChosen(text);
}

void GraphForm::stepFullScale(ScaleStep step)
{
    const std::optional<QString> next = StepFullScale(m_combo->currentText(), step);
    if (!next) return;
    if (*next != m_combo->currentText()) ShowFullScaleText(m_combo, *next);
    applyFullScale();
}

void GraphForm::setPageLabels(int pageStart)
{
    SetPageNumbers(m_pageLabels, pageStart);
}

void GraphForm::showReading(int reading)
{
    if (reading > 0) {
        const DataRecord &record = m_state.record(reading);
        m_readout[0]->setText(record.FuncText);
        m_readout[1]->setText(record.DataText + record.UnitText);
        m_readout[2]->setText(record.TimeText);
    } else {
        for (QLabel *box : m_readout)
            box->clear();
    }
}

void GraphForm::keyPressEvent(QKeyEvent *event)
{
    const std::optional<PageCommand> command = PageCommandForKey(event->key());
    if (command && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Q_EMIT pageCommand(*command);
        return;
    }
    QWidget::keyPressEvent(event);
}

QStringList GraphForm::scaleCaptions() const
{
    QStringList captions;
    for (std::size_t k = 0; k < m_axisLabels.size(); ++k) {
        if (k == 8) captions.append(m_zeroLabel->text());
        captions.append(m_axisLabels[k]->text());
    }
    return captions;
}

QStringList GraphForm::pageNumberCaptions() const
{
    QStringList captions;
    for (const QLabel *number : m_pageLabels)
        captions.append(number->text());
    return captions;
}
