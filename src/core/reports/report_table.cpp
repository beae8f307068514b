#include "core/reports/report_table.h"

#include "core/common/one_line.h"
#include "core/platform/docx/document.h"

namespace reports {

using namespace platform::docx;

QList<double> sharedPercents(double percent, int count)
{
    QList<double> percents;
    for (int i = 0; i < count; ++i)
        percents << percent / count;
    return percents;
}

Table reportTable(Document& document, const analysis::ResultTable& result,
    const ReportTableLayout& layout, double letterheadWidth, const common::Progress& progress)
{
    const int columns = std::max(1, layout.columns);
    // The header row, then the result's rows.
    const int rows = result.rowCount() + 1;
    const auto report = [&](int value) {
        if (progress)
            progress(value, rows);
    };
    report(0);

    Table table = document.addTable(1, columns);
    // A long table shows its header row at the top of every page; only the
    // first row is the header.
    table.setHeaderRows(1);
    // Widths set on the first row carry over to every row added after it.
    for (int c = 0; c < columns && c < layout.percents.size(); ++c)
        table.setColumnWidth(c, letterheadWidth * layout.percents.at(c) / 100.0);
    for (int c = 0; c < columns && c < layout.fixedHeaders.size(); ++c) {
        if (!layout.fixedHeaders.at(c).isEmpty())
            table.cell(0, c).setText(layout.fixedHeaders.at(c));
    }
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        if (r == 0) {
            cells = layout.copyGridHeader ? result.headings() : QStringList();
        } else {
            table.addRow();
            if (layout.rowCells) {
                cells = layout.rowCells(result, r - 1);
            } else {
                for (int c = 0; c < result.columnCount(); ++c)
                    cells << result.text(r - 1, c);
            }
        }
        for (int c = 0; c < columns && c < cells.size(); ++c) {
            // An empty cell of the result leaves its table cell empty. A
            // name, class or subject stored over several lines prints on one,
            // as the grid shows it.
            const QString text = common::printedOnOneLine(cells.at(c));
            if (!text.isEmpty())
                table.cell(r, c).addText(text);
        }
        report(r + 1);
    }

    for (int r = 0; r < rows; ++r)
        table.cell(r, 0).setShading(kHeaderShading);
    for (int c = 0; c < columns; ++c)
        table.cell(0, c).setShading(kHeaderShading);
    return table;
}

} // namespace reports
