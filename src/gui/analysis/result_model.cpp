/*
 * Shows a result table in a Qt grid, each cell's alignment and shading taken from the look that
 * the grid's look gives its column's kind. showTable swaps in a whole table by a model reset.
 * clear instead removes rows and trims or pads the columns to four, so the header row stays and
 * the remaining columns keep their widths. The column count is kept apart from the table's, since
 * padding can give more columns than the table has.
 */
#include "gui/analysis/result_model.h"

#include <QBrush>
#include <QColor>

namespace analysis {

namespace {

// The columns of a cleared grid.
constexpr int kClearedColumns = 4;

const QColor kShade(0xe4, 0xe4, 0xe4);

} // namespace

Qt::Alignment qtAlignment(CellAlign align)
{
    // Qt mirrors AlignLeft in a right-to-left grid, so leading text starts
    // at the right as Arabic text does.
    return align == CellAlign::Leading ? (Qt::AlignLeft | Qt::AlignVCenter)
                                       : Qt::Alignment(Qt::AlignCenter);
}

ResultModel::ResultModel(GridLook look, QObject* parent)
    : QAbstractTableModel(parent)
    , m_look(std::move(look))
    , m_columnCount(kClearedColumns)
{
}

void ResultModel::showTable(const ResultTable& table)
{
    beginResetModel();
    m_table = table;
    // After a reset the count follows the table again, dropping any padding left by clear.
    m_columnCount = table.columnCount();
    endResetModel();
}

void ResultModel::clear()
{
    // Rows and columns go (or come) one by one rather than by a reset, so
    // that the columns that remain keep their widths.
    if (!m_table.rows.isEmpty()) {
        // Only run when rows exist, since an empty table would give the range 0 to -1.
        beginRemoveRows({}, 0, m_table.rowCount() - 1);
        m_table.rows.clear();
        endRemoveRows();
    }
    if (m_columnCount > kClearedColumns) {
        beginRemoveColumns({}, kClearedColumns, m_columnCount - 1);
        // The first four headings are kept, so a cleared grid still shows them.
        m_table.columns = m_table.columns.mid(0, kClearedColumns);
        m_columnCount = kClearedColumns;
        endRemoveColumns();
    } else if (m_columnCount < kClearedColumns) {
        beginInsertColumns({}, m_columnCount, kClearedColumns - 1);
        m_columnCount = kClearedColumns;
        endInsertColumns();
    }
}

ColumnLook ResultModel::columnLook(int column) const
{
    // Also covers columns padded in by clear, which have no entry in the table.
    if (column < 0 || column >= m_table.columnCount())
        return {};
    return m_look(m_table.columns.at(column).kind);
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_table.rowCount();
}

int ResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_table.text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return qtAlignment(columnLook(index.column()).align).toInt();
    case Qt::BackgroundRole:
        if (columnLook(index.column()).shaded)
            return QBrush(kShade);
        return {};
    default:
        return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Padded columns get an empty heading rather than no header text.
    if (section < 0 || section >= m_table.columnCount())
        return QString();
    return m_table.columns.at(section).heading;
}

} // namespace analysis
