#pragma once

#include "core/analysis/result_table.h"
#include "gui/analysis/grid_look.h"

#include <QTableView>

namespace analysis {

class ResultModel;

// The grid of an analysis: a header row over the result's rows, shown
// through a ResultModel in the grid's look.
//
// Each column has the width the grid's look gives it; a column whose cells
// need more takes it from the room the viewport has left beside the columns,
// shared with the others that need more, each time a table is shown and the
// viewport changes size (until the user sizes a column by hand, for the rest
// of that table). A cell still too narrow shows its whole text in its tooltip.
//
// The header row is drawn as the table's header so that it stays in view
// while the rows scroll. The grid's own functions number rows as the grid
// shows them, the header row being row 0 and the first data row row 1; the
// view's inherited functions number the data rows alone from 0. The leading
// columns that label a row (number, name) are shaded like the header row.
class AnalysisGrid : public QTableView
{
    Q_OBJECT
public:
    explicit AnalysisGrid(const GridLook& look = studentListLook, QWidget* parent = nullptr);

    // Rows, the header row included (at least 1).
    int gridRowCount() const;
    int columnCount() const;

    // The text of a cell as shown; row 0 is the header row. Empty outside the grid.
    QString cellText(int row, int column) const;

    // The leading columns shaded like the header row.
    int shadedColumnCount() const;
    CellAlign columnAlignment(int column) const;

    // The current row (0 when no data row is current).
    int currentGridRow() const;

    // The first data row in view.
    int topGridRow() const;
    void setTopGridRow(int row);

    // Back to the cleared state: the header row only, cut to four columns;
    // the header cells that remain keep their text and their width.
    void clearGrid();
    // Shows the table's columns and rows in the grid's look, the first rows
    // in view; the last row is current, without being selected.
    void showTable(const ResultTable& table);

    // Moves one page for one wheel event: towards the first row when
    // rotation > 0, towards the last otherwise.
    void pageScroll(int rotation);

protected:
    // The viewport's new size.
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();
    void setCurrentGridRow(int row);
    bool isGridRowVisible(int row) const;
    int gridRowHeight(int row) const;

    ResultModel* m_model = nullptr;
    // The widest cell of each column of the table shown.
    QList<int> m_cellWidths;
    // The columns follow the viewport's width: a table is shown, and the
    // user has not sized a column of it.
    bool m_fitting = false;
    bool m_fitted = false;
};

} // namespace analysis
