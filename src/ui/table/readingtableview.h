// The data table's view: a table view that, when readings only arrive at the top, moves the
// rows already on screen down instead of painting them all again. Its grid lines are whole
// device pixels thick at any screen scale.
#pragma once

#include <QTableView>

class ReadingTableView : public QTableView
{
    Q_OBJECT
public:
    explicit ReadingTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void doItemsLayout() override;
    void reset() override;
    // Lays out what changed since the last layout now rather than at the next turn of the loop.
    void layoutNow() { executeDelayedItemsLayout(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintGrid(const QRegion &region);
    void noteRowsInserted(const QModelIndex &parent, int first, int last);
    void noteOtherChange() { m_otherChange = true; }

    int m_topRowsPending = 0;   // rows inserted at the top since the last layout
    bool m_otherChange = false; // any other change of shape since the last layout
};
