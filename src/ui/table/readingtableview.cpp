#include "readingtableview.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

#include <utility>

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
