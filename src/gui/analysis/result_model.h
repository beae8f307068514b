#pragma once

#include "core/analysis/result_table.h"
#include "gui/analysis/grid_look.h"

#include <QAbstractTableModel>

namespace analysis {

// A result table as a grid shows it: its headings over its rows, each cell's
// text placed and shaded as the grid's look has its column.
//
// Cleared, it holds the header row alone, cut (or filled up) to four columns;
// the headings of the columns that remain stay.
class ResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ResultModel(GridLook look, QObject* parent = nullptr);

    // Replaces what the model holds.
    void showTable(const ResultTable& table);
    void clear();

    const ResultTable& table() const { return m_table; }
    // The look of a column; the default look past the table's columns.
    ColumnLook columnLook(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    GridLook m_look;
    ResultTable m_table;
    int m_columnCount;
};

// How a column's cells place their text.
Qt::Alignment qtAlignment(CellAlign align);

} // namespace analysis
