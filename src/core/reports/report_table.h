#pragma once

// The table of an analysis report: one table row per grid row, sized in
// shares of the letterhead's width, its header row and first column shaded
// light grey.

#include "core/common/progress.h"
#include "core/reports/report_grid.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>

namespace platform::docx {
class Document;
class Table;
}

namespace reports {

// The light grey of the header row and the first column.
inline const QColor kHeaderShading = QColor(230, 230, 230);

struct ReportTableLayout
{
    int columns = 0;
    // Each column's width in percent of the letterhead's width.
    QList<double> percents;
    // Texts written into row 0 before the grid's rows are copied (a cell then
    // holds its fixed text followed by the grid's header text, if any).
    QStringList fixedHeaders;
    // Whether the grid's header row is copied into row 0 like any other row.
    bool copyGridHeader = true;
    // The cells of one grid row below the header; by default the row's cells
    // in grid order. Cells past the table's last column are dropped.
    std::function<QStringList(const ReportGrid& grid, int row)> rowCells;
};

// Percentages for `count` columns sharing `percent` equally.
QList<double> sharedPercents(double percent, int count);

// Appends the report table for the grid at the end of the document. Its
// first row is repeated at the top of each page and no row breaks across a
// page. The progress goes from 0 to the grid's row count, one step per grid
// row.
platform::docx::Table reportTable(platform::docx::Document& document, const ReportGrid& grid,
    const ReportTableLayout& layout, double letterheadWidth, const common::Progress& progress);

} // namespace reports
