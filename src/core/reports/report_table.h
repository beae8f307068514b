#pragma once

// The table of an analysis report: a header row over one table row per row
// of the analysis result, sized in shares of the letterhead's width, its
// header row and first column shaded light grey.

#include "core/analysis/result_table.h"
#include "core/common/progress.h"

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
    // Texts written into row 0 before the result's headings (a cell then
    // holds its fixed text followed by the column's heading, if any).
    QStringList fixedHeaders;
    // Whether the result's column headings are written into row 0.
    bool copyGridHeader = true;
    // The cells of the result's row `row` (0 the first below the header); by
    // default the row's cells in column order, as the grid shows them. Cells
    // past the table's last column are dropped.
    std::function<QStringList(const analysis::ResultTable& result, int row)> rowCells;
};

// Percentages for `count` columns sharing `percent` equally.
QList<double> sharedPercents(double percent, int count);

// Appends the report table for the result at the end of the document. Its
// first row is repeated at the top of each page and no row breaks across a
// page. Every heading and cell goes in on one line
// (common::printedOnOneLine); the document keeps its words whole when it is
// written (Document::save). The progress goes from 0 to the result's row count
// plus the header row, one step per table row.
platform::docx::Table reportTable(platform::docx::Document& document,
    const analysis::ResultTable& result, const ReportTableLayout& layout, double letterheadWidth,
    const common::Progress& progress);

} // namespace reports
