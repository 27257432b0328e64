#include "readingtableview.h"

#include <QHeaderView>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <utility>

ReadingTableView::ReadingTableView(QWidget *parent) : QTableView(parent)
{
    // The base class draws its grid with a pen one pixel wide, which a scale of 1.25 turns into
    // lines of one and two device pixels by turns; paintGrid draws it instead.
    setGridStyle(Qt::NoPen);
}

void ReadingTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event); // the cells, with the gaps between them left for the grid
    if (showGrid()) paintGrid(event->region());
}

namespace {

// A line one pixel wide (rect is one pixel high or wide) filled as whole device pixels: as
// thick as the scale's whole part, from the device pixel its top left falls on.
void FillGridLine(QPainter &painter, const QRect &line, const QColor &colour)
{
    const QTransform toDevice = painter.deviceTransform();
    const int thickness = std::max(1, int(painter.device()->devicePixelRatio()));
    const QRectF mapped = toDevice.mapRect(QRectF(line));
    const int left = int(std::lround(mapped.left()));
    const int top = int(std::lround(mapped.top()));
    QRect device;
    if (line.height() == 1)
        device = QRect(QPoint(left, top),
                       QPoint(int(std::lround(mapped.right())) - 1, top + thickness - 1));
    else
        device = QRect(QPoint(left, top),
                       QPoint(left + thickness - 1, int(std::lround(mapped.bottom())) - 1));
    painter.fillRect(toDevice.inverted().mapRect(QRectF(device)), colour);
}

} // namespace

// Where the base class would draw its grid (left to right, as this table is): below each row
// and right of each column, as far as the rows and columns reach.
void ReadingTableView::paintGrid(const QRegion &region)
{
    const QHeaderView *rows = verticalHeader();
    const QHeaderView *columns = horizontalHeader();
    if (!model() || rows->count() == 0 || columns->count() == 0) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const QRect table(0, 0, columns->length() - columns->offset(), rows->length() - rows->offset());

    QPainter painter(viewport());
    painter.setClipRegion(region);
    for (const QRect &dirty : region) {
        const QRect area = dirty & table;
        if (area.isEmpty()) continue;
        const int firstRow = std::max(0, rows->visualIndexAt(area.top()));
        for (int visual = firstRow; visual < rows->count(); ++visual) {
            const int row = rows->logicalIndex(visual);
            if (rows->isSectionHidden(row)) continue;
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            if (y > area.bottom()) break;
            if (y >= area.top())
                FillGridLine(painter, QRect(area.left(), y, area.width(), 1), colour);
        }
        const int firstColumn = std::max(0, columns->visualIndexAt(area.left()));
        for (int visual = firstColumn; visual < columns->count(); ++visual) {
            const int column = columns->logicalIndex(visual);
            if (columns->isSectionHidden(column)) continue;
            const int x = columnViewportPosition(column) + columnWidth(column) - 1;
            if (x > area.right()) break;
            if (x >= area.left())
                FillGridLine(painter, QRect(x, area.top(), 1, area.height()), colour);
        }
    }
}

void ReadingTableView::setModel(QAbstractItemModel *newModel)
{
    if (QAbstractItemModel *old = model()) disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(newModel);
    noteOtherChange();
    if (!newModel) return;
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &ReadingTableView::noteRowsInserted);
    for (auto shapeSignal : {&QAbstractItemModel::rowsRemoved, &QAbstractItemModel::columnsInserted,
                             &QAbstractItemModel::columnsRemoved})
        connect(newModel, shapeSignal, this, &ReadingTableView::noteOtherChange);
    connect(newModel, &QAbstractItemModel::rowsMoved, this, &ReadingTableView::noteOtherChange);
    connect(newModel, &QAbstractItemModel::columnsMoved, this, &ReadingTableView::noteOtherChange);
    connect(newModel, &QAbstractItemModel::layoutChanged, this, &ReadingTableView::noteOtherChange);
    connect(newModel, &QAbstractItemModel::modelReset, this, &ReadingTableView::noteOtherChange);
    // While a layout is pending the view leaves changed cells to it; only cells in the strip
    // the new rows take are painted by the fast way.
    connect(newModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (m_topRowsPending > 0 &&
                    (topLeft.parent().isValid() || bottomRight.row() >= m_topRowsPending))
                    noteOtherChange();
            });
}

void ReadingTableView::reset()
{
    noteOtherChange();
    QTableView::reset();
}

void ReadingTableView::noteRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || first != 0)
        noteOtherChange();
    else
        m_topRowsPending += last - first + 1;
}

void ReadingTableView::doItemsLayout()
{
    const int rows = std::exchange(m_topRowsPending, 0);
    const bool other = std::exchange(m_otherChange, false);
    const QHeaderView *header = verticalHeader();
    const int shift = rows * header->defaultSectionSize();
    // Only rows of one fixed height came in at the top of a view scrolled to the top: every row
    // on screen moves down by their height, and only the strip they leave is painted. Anything
    // else lays out and paints the whole view.
    const bool onlyTopRows = !other && rows > 0 && isVisible() && updatesEnabled() &&
                             verticalScrollMode() == ScrollPerItem &&
                             header->sectionResizeMode(0) == QHeaderView::Fixed &&
                             verticalScrollBar()->value() == 0 && shift < viewport()->height();
    if (!onlyTopRows) {
        QTableView::doItemsLayout();
        return;
    }
    // Rows of a fixed height only ever lengthen the range of a scroll bar already showing, by
    // their number: the full pass over headers, margins and both bars costs far more, every frame.
    QScrollBar *bar = verticalScrollBar();
    const bool onlyRangeGrows = header->isHidden() && bar->isVisible() && bar->minimum() == 0 &&
                                bar->maximum() > 0 && header->count() > bar->pageStep();
    if (onlyRangeGrows) {
        // The scroll area answers every new range with a queued pass that shows or hides the
        // bars and lays them out again: one more turn of the event loop per reading, for a bar
        // that stays shown.
        const QSignalBlocker quiet(bar);
        bar->setMaximum(header->count() - bar->pageStep());
    } else
        updateGeometries();
    viewport()->scroll(0, shift);
}
