#include "graphform.h"

#include "graphartwork.h"
#include "graphcursorline.h"
#include "graphplot.h"

#include "core/fullscale.h"
#include "ui/common/buttonartwork.h"
#include "ui/common/labeltable.h"
#include "ui/common/pressbutton.h"
#include "ui/common/uifonts.h"

#include <QApplication>
#include <QComboBox>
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
    GraphForm::PageCommand command;
};

const PageButtonEntry kPageButtons[] = {
    {"imgbtnfirst", 152, 1, GraphForm::FirstPage},
    {"imgbtnleft", 224, 2, GraphForm::PreviousPage},
    {"imgbtncenter", 296, 3, GraphForm::NewestPage},
    {"imgbtnright", 368, 4, GraphForm::NextPage},
    {"imgbtnend", 440, 5, GraphForm::NewestPage},
};
constexpr int kPageButtonTop = 13;

} // namespace

GraphForm::GraphForm(SharedState &state, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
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

    m_plot = new GraphPlot(m_state, this);
    m_plot->move(56, 40);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setEditable(true);
    // Typed texts are full-scales to apply, not new list entries, and are never completed.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setCompleter(nullptr);
    m_combo->setFont(MakeFont(kControlFont));
    m_combo->setGeometry(56, 13, 73, 21);
    m_combo->addItems(FullScaleEntries());
    m_combo->setCurrentIndex(m_combo->findText(QString::number(kDefaultFullScale)));
    // Only a pick from the list is a user's choice; texts set by code do not come here.
    connect(m_combo, &QComboBox::activated, this, [this] { Combo1_Click(); });

    buildLabels();
    buildButtons();
    buildReadout();
}

GraphForm::~GraphForm()
{
    // A window closed while its combo has the focus makes the combo report a choice; by then
    // this object is half gone, so the combo must no longer reach it.
    m_combo->disconnect(this);
}

void GraphForm::buildLabels()
{
    MakeLabels(this, kLabels);
}

void GraphForm::buildButtons()
{
    for (const PageButtonEntry &entry : kPageButtons) {
        auto *button = new PressButton(PageButtonFace(entry.raisedPicture),
                                       PageButtonFace(entry.raisedPicture + 5), false, this);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->move(entry.left, kPageButtonTop);
        const int command = entry.command;
        connect(button, &PressButton::clicked, this,
                [this, command] { Q_EMIT pageCommand(command); });
    }

    auto *smaller = new PressButton(ScaleArrowPicture(2), ScaleArrowPicture(3), true, this);
    smaller->setObjectName(QStringLiteral("Image2"));
    smaller->move(768, 240);
    connect(smaller, &PressButton::clicked, this, [this] { Q_EMIT scaleStep(SmallerScale); });

    auto *larger = new PressButton(ScaleArrowPicture(4), ScaleArrowPicture(1), true, this);
    larger->setObjectName(QStringLiteral("Image3"));
    larger->move(768, 296);
    connect(larger, &PressButton::clicked, this, [this] { Q_EMIT scaleStep(LargerScale); });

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
    // Made first so the boxes stand above the line and stay readable where they cross it.
    auto *line = new GraphCursorLine(area);
    line->setObjectName(QStringLiteral("Line1"));
    line->moveToX(424);
    line->hide();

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
    for (const LabelSpec &entry : readout) {
        QLabel *box = MakeLabel(area, entry);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void GraphForm::showCentered()
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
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
    // captions: elements 0..7, then 9..16.
    for (int k = 0; k < 8; ++k) {
        const int top = k;
        const int bottom = 16 - k;
        if (QLabel *l = label(QStringLiteral("Label8_%1").arg(top))) l->setText(captions.value(k));
        if (QLabel *l = label(QStringLiteral("Label8_%1").arg(bottom)))
            l->setText(captions.value(15 - k));
    }
}

void GraphForm::RedrawGraph()
{
    m_plot->update();
}

void GraphForm::Combo1_Clicktwo()
{
    SetGraphScale(m_combo->currentText());
    RedrawGraph();
}

void GraphForm::Combo1_Click()
{
    const QString text = m_combo->currentText();
    SetGraphScale(text);
    RedrawGraph();
    Q_EMIT fullScaleChosen(text);
}

void GraphForm::setPageLabels(int pageStart)
{
    label(QStringLiteral("numlabel1_0"))->setText(QString::number(pageStart));
    label(QStringLiteral("numlabel1_1"))->setText(QString::number(pageStart + 49));
    label(QStringLiteral("numlabel1_2"))->setText(QString::number(pageStart + 99));
}
