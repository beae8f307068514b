#include "core/services/follow_up_sheet.h"
#include "core/common/bidi.h"
#include "core/common/one_line.h"

#include "core/common/error.h"

#include <algorithm>

namespace services {

using namespace platform::docx;

QString followUpHeading(const QString& subject, const QString& className, const QString& section)
{
    // Each value on one line, and the blanks between them kept.
    return QStringLiteral("المادة : ") + common::printedOnOneLine(subject)
        + QStringLiteral("      الصف : ") + common::printedOnOneLine(className)
        + QStringLiteral("  ") + common::printedOnOneLine(section);
}

namespace {

// The share of the table's width the boxes take; the ordinal and the name take
// the rest.
constexpr double kBoxesShare = 0.75;

// The sheet's page margin on every side, in points (half an inch).
constexpr double kSheetMargin = 36;

// Sets the sheet's paper: its orientation and margins.
void setSheetPage(Document& document, Orientation orientation)
{
    document.setMargins(kSheetMargin, kSheetMargin, kSheetMargin, kSheetMargin);
    document.setOrientation(orientation);
}

// The page's text width of a sheet on paper of the orientation, in points.
double sheetTextWidth(Orientation orientation)
{
    Document document;
    setSheetPage(document, orientation);
    return document.textWidth();
}

int totalBoxes(const FollowUpLayout& layout)
{
    int boxes = 0;
    for (const FollowUpSection& section : layout.sections)
        boxes += std::max(0, section.cells);
    return boxes;
}

} // namespace

double followUpBoxWidth(const FollowUpLayout& layout)
{
    return sheetTextWidth(layout.orientation) * kBoxesShare / std::max(1, totalBoxes(layout));
}

int mostFollowUpBoxes(Orientation orientation)
{
    return int(sheetTextWidth(orientation) * kBoxesShare / kLeastBoxWidth);
}

QString narrowBoxesMessage(const FollowUpLayout& layout)
{
    if (followUpBoxWidth(layout) >= kLeastBoxWidth)
        return {};
    const int boxes = totalBoxes(layout);
    if (layout.orientation == Orientation::Landscape)
        return QStringLiteral("خانات السجل أضيق من أن يُكتب فيها : عددها %1 خانة، ولا يتسع "
                              "الورق الأفقي لأكثر من %2 خانة.\nقلل عدد الخانات.")
            .arg(boxes)
            .arg(mostFollowUpBoxes(Orientation::Landscape));
    return QStringLiteral("خانات السجل أضيق من أن يُكتب فيها : عددها %1 خانة، ولا يتسع "
                          "الورق العمودي لأكثر من %2 خانة.\nاختر إتجاه الورق ( أفقي ) فيتسع "
                          "لـ %3 خانة، أو قلل عدد الخانات.")
        .arg(boxes)
        .arg(mostFollowUpBoxes(Orientation::Portrait))
        .arg(mostFollowUpBoxes(Orientation::Landscape));
}

namespace {

// Refuses a layout that has no section, a section without cells (no column
// to hold its name), or boxes too narrow to write in.
void checkLayout(const FollowUpLayout& layout)
{
    if (layout.sections.isEmpty())
        throw common::Error(QStringLiteral("لا يوجد أقسام في السجل"));
    for (const FollowUpSection& section : layout.sections) {
        if (section.cells < 1)
            throw common::Error(QStringLiteral("يجب أن لا يقل عدد خانات القسم عن 1 : ")
                + common::isolated(section.name));
    }
    if (const QString narrow = narrowBoxesMessage(layout); !narrow.isEmpty())
        throw common::Error(narrow);
}

// The heading row over the student rows: the ordinal, the name and the
// sections' names, each over its boxes. Returns the first and last column of
// each section, in reading order.
QList<std::pair<int, int>> writeHeadingRow(Table& table, const FollowUpLayout& layout)
{
    table.cell(0, 0).addText(QStringLiteral("م"));
    table.cell(0, 1).addText(QStringLiteral("الاسم"));
    QList<std::pair<int, int>> sectionColumns;
    int last = 1;
    for (const FollowUpSection& section : layout.sections) {
        sectionColumns.append({ last + 1, last + section.cells });
        last += section.cells;
        table.cell(0, last).addText(section.name);
    }
    return sectionColumns;
}

// Double lines frame the ordinal and the name, each section, and the heading
// row, which is shaded; each section's name spans its boxes.
void frameSheet(Table& table, const QList<std::pair<int, int>>& sectionColumns)
{
    const int rows = table.rowCount();
    const int columns = table.columnCount();
    for (int c : { 0, 1 }) {
        table.setColumnBorder(c, Edge::Left, Line::Double);
        table.setColumnBorder(c, Edge::Right, Line::Double);
    }
    for (const auto& [first, end] : sectionColumns)
        table.setColumnBorder(end, Edge::Left, Line::Double);
    table.setRowBorder(0, Edge::Top, Line::Double);
    table.setRowBorder(0, Edge::Bottom, Line::Double);
    table.setRowBorder(rows - 1, Edge::Bottom, Line::Double);
    for (int c = 0; c < columns; ++c)
        table.cell(0, c).setShading(kFollowUpHeaderShading);

    for (const auto& [first, end] : sectionColumns) {
        table.merge(0, first, 0, end);
        // The merged header keeps its first cell's borders; the section's edge
        // stood on its last one.
        table.cell(0, first).setBorder(Edge::Left, Line::Double);
    }
}

} // namespace

Document buildFollowUpSheet(
    const FollowUpLayout& layout, const QStringList& students, const common::Progress& progress)
{
    checkLayout(layout);
    const int boxes = totalBoxes(layout);

    Document document;
    document.setDefaultFont(Font::complex(QStringLiteral("Arial"), layout.fontSize));
    setSheetPage(document, layout.orientation);

    // Everything is centred, the table's cells included; only the empty line
    // above the heading is not.
    document.setDefaultParagraphFormat(ParagraphFormat { .align = Align::Centre });
    document.addParagraph(ParagraphFormat { .align = Align::Right });
    document.addParagraph(followUpHeading(layout.subject, layout.className, layout.section));

    const int columns = boxes + 2;
    Table table = document.addTable(int(students.size()) + 1, columns);
    table.applyGridLook();
    // A sheet longer than a page shows what each column is for on every page,
    // at the size the teacher chose: a heading too long for its boxes runs up
    // its cell rather than being set smaller.
    table.setHeaderRows(1);
    table.setHeadingsKeepTheirSize(true);

    const double width = table.width();
    table.setColumnWidth(0, width * 5 / 100);
    table.setColumnWidth(1, width * 20 / 100);
    for (int c = 2; c < columns; ++c)
        table.setColumnWidth(c, width * kBoxesShare / boxes);

    const QList<std::pair<int, int>> sectionColumns = writeHeadingRow(table, layout);
    for (int i = 0; i < students.size(); ++i) {
        table.cell(i + 1, 0).setText(QString::number(i + 1));
        table.cell(i + 1, 1).setText(common::oneLine(students.at(i)));
        if (progress)
            progress(i + 1, int(students.size()));
    }
    frameSheet(table, sectionColumns);
    return document;
}

} // namespace services
