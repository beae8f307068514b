#include "reports/report_signatures.h"

#include "platform/docx/document.h"

namespace reports {

using namespace platform::docx;

void removeTableLines(Table& table)
{
    for (const Edge edge : { Edge::Top, Edge::Left, Edge::Bottom, Edge::Right, Edge::InsideVertical,
             Edge::InsideHorizontal })
        table.setBorder(edge, Line::None);
}

Table report_signatures(Document& document, const ReportSettings& settings, SignatureLayout layout)
{
    document.addParagraph();
    const int columns = layout == SignatureLayout::Landscape ? 3 : 2;
    Table table = document.addTable(2, columns);
    const int last = table.columnCount() - 1;
    table.cell(0, 0).addText(settings.counsellorTitle);
    table.cell(0, last).addText(settings.principalTitle);
    table.cell(1, 0).addText(settings.counsellorName);
    table.cell(1, last).addText(settings.principalName);
    removeTableLines(table);
    return table;
}

} // namespace reports
