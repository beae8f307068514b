#pragma once

#include "core/analysis/grid_table.h"

#include <QStringList>
#include <QTableWidget>

namespace analysis {

// The grid of an analysis: a header row over the analysis's rows. Reports
// and letters read what the window shows from here, never from the
// database, so a document always matches the screen.
//
// The header row is drawn as the table's header so that it stays in view
// while the rows scroll. The grid's own functions number rows as the grid
// shows them, the header row being row 0 and the first data row row 1 (the
// numbering of the rows that reports and letters read); the table's inherited
// functions number the data rows alone from 0. The leading columns that
// label a row (number, name) are shaded like the header row.
class AnalysisGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit AnalysisGrid(QWidget* parent = nullptr);

    // Rows, the header row included (at least 1).
    int gridRowCount() const { return rowCount() + 1; }

    // The text of a cell; row 0 is the header row. Empty outside the grid.
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);

    int shadedColumnCount() const { return m_shadedColumns; }
    CellAlign columnAlignment(int column) const;

    // The current row (0 when no data row is current).
    int currentGridRow() const;

    // The first data row in view.
    int topGridRow() const;
    void setTopGridRow(int row);

    // Back to the cleared state: the header row only, cut to four columns;
    // the header cells that remain keep their text.
    void clearGrid();
    // Cuts back to the header row and lays out the table's columns and rows,
    // the first rows in view.
    void showTable(const GridTable& table);
    // Appends one data row and makes it the current row.
    void addRow(const QStringList& cells);
    // Everything the grid shows, the header row first, for reports and letters.
    QList<QStringList> allRows() const;

    // Moves one page for one wheel event: towards the first row when
    // rotation > 0, towards the last otherwise.
    void pageScroll(int rotation);

private:
    void setGridRowCount(int rows);
    void setColumns(int count);
    void setShadedColumnCount(int count);
    void setColumnAlignment(int column, CellAlign align);
    void setCurrentGridRow(int row);
    bool isGridRowVisible(int row) const;
    int gridRowHeight(int row) const;
    QTableWidgetItem* cellItem(int row, int column);
    void applyColumnLook(int column);

    int m_shadedColumns = 0;
    QList<CellAlign> m_alignments;
};

} // namespace analysis
