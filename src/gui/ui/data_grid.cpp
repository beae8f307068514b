/*
 * Columns are tied to recordset fields by name, and the grid and the recordset keep one current
 * row between them. RecordsetModel finds each column's field once per reset, and it resets
 * whenever the bound recordset reports changed rows. DataGrid shows that model and copies a row
 * the user picks into the recordset's 1-based position. It also follows the recordset's own moves
 * back into the grid. The shared flag m_syncing stops each of these copies from echoing back, and
 * positionChanged is emitted after each. Column fitting does nothing until fitColumnsToContents
 * names a spare column.
 */
#include "gui/ui/data_grid.h"

#include "core/common/skip_on_failure.h"
#include "core/db/recordset.h"

#include <QHeaderView>
#include <QScrollBar>

namespace ui {

RecordsetModel::RecordsetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void RecordsetModel::bind(db::Recordset* recordset, QList<GridColumn> columns)
{
    // Cuts the old recordset's connection, so its later row changes no longer reset this model.
    if (m_rs)
        disconnect(m_rs, nullptr, this, nullptr);
    m_rs = recordset;
    m_columns = std::move(columns);
    if (m_rs)
        connect(m_rs, &db::Recordset::rowsChanged, this, &RecordsetModel::reset);
    reset();
}

void RecordsetModel::reset()
{
    beginResetModel();
    m_fieldColumns.clear();
    // A column whose field matches nothing, or whose recordset is closed, gets -1 and shows empty
    // cells. With fields "ID, NAME", a column field "name" gets 1.
    for (const auto& c : m_columns) {
        int index = -1;
        if (m_rs && m_rs->isOpen()) {
            const auto fields = m_rs->fields();
            for (int i = 0; i < fields.size(); ++i)
                if (fields.at(i).compare(c.field, Qt::CaseInsensitive) == 0)
                    index = i;
        }
        m_fieldColumns << index;
    }
    endResetModel();
}

void RecordsetModel::setColumnCaption(int column, const QString& caption)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].caption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    // An unbound or closed recordset shows as no rows at all.
    if (parent.isValid() || !m_rs || !m_rs->isOpen())
        return 0;
    return m_rs->recordCount();
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_rs || !m_rs->isOpen() || index.row() >= m_rs->recordCount())
        return {};
    // The leading edge: the right of a right-to-left grid, where its text starts.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeading | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // value() gives -1 for a column past the list, which is shown as empty.
    const int field = m_fieldColumns.value(index.column(), -1);
    if (field < 0)
        return {};
    const QVariant value = m_rs->valueAt(index.row(), field);
    const auto& column = m_columns.at(index.column());
    return column.display ? column.display(value) : value.toString();
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_columns.size() ? m_columns.at(section).caption : QVariant();
    // The vertical header numbers the rows from 1.
    return section + 1;
}

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new RecordsetModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setStretchLastSection(true);
    // The captions keep their weight whichever row is picked: a header that
    // highlights the columns of the selection draws every caption bold once
    // a whole row is current (as after a save).
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(26);
    // Grid rows count from 0 and recordset positions from 1, so row 4 becomes position 5.
    // m_syncing ignores the row changes that followRecordset makes itself.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            if (m_syncing || !current.isValid())
                return;
            db::Recordset* rs = m_model->recordset();
            // A pick of the row that is already current moves nothing, but positionChanged is
            // still emitted.
            if (rs && rs->isOpen() && rs->absolutePosition() != current.row() + 1) {
                m_syncing = true;
                // A row the recordset no longer holds leaves its current row
                // where it was; the grid follows it on its next change.
                common::skipOnFailure([&] { rs->setAbsolutePosition(current.row() + 1); });
                m_syncing = false;
            }
            Q_EMIT positionChanged();
        });
    // After every reset, the selection is first put back on the recordset's row and the columns
    // are then refitted.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::followRecordset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::fitColumns);
}

void DataGrid::bind(db::Recordset* recordset, QList<GridColumn> columns)
{
    // Only this grid's currentChanged connection to the old recordset is cut. The model cuts its
    // own.
    if (db::Recordset* old = m_model->recordset())
        disconnect(old, nullptr, this, nullptr);
    m_model->bind(recordset, std::move(columns));
    if (recordset)
        connect(recordset, &db::Recordset::currentChanged, this, &DataGrid::followRecordset);
    followRecordset();
}

void DataGrid::unbind()
{
    bind(nullptr, {});
}

void DataGrid::setColumnCaption(int column, const QString& caption)
{
    m_model->setColumnCaption(column, caption);
}

// Returns while a user pick is being written to the recordset, because that pick is already the
// current row.
void DataGrid::followRecordset()
{
    if (m_syncing)
        return;
    db::Recordset* rs = m_model->recordset();
    m_syncing = true;
    const std::optional<int> position = rs ? rs->absolutePosition() : std::nullopt;
    if (position) {
        // Position 3 selects grid row 2. A recordset without a position clears the selection
        // instead.
        const QModelIndex index = m_model->index(*position - 1, 0);
        setCurrentIndex(index);
        scrollTo(index);
    } else {
        clearSelection();
    }
    m_syncing = false;
    Q_EMIT positionChanged();
}

void DataGrid::fitColumnsToContents(int spareWidthColumn)
{
    m_spareWidthColumn = spareWidthColumn;
    // Stretching the last section would take the spare width away from the chosen column.
    horizontalHeader()->setStretchLastSection(false);
    fitColumns();
}

void DataGrid::setMinimumColumnWidth(int column, int width)
{
    m_minimumWidths.insert(column, width);
    fitColumns();
}

void DataGrid::fitColumns()
{
    // This also skips the whole fit once the columns have become fewer than the spare column's
    // index.
    if (m_spareWidthColumn < 0 || m_spareWidthColumn >= m_model->columnCount())
        return;
    resizeColumnsToContents();
    // A minimum set for a column that no longer exists is kept but not applied.
    for (auto it = m_minimumWidths.cbegin(); it != m_minimumWidths.cend(); ++it) {
        if (it.key() < m_model->columnCount() && columnWidth(it.key()) < it.value())
            setColumnWidth(it.key(), it.value());
    }
    int used = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        used += columnWidth(c);
    // With a viewport 800 wide and columns of 200, 150 and 300, spare is 150, all of it added to
    // the chosen column. When spare is negative, nothing is added.
    const int spare = viewport()->width() - used;
    if (spare > 0)
        setColumnWidth(m_spareWidthColumn, columnWidth(m_spareWidthColumn) + spare);
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // This runs after the base handler, so the viewport already has its new width.
    fitColumns();
}

void DataGrid::scrollRows(int rows)
{
    QScrollBar* bar = verticalScrollBar();
    // setValue clamps the sum to the bar's range, so scrolling past either end stops at that end.
    bar->setValue(bar->value() + rows);
}

} // namespace ui
