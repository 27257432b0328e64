// The data table's view: a table view that, when readings only arrive at the top, moves the
// rows already on screen down instead of painting them all again, and paints of the new top
// row only the cells whose look differs from the row it pushed down.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <optional>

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
    // Paints of the top row that drew only its changed cells.
    int topRowChangePaints() const { return m_topRowChangePaints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // What decides the pixels of the row at the top of the viewport, cell by cell.
    struct TopRowLook
    {
        QList<QRect> cells; // per column, where the cell is drawn; empty when hidden
        QList<QString> texts;
        QList<QVariant> backgrounds;
        QList<int> states; // selected, focused, enabled
        qint64 paletteKey = 0;
        qint64 viewportPaletteKey = 0;
        bool enabled = false;
        bool active = false;
        bool hovered = false;
        bool sameSurroundings(const TopRowLook &other) const;
    };

    void noteRowsInserted(const QModelIndex &parent, int first, int last);
    void noteOtherChange() { m_otherChange = true; }
    QRect topRowStrip() const;
    std::optional<TopRowLook> topRowLook() const;
    bool paintsToScreen(const QPainter &painter) const;
    void paintTopRowChanges(QPainter &painter, const TopRowLook &shown, const TopRowLook &now);
    void paintCell(QPainter &painter, QStyleOptionViewItem option, const QModelIndex &index);

    int m_topRowsPending = 0;   // rows inserted at the top since the last layout
    bool m_otherChange = false; // any other change of shape since the last layout
    // The screen's top row as last painted, while it is known; and whether that row has just
    // been moved down one row, leaving its pixels in the strip the new top row takes.
    std::optional<TopRowLook> m_topRowShown;
    bool m_topRowMovedDown = false;
    int m_topRowChangePaints = 0;
};
