#include "dataform.h"

#include "readingcelldelegate.h"
#include "readingtablemodel.h"
#include "readingtableview.h"
#include "steadyscrollbar.h"
#include "tableartwork.h"

#include "core/clock.h"
#include "core/meterframe.h"
#include "core/sharedstate.h"
#include "core/texts.h"
#include "ui/common/inkupdate.h"
#include "ui/common/labeltable.h"
#include "ui/common/uifonts.h"

#include <algorithm>
#include <array>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <string_view>

namespace {

constexpr FontSpec kLabelFont{"MS Sans Serif", 12, true};
constexpr FontSpec kTableFont{"Arial", 9.75, false};

// The clock label sits 80 twips (5.33 px) lower than drawn, as the load moves it.
constexpr int kClockLabelTop = 581;

const std::array<LabelSpec, 4> kLabels = {{
    {"Label3", 128, 40, 65, 25, "DataNo.", kLabelFont, Qt::black},
    {"Label4", 208, 40, 97, 25, "0", kLabelFont, Qt::black},
    {"Label2", 312, 40, 105, 25, "", kLabelFont, Qt::black}, // text from the log's capacity
    {"Label1", 240, kClockLabelTop, 201, 25, "", kLabelFont, Qt::black,
     Qt::AlignHCenter | Qt::AlignTop},
}};

struct ToolbarEntry
{
    const char *key;
    int image; // index into the picture list
    const char *toolTip;
};

const std::array<ToolbarEntry, 4> kToolbarButtons = {{
    {"new", 0, "New"},
    {"save", 1, "Save"},
    {"to_xls", 2, "Export to CSV"},
    {"print", 3, "Print"},
}};

constexpr QRect kToolbarRect(16, 32, 94, 26);
constexpr QRect kGridRect(16, 64, 401, 505);
constexpr QSize kToolButtonSize(23, 22);
constexpr int kMenuButtonWidth = 16;
constexpr int kCellSpare = 2; // pixels beyond what a text needs, against rounding

} // namespace

DataForm::DataForm(const Clock &clock, QWidget *parent)
    : QWidget(parent), m_clock(clock),
      m_background(*this, [this](QPainter &painter) { PaintTableBackground(painter, size()); })
{
    setObjectName(QStringLiteral("DataForm"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kWidth, kHeight);
    move(kLeft, kTop);

    buildLabels();
    buildToolbar();
    buildTable();

    const QDateTime now = m_clock.now();
    m_clockLabel->setText(DateTimeText(now) + QLatin1Char(' ') + LongTimeText(now.time()));

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(kClockInterval);
    connect(m_timer, &QTimer::timeout, this, &DataForm::clockTick);
    m_timer->start();
}

void DataForm::buildLabels()
{
    for (const LabelSpec &entry : kLabels) {
        QLabel *label = MakeLabel(this, entry);
        if (label->objectName() == QLatin1String("Label4")) m_countLabel = label;
        if (label->objectName() == QLatin1String("Label1")) m_clockLabel = label;
        if (label->objectName() == QLatin1String("Label2"))
            label->setText(QStringLiteral("MAX:  ") + QString::number(MaxLogSize));
    }
}

void DataForm::buildToolbar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setGeometry(kToolbarRect);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(0);
    for (const ToolbarEntry &entry : kToolbarButtons) {
        const QString key = QString::fromLatin1(entry.key);
        auto *button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("Toolbar1_") + key);
        button->setProperty("key", key);
        button->setIcon(QIcon(ToolbarIcon(entry.image)));
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(kToolButtonSize);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QString::fromLatin1(entry.toolTip));
        button->setAccessibleName(button->toolTip()); // says its action to screen readers
        connect(button, &QToolButton::clicked, this,
                [this, key] { Q_EMIT toolbarButtonClicked(key); });
        layout->addWidget(button);
        m_toolButtons.append(button);
    }
    layout->addStretch();

    // Beside the bar rather than in it: the bar keeps its size, and the gap before the count's
    // caption holds a narrow arrow button.
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setGeometry(kToolbarRect.left() +
                                  int(kToolbarButtons.size()) * kToolButtonSize.width() + 1,
                              kToolbarRect.top() + 2, kMenuButtonWidth, kToolButtonSize.height());
    m_menuButton->setArrowType(Qt::DownArrow);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setFocusPolicy(Qt::NoFocus);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setToolTip(QStringLiteral("More commands"));
    m_menuButton->setAccessibleName(m_menuButton->toolTip());
    m_menuButton->hide();
}

void DataForm::setCommandMenu(QMenu *menu)
{
    m_commandMenu = menu;
    m_menuButton->setMenu(menu);
    m_menuButton->setVisible(menu != nullptr);
    m_grid->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

void DataForm::buildTable()
{
    m_model = new ReadingTableModel(this);
    m_grid = new ReadingTableView(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setGeometry(kGridRect);
    m_grid->setFont(MakeFont(kTableFont));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new ReadingCellDelegate(m_grid));
    m_grid->setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, m_grid));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(false);
    m_grid->setCornerButtonEnabled(false);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (m_commandMenu) m_commandMenu->popup(m_grid->viewport()->mapToGlobal(at));
    });

    const int rowHeight = m_grid->fontMetrics().height() + 4;
    QHeaderView *rows = m_grid->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);

    QHeaderView *headings = m_grid->horizontalHeader();
    headings->setSectionResizeMode(QHeaderView::Fixed);
    headings->setSectionsClickable(false);
    headings->setSectionsMovable(false);
    headings->setHighlightSections(false);
    headings->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    headings->setFixedHeight(rowHeight + 2);
    headings->setStretchLastSection(false);
    fitColumns(UnitSigns::Later);
}

// Widths from the widest text each column can hold in the user's locale, so that no realistic
// cell is cut short; the slack, if any, is shared out. Where the texts cannot all fit beside
// the vertical scroll bar, the table scrolls sideways rather than eliding them.
// The panel's face has no ℃ or ℉: measuring them loads a fallback face that nothing on the first
// frame draws, so they are measured right after it. The heading UNIT is wider than either sign
// in any usual face, and then the widths stay as they are.
void DataForm::fitColumns(UnitSigns unitSigns)
{
    const QFontMetrics metrics(m_grid->font());
    const QStyle *style = m_grid->style();
    // An item view keeps a text margin on either side of a cell's text and the grid line takes
    // one more pixel; a heading keeps its own margin.
    const int cellPadding =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1) + 1 +
        kCellSpare;
    const int headingPadding =
        2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_grid->horizontalHeader()) +
        kCellSpare;
    auto fit = [&](const QString &heading, const QStringList &cells) {
        int width = metrics.horizontalAdvance(heading) + headingPadding;
        for (const QString &text : cells)
            width = std::max(width, metrics.horizontalAdvance(text) + cellPadding);
        return width;
    };

    QStringList types;
    for (int code = 1; code <= 7; ++code)
        types << TypeTextForCode(code);
    const QString extreme = FormatTenths(-6553.5);
    // Month names and the day half vary in width; digits of one font are as wide as each other.
    QStringList times;
    for (int month = 1; month <= 12; ++month)
        for (int hour : {10, 22})
            times << RecordTimeText(QDateTime(QDate(2028, month, 28), QTime(hour, 58, 58)));

    std::array<int, ReadingTableModel::kColumnCount> widths = {
        fit(QStringLiteral("NO."), {QString::number(MaxLogSize)}),
        fit(QStringLiteral("FUNC"), types),
        fit(QStringLiteral("DATA"),
            {extreme + QLatin1Char('/') + extreme, QStringLiteral("OL/OL")}),
        fit(QStringLiteral("UNIT"),
            unitSigns == UnitSigns::Measured
                ? QStringList{kDegreeCelsius, kDegreeFahrenheit, QStringLiteral("K")}
                : QStringList{QStringLiteral("K")}),
        fit(QStringLiteral("TIME"), times),
    };
    const int available = m_grid->width() - 2 * m_grid->frameWidth() -
                          style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    int used = 0;
    for (int width : widths)
        used += width;
    if (used < available) {
        // The slack goes to DATA and TIME, whose texts vary most with the locale.
        const int slack = available - used;
        widths[2] += slack / 2;
        widths[4] += slack - slack / 2;
    }
    for (int col = 0; col < ReadingTableModel::kColumnCount; ++col)
        m_grid->horizontalHeader()->resizeSection(col, widths[static_cast<std::size_t>(col)]);
}

void DataForm::ResetTable()
{
    m_model->resetTable();
}

QTableView *DataForm::table() const
{
    return m_grid;
}

void DataForm::addReading(int count, TableRow row)
{
    showReadingCount(count);
    m_model->insertTopRow(std::move(row));
    m_grid->layoutNow();
}

void DataForm::showReadings(std::vector<TableRow> oldestFirst)
{
    m_model->resetTable();
    showReadingCount(static_cast<int>(oldestFirst.size()));
    m_model->insertTopRows(std::move(oldestFirst));
    m_grid->scrollToTop();
}

void DataForm::showReadingCount(int count)
{
    SetTextInInk(m_countLabel, QString::number(count));
}

QString DataForm::clockText() const
{
    return m_clockLabel->text();
}

void DataForm::clockTick()
{
    m_clockLabel->setText(DateTimeText(m_clock.now()));
}

void DataForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_background.paint(painter);
    if (m_unitSignsFitted) return;
    m_unitSignsFitted = true;
    QMetaObject::invokeMethod(
        this, [this] { fitColumns(UnitSigns::Measured); }, Qt::QueuedConnection);
}
