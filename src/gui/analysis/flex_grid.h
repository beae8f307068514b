#pragma once

#include "analysis/grid_table.h"

#include <QStringList>
#include <QTableWidget>
#include <functional>

namespace analysis {

// The analysis grid. Row 0 is the fixed header row; rows 1 … Rows-1 hold
// data. Reports and letters read what the window shows from here, never from
// the database, so a document always matches the screen.
//
// Row 0 is drawn as the table's header so that it stays in view while the
// rows scroll; the first FixedCols columns are shaded as fixed columns.
class FlexGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    // Row count, the header row included (at least 1).
    int Rows() const { return rowCount() + 1; }
    void setRows(int rows);
    int Cols() const { return columnCount(); }
    void setCols(int cols);
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    int ColWidth(int col) const; // twips
    void setColWidth(int col, int twips);
    int ColAlignment(int col) const; // FlexAlign code
    void setColAlignment(int col, int code);

    // The current row (0 when no data row is current).
    int Row() const;
    void setRow(int row);

    // The first data row in view, and whether a row is in view (partly counts).
    int TopRow() const;
    void setTopRow(int row);
    bool RowIsVisible(int row) const;
    int RowHeight(int row) const; // pixels

    // Back to the cleared state: the header row only, four empty columns.
    void clearGrid();
    // Cuts back to the header row and lays out the table's columns and rows.
    void showTable(const GridTable& table);
    // Appends one data row and makes it the current row.
    void addRow(const QStringList& cells);
    // Everything the grid shows, for reports and tests.
    QList<QStringList> allRows() const;

    // Moves one page for one wheel event: towards the first row when
    // rotation > 0, towards the last otherwise.
    void pageScroll(int rotation);

private:
    QTableWidgetItem* cellItem(int row, int col);
    void applyColumnLook(int col);
    int m_fixedCols = 0;
    QList<int> m_alignments;
};

} // namespace analysis
