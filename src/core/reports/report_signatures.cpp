#include "core/reports/report_signatures.h"

#include "core/common/one_line.h"
#include "core/platform/docx/document.h"

namespace reports {

using namespace platform::docx;

void removeTableLines(Table& table)
{
    for (const Edge edge : { Edge::Top, Edge::Left, Edge::Bottom, Edge::Right, Edge::InsideVertical,
             Edge::InsideHorizontal })
        table.setBorder(edge, Line::None);
}

Table reportSignatures(Table& table, const app::SchoolSettings& settings, SignatureLayout layout)
{
    // The signatures are the table's own last row rather than a table after
    // it: LibreOffice keeps two rows of one table together on any page, but
    // a table's end with what follows only while the table has not yet
    // broken across pages. Kept with the signatures' row, the report's last
    // row goes over with them where the page has no room for them, so no
    // page holds the signatures alone.
    const int row = table.addRow();
    table.setRowKeptWithNext(row - 1, true);
    table.merge(row, 0, row, table.columnCount() - 1);
    Cell cell = table.cell(row, 0);
    for (const Edge edge : { Edge::Left, Edge::Bottom, Edge::Right })
        cell.setBorder(edge, Line::None);

    // The cell's first paragraph is the empty line above the signatures; the
    // paragraph that closes the cell after them takes no room.
    cell.addParagraph();
    const int columns = layout == SignatureLayout::Landscape ? 3 : 2;
    Table signatures = cell.addTable(2, columns);
    cell.lastParagraph().collapse();

    // The names and titles as the letters print them, each on one line.
    const int last = signatures.columnCount() - 1;
    signatures.cell(0, 0).addText(common::printedOnOneLine(settings.counsellorTitle));
    signatures.cell(0, last).addText(common::printedOnOneLine(settings.principalTitle));
    signatures.cell(1, 0).addText(common::printedOnOneLine(settings.counsellorName));
    signatures.cell(1, last).addText(common::printedOnOneLine(settings.principalName));
    removeTableLines(signatures);
    return signatures;
}

} // namespace reports
