// The data table's cells: a heading row, the readings newest first, and one trailing empty row.
// Rows are kept oldest first so that a new reading at the top costs O(1) however long the log is.
#pragma once

#include "core/receivecycle.h"

#include <array>
#include <QAbstractTableModel>
#include <QString>
#include <vector>

// Grid rows count as the table shows them: row 0 is the heading row (the view's horizontal
// header), rows 1..n the readings with the newest in row 1, row n + 1 the empty row. The
// model's own row r is grid row r + 1.
class ReadingTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColumnCount = TableColumnCount;
    using Row = TableRow;

    explicit ReadingTableModel(QObject *parent = nullptr);

    int gridRowCount() const { return static_cast<int>(m_rows.size()) + 2; }
    int gridColumnCount() const { return kColumnCount; }
    // Row 0 gives the headings; rows or columns outside the grid give "".
    QString gridText(int row, int col) const;

    // A new row at grid row 1 with all its cells at once.
    void insertTopRow(Row row);
    // Many rows at once, oldest first: the last one ends at grid row 1.
    void insertTopRows(std::vector<Row> oldestFirst);
    // Every reading row removed: the heading row and the empty row remain.
    void resetTable();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const Row *gridRow(int row) const;

    std::vector<Row> m_rows; // oldest first: grid row r is m_rows[n - r]
};
