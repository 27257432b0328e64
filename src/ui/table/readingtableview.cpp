#include "readingtableview.h"

#include "readingcelldelegate.h"

#include <QBackingStore>
#include <QHeaderView>
#include <QPaintEngine>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <utility>

ReadingTableView::ReadingTableView(QWidget *parent) : QTableView(parent)
{
    // The viewport's background is filled in paintEvent, so that a new top row can keep the
    // pixels of the cells it shares with the row it pushed down.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void ReadingTableView::setModel(QAbstractItemModel *newModel)
{
    if (QAbstractItemModel *old = model()) disconnect(old, nullptr, this, nullptr);
    m_topRowShown.reset();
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
    m_topRowShown.reset();
    QTableView::reset();
}

void ReadingTableView::scrollContentsBy(int dx, int dy)
{
    m_topRowShown.reset();
    m_topRowMovedDown = false;
    QTableView::scrollContentsBy(dx, dy);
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
    // One row down leaves the row it moved in the strip the new row takes.
    m_topRowMovedDown = rows == 1;
    viewport()->scroll(0, shift);
}

QRect ReadingTableView::topRowStrip() const
{
    const int row = rowAt(0);
    if (row < 0) return {};
    return QRect(0, 0, viewport()->width(), rowHeight(row));
}

bool ReadingTableView::TopRowLook::sameSurroundings(const TopRowLook &other) const
{
    return cells == other.cells && paletteKey == other.paletteKey &&
           viewportPaletteKey == other.viewportPaletteKey && enabled == other.enabled &&
           active == other.active && !hovered && !other.hovered;
}

std::optional<ReadingTableView::TopRowLook> ReadingTableView::topRowLook() const
{
    const QAbstractItemModel *items = model();
    const int row = rowAt(0);
    if (!items || row < 0 || rowViewportPosition(row) != 0 || isRightToLeft() ||
        alternatingRowColors())
        return std::nullopt;
    const int gridSize = showGrid() ? 1 : 0;
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() || viewport()->hasFocus();
    const QItemSelectionModel *selection = selectionModel();
    TopRowLook look;
    const int columns = items->columnCount(rootIndex());
    for (int col = 0; col < columns; ++col) {
        if (isColumnHidden(col)) {
            look.cells.append(QRect());
            look.texts.append(QString());
            look.backgrounds.append(QVariant());
            look.states.append(0);
            continue;
        }
        const QModelIndex index = items->index(row, col, rootIndex());
        // The cell delegate draws from the text, the background and the option alone.
        if (rowSpan(row, col) != 1 || columnSpan(row, col) != 1 ||
            !qobject_cast<ReadingCellDelegate *>(itemDelegateForIndex(index)))
            return std::nullopt;
        look.cells.append(QRect(columnViewportPosition(col), 0, columnWidth(col) - gridSize,
                                rowHeight(row) - gridSize));
        look.texts.append(index.data(Qt::DisplayRole).toString());
        look.backgrounds.append(index.data(Qt::BackgroundRole));
        look.states.append(int(selection && selection->isSelected(index)) |
                           int(focused && index == current) << 1 |
                           int(bool(items->flags(index) & Qt::ItemIsEnabled)) << 2);
    }
    look.paletteKey = palette().cacheKey();
    look.viewportPaletteKey = viewport()->palette().cacheKey();
    look.enabled = isEnabled();
    look.active = isActiveWindow();
    look.hovered = viewport()->underMouse();
    return look;
}

bool ReadingTableView::paintsToScreen(const QPainter &painter) const
{
    // A grab paints the same way into a pixmap; only the backing store keeps what was painted.
    QBackingStore *store = viewport()->backingStore();
    const QPaintEngine *engine = painter.paintEngine();
    return store && engine && engine->paintDevice() == store->paintDevice();
}

void ReadingTableView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const bool toScreen = paintsToScreen(painter);
    const bool movedDown = toScreen && std::exchange(m_topRowMovedDown, false);
    const QRect strip = topRowStrip();
    if (movedDown && m_topRowShown && !strip.isEmpty() && event->region() == QRegion(strip)) {
        std::optional<TopRowLook> now = topRowLook();
        if (now && now->sameSurroundings(*m_topRowShown)) {
            paintTopRowChanges(painter, *m_topRowShown, *now);
            m_topRowShown = std::move(now);
            ++m_topRowChangePaints;
            return;
        }
    }
    // What the viewport's own background fill would have drawn.
    const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
    for (const QRect &rect : event->region())
        painter.fillRect(rect, background);
    painter.end();
    QTableView::paintEvent(event);
    if (!toScreen) return;
    // Cells painted whole are known again; a cell painted in part is not known any more.
    const QRegion stripPainted = event->region() & strip;
    if (stripPainted.isEmpty()) return;
    std::optional<TopRowLook> look = topRowLook();
    bool allCells = look.has_value();
    bool anyCell = !look;
    for (const QRect &cell : look ? look->cells : QList<QRect>()) {
        if (cell.isNull()) continue;
        const QRegion painted = stripPainted & cell;
        anyCell = anyCell || !painted.isEmpty();
        allCells = allCells && painted == QRegion(cell);
    }
    if (allCells)
        m_topRowShown = std::move(look);
    else if (anyCell)
        m_topRowShown.reset();
}

void ReadingTableView::paintTopRowChanges(QPainter &painter, const TopRowLook &shown,
                                          const TopRowLook &now)
{
    const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int row = rowAt(0);
    for (qsizetype col = 0; col < now.cells.size(); ++col) {
        if (now.cells[col].isNull()) continue;
        if (now.texts[col] == shown.texts[col] && now.states[col] == shown.states[col] &&
            now.backgrounds[col] == shown.backgrounds[col])
            continue;
        painter.fillRect(now.cells[col], background);
        option.rect = now.cells[col];
        paintCell(painter, option, model()->index(row, int(col), rootIndex()));
    }
}

// A cell as the table view draws it, for a view without hover, spans or alternating colours.
void ReadingTableView::paintCell(QPainter &painter, QStyleOptionViewItem option,
                                 const QModelIndex &index)
{
    if (selectionModel() && selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    if (option.state & QStyle::State_Enabled) {
        const bool itemEnabled = model()->flags(index) & Qt::ItemIsEnabled;
        if (!itemEnabled) option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
    }
    if (index == currentIndex() && (hasFocus() || viewport()->hasFocus()))
        option.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
    itemDelegateForIndex(index)->paint(&painter, option, index);
}
