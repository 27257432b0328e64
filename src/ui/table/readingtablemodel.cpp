/*
 * Holds logged rows oldest first but presents them newest first. gridRow maps grid rows onto the
 * store: grid row 0 is the headings, 1 to n the readings from newest to oldest, and n+1 one empty
 * row. The view sees grid row r+1 as its row r, because the headings reach it through headerData.
 * Insertions append to the store and are announced at the top of the view.
 */
#include "readingtablemodel.h"

#include <QBrush>
#include <QColor>

namespace {

const ReadingTableModel::Row kHeadings = {QStringLiteral("NO."), QStringLiteral("FUNC"),
                                          QStringLiteral("DATA"), QStringLiteral("UNIT"),
                                          QStringLiteral("TIME")};
const ReadingTableModel::Row kEmptyRow;

// Column 0 is part of the fixed heading area and is drawn like the headings.
const QColor kFixedCellBackground(236, 236, 236);

} // namespace

ReadingTableModel::ReadingTableModel(QObject *parent) : QAbstractTableModel(parent) {}

const ReadingTableModel::Row *ReadingTableModel::gridRow(int row) const
{
    const int n = static_cast<int>(m_rows.size());
    if (row == 0) return &kHeadings;
    // Grid row 1 is m_rows[n-1], the newest; with n = 3, grid row 3 is m_rows[0], the oldest.
    if (row >= 1 && row <= n) return &m_rows[static_cast<std::size_t>(n - row)];
    // Anything past the empty row gives null, which gridText turns into an empty string.
    if (row == n + 1) return &kEmptyRow;
    return nullptr;
}

QString ReadingTableModel::gridText(int row, int col) const
{
    const Row *cells = gridRow(row);
    if (!cells || col < 0 || col >= kColumnCount) return {};
    return (*cells)[static_cast<std::size_t>(col)];
}

void ReadingTableModel::insertTopRow(Row row)
{
    // Appending at the back of the oldest-first store puts the row at the top of the grid.
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void ReadingTableModel::insertTopRows(std::vector<Row> oldestFirst)
{
    if (oldestFirst.empty()) return;
    // The appended batch is newer than every stored row, so its k rows become view rows 0 to k-1,
    // its last element at the top.
    beginInsertRows(QModelIndex(), 0, static_cast<int>(oldestFirst.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(oldestFirst.begin()),
                  std::make_move_iterator(oldestFirst.end()));
    endInsertRows();
}

void ReadingTableModel::resetTable()
{
    // Rows are removed rather than the model reset, so the view keeps its column widths.
    if (m_rows.empty()) return;
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_rows.size()) - 1);
    m_rows.clear();
    // Hands back the store's capacity after a long log.
    m_rows.shrink_to_fit();
    endRemoveRows();
}

int ReadingTableModel::rowCount(const QModelIndex &parent) const
{
    // The extra row is the trailing empty one, so an empty table still shows one blank row.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size()) + 1;
}

int ReadingTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ReadingTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return gridText(index.row() + 1, index.column());
    case Qt::BackgroundRole:
        if (index.column() == 0) return QBrush(kFixedCellBackground);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant ReadingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) return gridText(0, section);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return {};
    }
    if (role == Qt::DisplayRole) return section + 1;
    return {};
}

Qt::ItemFlags ReadingTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // The number column is enabled but not selectable, so a selected row is highlighted only from
    // FUNC onwards.
    if (index.column() == 0) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
