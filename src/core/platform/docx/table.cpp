/*
 * Implements Cell and Table as handles on the w:tc and w:tbl nodes of a document's XML, with
 * helpers that keep the grid, cell widths, spans and vertical merges consistent. Column widths
 * live in w:tblGrid, and syncWidths recomputes the table width and every cell's w:tcW from them
 * after widths or spans change. A Cell stores only its table, row and grid column and looks its
 * node up on each call through DocumentData::cellAt, so it follows merges. After cells or nested
 * tables are removed, forgetRows is called on the DocumentData.
 */
#include "core/platform/docx/table.h"

#include "core/platform/docx/document_data.h"
#include "core/platform/docx/word_xml.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace platform::docx {

namespace {

std::vector<pugi::xml_node> gridColumns(pugi::xml_node tbl)
{
    // Columns are collected in order, so index i is grid column i. The result is empty when the
    // table has no grid.
    std::vector<pugi::xml_node> columns;
    for (pugi::xml_node gridCol : tbl.child("w:tblGrid").children("w:gridCol"))
        columns.push_back(gridCol);
    return columns;
}

// Cell widths and the table width follow the grid's column widths.
void syncWidths(pugi::xml_node tbl)
{
    std::vector<int> widths;
    for (pugi::xml_node gridCol : gridColumns(tbl))
        widths.push_back(gridCol.attribute("w:w").as_int());
    int total = 0;
    for (int width : widths)
        total += width;
    pugi::xml_node tblW = child(child(tbl, "w:tblPr"), "w:tblW");
    setAttr(tblW, "w:w", total);
    setAttr(tblW, "w:type", QStringLiteral("dxa"));
    for (pugi::xml_node tr : tbl.children("w:tr")) {
        // column walks the grid as the cells advance, and each cell takes the sum of the widths of
        // the columns it spans. With widths 1000, 2000 and 3000, a first cell spanning 2 gets
        // 3000, the next cell 3000, and the table 6000. Spans past the grid's end stop at its last
        // column.
        size_t column = 0;
        for (pugi::xml_node tc : tr.children("w:tc")) {
            int width = 0;
            for (int i = 0; i < spanOf(tc) && column < widths.size(); ++i)
                width += widths[column++];
            pugi::xml_node tcW = child(child(tc, "w:tcPr"), "w:tcW");
            setAttr(tcW, "w:w", width);
            setAttr(tcW, "w:type", QStringLiteral("dxa"));
        }
    }
}

void applyGrid(pugi::xml_node tbl)
{
    pugi::xml_node borders = child(child(tbl, "w:tblPr"), "w:tblBorders");
    // Single lines go on the four outer edges and between all rows and columns.
    for (const char* name : { "w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV" })
        setBorderElement(borders, name, Line::Single);
}

pugi::xml_node lastParagraphOf(pugi::xml_node tc)
{
    pugi::xml_node last;
    for (pugi::xml_node p : tc.children("w:p"))
        last = p;
    // A cell with no paragraph gets one appended, so callers always receive a real node.
    if (!last)
        last = tc.append_child("w:p");
    return last;
}

// The table's own properties: its direction, a fixed layout, the side
// margins of its cells, no style's look.
void setTableProperties(pugi::xml_node tbl, bool rightToLeft)
{
    pugi::xml_node tblPr = child(tbl, "w:tblPr");
    if (rightToLeft)
        child(tblPr, "w:bidiVisual");
    // A fixed layout makes column widths follow the grid rather than the cell contents.
    setAttr(child(tblPr, "w:tblLayout"), "w:type", QStringLiteral("fixed"));
    pugi::xml_node margins = child(tblPr, "w:tblCellMar");
    // The margins are appended rather than looked up, which fits make calling this once for each
    // new table.
    for (const char* side : { "w:left", "w:right" }) {
        pugi::xml_node margin = margins.append_child(side);
        setAttr(margin, "w:w", kCellMargin);
        setAttr(margin, "w:type", QStringLiteral("dxa"));
    }
    // A w:tblLook value of 0000 applies none of a table style's conditional looks.
    setAttr(child(tblPr, "w:tblLook"), "w:val", QStringLiteral("0000"));
}

// Moves a cell's content (all but its properties) to the end of another cell.
void moveContent(pugi::xml_node from, pugi::xml_node to)
{
    // The nodes are collected before any is moved, because moving them while walking the children
    // would break the walk.
    std::vector<pugi::xml_node> content;
    for (pugi::xml_node item : from.children())
        if (std::string_view(item.name()) != "w:tcPr")
            content.push_back(item);
    for (pugi::xml_node item : content)
        to.append_move(item);
}

// Widens the row's cell at `firstColumn` over the columns up to `lastColumn`,
// the cells it covers giving it their content; returns it.
pugi::xml_node spanAcross(pugi::xml_node tr, int firstColumn, int lastColumn)
{
    // cellAt gives the cell covering firstColumn and the grid column it starts on. With cells
    // spanning 1, 1 and 2, merging columns 0 to 1 absorbs the second cell (span 2). Merging
    // columns 0 to 2 also absorbs the third cell (span 4), since a cell is never split.
    auto [first, start] = cellAt(tr, firstColumn);
    int span = spanOf(first);
    while (start + span <= lastColumn) {
        pugi::xml_node next = first.next_sibling("w:tc");
        if (!next)
            break;
        span += spanOf(next);
        moveContent(next, first);
        tr.remove_child(next);
    }
    pugi::xml_node tcPr = child(first, "w:tcPr");
    // A span of 1 is written as no gridSpan at all.
    if (span > 1)
        setAttr(child(tcPr, "w:gridSpan"), "w:val", span);
    else
        tcPr.remove_child("w:gridSpan");
    return first;
}

// A merged cell holds the text of all its cells, without their empty
// paragraphs; one empty paragraph stays when none holds text.
void dropEmptyParagraphs(pugi::xml_node tc)
{
    // With paragraphs empty, "x" and empty, only "x" remains. With three empty paragraphs, the
    // first is kept.
    std::vector<pugi::xml_node> empty;
    bool anyText = false;
    for (pugi::xml_node p : tc.children("w:p")) {
        if (isEmptyParagraph(p))
            empty.push_back(p);
        else
            anyText = true;
    }
    if (!anyText && !empty.empty())
        empty.erase(empty.begin());
    for (pugi::xml_node p : empty)
        tc.remove_child(p);
    // A cell must end with a paragraph, so one is appended if the last child is now a table.
    if (std::string_view(tc.last_child().name()) != "w:p")
        tc.append_child("w:p");
}

} // namespace

// ---- Cell

pugi::xml_node Cell::node() const
{
    // The node is looked up anew on each call. If rows 1 to 3 of column 0 are merged, cell(3, 0)
    // steps up through rows 2 and 1 to the first cell of the merge, so all three handles edit that
    // one cell.
    int row = m_row;
    pugi::xml_node tc = m_document->cellAt(m_table, row, m_column).first;
    // A cell continuing a vertical merge stands for the merge's first cell.
    while (tc && continuesMerge(tc) && row > 0) {
        --row;
        tc = m_document->cellAt(m_table, row, m_column).first;
    }
    return tc;
}

int Cell::paragraphCount() const
{
    int count = 0;
    for (pugi::xml_node p : node().children("w:p")) {
        Q_UNUSED(p);
        ++count;
    }
    return count;
}

Paragraph Cell::paragraph(int index) const
{
    int i = 0;
    for (pugi::xml_node p : node().children("w:p")) {
        if (i++ == index)
            return Paragraph(m_document, p);
    }
    // An index that is negative or not less than the paragraph count throws.
    throw std::out_of_range("paragraph index out of range");
}

Paragraph Cell::lastParagraph() const
{
    return Paragraph(m_document, lastParagraphOf(node()));
}

Paragraph Cell::addParagraph(const ParagraphFormat& format)
{
    pugi::xml_node tc = node();
    pugi::xml_node p = tc.append_child("w:p");
    // The new paragraph copies the first paragraph's properties so it matches the cell's text, and
    // the given format is applied on top. The check against p skips the copy when the cell had no
    // paragraph and p is itself the first.
    if (pugi::xml_node pPr = tc.child("w:p").child("w:pPr"); pPr && tc.child("w:p") != p)
        p.append_copy(pPr);
    Paragraph paragraph(m_document, p);
    paragraph.setFormat(format);
    return paragraph;
}

void Cell::setText(const QString& text, const Font& font, const ParagraphFormat& format)
{
    pugi::xml_node tc = node();
    pugi::xml_node first = tc.child("w:p");
    if (!first)
        first = tc.append_child("w:p");
    // Nested tables and later paragraphs go; the first paragraph keeps its format.
    while (pugi::xml_node next = first.next_sibling())
        tc.remove_child(next);
    // Nested tables may just have been removed, so the document is told to forget its rows.
    m_document->forgetRows();
    Paragraph paragraph(m_document, first);
    paragraph.setFormat(format);
    paragraph.setText(text, font);
}

void Cell::addText(const QString& text, const Font& font)
{
    lastParagraph().addText(text, font);
}

QString Cell::text() const
{
    QStringList lines;
    for (pugi::xml_node p : node().children("w:p"))
        lines << Paragraph(m_document, p).text();
    // Paragraphs are joined with "\n"; the text of nested tables is not included.
    return lines.join(QLatin1Char('\n'));
}

void Cell::setFont(const Font& font)
{
    for (pugi::xml_node p : node().children("w:p"))
        Paragraph(m_document, p).setFont(font);
}

void Cell::setAlignment(Align align)
{
    for (pugi::xml_node p : node().children("w:p"))
        Paragraph(m_document, p).setAlignment(align);
}

void Cell::setVerticalAlignment(VerticalAlign align)
{
    static const char* const values[] = { "top", "center", "bottom" };
    // values[int(align)] relies on VerticalAlign being ordered top, center, bottom.
    setAttr(child(child(node(), "w:tcPr"), "w:vAlign"), "w:val",
        QString::fromLatin1(values[int(align)]));
}

void Cell::setShading(const QColor& colour)
{
    pugi::xml_node tcPr = child(node(), "w:tcPr");
    // An invalid colour removes the shading instead of writing one.
    if (!colour.isValid()) {
        tcPr.remove_child("w:shd");
        return;
    }
    pugi::xml_node shd = child(tcPr, "w:shd");
    // A clear pattern with an automatic colour lets only the fill show.
    setAttr(shd, "w:val", QStringLiteral("clear"));
    setAttr(shd, "w:color", QStringLiteral("auto"));
    setAttr(shd, "w:fill", hexColour(colour));
}

QColor Cell::shading() const
{
    const char* fill = node().child("w:tcPr").child("w:shd").attribute("w:fill").as_string();
    // Having no fill, or "auto", reads as an invalid QColor, which matches what setShading with an
    // invalid colour leaves.
    if (!*fill || std::string_view(fill) == "auto")
        return {};
    return QColor(QLatin1Char('#') + QString::fromLatin1(fill));
}

void Cell::setBorder(Edge edge, Line line)
{
    // Inside lines belong to the table, not to one cell, so asking a cell for them does nothing.
    if (edge == Edge::InsideHorizontal || edge == Edge::InsideVertical)
        return;
    // The table's direction is passed to edgeName, which picks the stored element name from it.
    const bool rightToLeft = Table(m_document, m_table).isRightToLeft();
    setBorderElement(
        child(child(node(), "w:tcPr"), "w:tcBorders"), edgeName(edge, rightToLeft), line);
}

std::optional<Line> Cell::border(Edge edge) const
{
    if (edge == Edge::InsideHorizontal || edge == Edge::InsideVertical)
        return std::nullopt;
    const bool rightToLeft = Table(m_document, m_table).isRightToLeft();
    const pugi::xml_node element
        = node().child("w:tcPr").child("w:tcBorders").child(edgeName(edge, rightToLeft));
    if (!element)
        return std::nullopt;
    const std::string_view value = element.attribute("w:val").as_string();
    if (value == "single")
        return Line::Single;
    if (value == "double")
        return Line::Double;
    // Any other stored value, such as "nil", reads as Line::None.
    return Line::None;
}

void Cell::setSideMargins(double points)
{
    setSideMarginsOf(node(), points);
}

double Cell::width() const
{
    // Width is stored in twips and converted to points; without a w:tcW it reads 0.
    return points(node().child("w:tcPr").child("w:tcW").attribute("w:w").as_int());
}

int Cell::columnSpan() const
{
    return spanOf(node());
}

std::optional<Picture> Cell::addPicture(const QByteArray& bytes, const QSizeF& points)
{
    return lastParagraph().addPicture(bytes, points);
}

std::optional<Picture> Cell::addPictureFile(const QString& path, const QSizeF& points)
{
    return lastParagraph().addPictureFile(path, points);
}

Table Cell::addTable(int rows, int columns)
{
    pugi::xml_node tc = node();
    // A cell must end with a paragraph, so the table goes before the last one
    // when that is empty, else after it with a fresh paragraph to close the cell.
    pugi::xml_node last = lastParagraphOf(tc);
    if (!isEmptyParagraph(last))
        last = tc.append_child("w:p");
    // For a cell holding "abc", the table goes between "abc" and a new empty paragraph. For a cell
    // whose last paragraph is empty, the table goes before that paragraph.
    pugi::xml_node tbl = tc.insert_child_before("w:tbl", last);
    detail::DocumentData::note(m_document->holdingTables, m_table);
    // The nested table fills the cell's width minus the left and right kCellMargin.
    const double inner = width() - 2 * points(kCellMargin);
    return Table::make(m_document, tbl, rows, columns, inner);
}

// ---- Table

Table Table::make(
    detail::DocumentData* document, pugi::xml_node tbl, int rows, int columns, double width)
{
    // Counts below 1 become 1, so a new table always has at least one cell.
    rows = std::max(1, rows);
    columns = std::max(1, columns);
    setTableProperties(tbl, document->rightToLeft);
    // Columns share the width equally. For example, 450 points over 3 columns gives 150 points,
    // which is 3000 twips each.
    const int columnWidth = twips(width / columns);
    pugi::xml_node grid = child(tbl, "w:tblGrid");
    for (int c = 0; c < columns; ++c)
        setAttr(grid.append_child("w:gridCol"), "w:w", columnWidth);
    for (int r = 0; r < rows; ++r) {
        pugi::xml_node tr = tbl.append_child("w:tr");
        setRowMark(tr, "w:cantSplit", true);
        for (int c = 0; c < columns; ++c) {
            pugi::xml_node tc = tr.append_child("w:tc");
            // Each cell gets its w:tcPr first, then the paragraph every cell must end with.
            child(tc, "w:tcPr");
            tc.append_child("w:p");
        }
    }
    applyGrid(tbl);
    // The grid exists by now, so syncWidths can write the table width and each cell's width from
    // it.
    syncWidths(tbl);
    return Table(document, tbl);
}

int Table::rowCount() const
{
    return int(m_document->rowsOf(m_node).size());
}

int Table::columnCount() const
{
    return m_document->columnsOf(m_node);
}

Cell Table::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        throw std::out_of_range("table cell out of range");
    return Cell(m_document, m_node, row, column);
}

int Table::addRow()
{
    // This needs at least one row. The new row copies the last one: its row properties without the
    // header mark, each cell's properties without vertical merge or shading, and each first
    // paragraph's properties. Spans, widths and borders therefore carry over, but text does not.
    const pugi::xml_node last = m_document->rowsOf(m_node).back();
    pugi::xml_node tr = m_node.append_child("w:tr");
    if (pugi::xml_node trPr = last.child("w:trPr")) {
        tr.append_copy(trPr);
        setRowMark(tr, "w:tblHeader", false);
    }
    for (pugi::xml_node source : last.children("w:tc")) {
        pugi::xml_node tc = tr.append_child("w:tc");
        pugi::xml_node tcPr = tc.append_copy(source.child("w:tcPr"));
        if (!tcPr)
            tcPr = tc.append_child("w:tcPr");
        tcPr.remove_child("w:vMerge");
        tcPr.remove_child("w:shd");
        pugi::xml_node p = tc.append_child("w:p");
        if (pugi::xml_node pPr = source.child("w:p").child("w:pPr"))
            p.append_copy(pPr);
    }
    return rowCount() - 1;
}

void Table::setHeaderRows(int count)
{
    // Word repeats only rows at the top of the table, one after the other.
    const std::vector<pugi::xml_node>& rows = m_document->rowsOf(m_node);
    // Rows before count are marked and all later rows unmarked. For example, count 2 on 5 rows
    // marks rows 0 and 1, and a count of 0 or below unmarks every row.
    for (size_t r = 0; r < rows.size(); ++r)
        setRowMark(rows[r], "w:tblHeader", int(r) < count);
}

int Table::headerRows() const
{
    int count = 0;
    for (pugi::xml_node tr : m_document->rowsOf(m_node)) {
        const pugi::xml_node mark = tr.child("w:trPr").child("w:tblHeader");
        // Counting stops at the first row without an active header mark, even if later rows have
        // one.
        if (!mark || !isOn(mark))
            break;
        ++count;
    }
    return count;
}

void Table::setHeadingsKeepTheirSize(bool keep)
{
    // The flag is kept outside the XML, as membership in the document's headingsKeepingSize list,
    // which holds each table at most once.
    std::vector<pugi::xml_node>& tables = m_document->headingsKeepingSize;
    const auto found = std::find(tables.begin(), tables.end(), m_node);
    if (keep && found == tables.end())
        tables.push_back(m_node);
    else if (!keep && found != tables.end())
        tables.erase(found);
}

bool Table::headingsKeepTheirSize() const
{
    const std::vector<pugi::xml_node>& tables = m_document->headingsKeepingSize;
    return std::find(tables.begin(), tables.end(), m_node) != tables.end();
}

void Table::setRowKeptWithNext(int row, bool keep)
{
    // A row goes with what follows when every paragraph in it does.
    ParagraphFormat format;
    format.keepWithNext = keep;
    // at() throws out_of_range for a row that does not exist.
    for (pugi::xml_node tc : m_document->rowsOf(m_node).at(size_t(row)).children("w:tc")) {
        for (pugi::xml_node p : tc.children("w:p"))
            Paragraph(m_document, p).setFormat(format);
    }
}

double Table::columnWidth(int column) const
{
    const std::vector<pugi::xml_node> columns = gridColumns(m_node);
    return points(columns.at(size_t(column)).attribute("w:w").as_int());
}

void Table::setColumnWidth(int column, double points)
{
    const std::vector<pugi::xml_node> columns = gridColumns(m_node);
    // Negative widths become 0, and the cell and table widths are then recomputed from the grid.
    setAttr(columns.at(size_t(column)), "w:w", twips(std::max(0.0, points)));
    syncWidths(m_node);
}

double Table::width() const
{
    double total = 0;
    for (int c = 0; c < columnCount(); ++c)
        total += columnWidth(c);
    return total;
}

void Table::merge(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    // Corners may be given in either order.
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    if (firstColumn > lastColumn)
        std::swap(firstColumn, lastColumn);
    if (firstRow < 0 || lastRow >= rowCount() || firstColumn < 0 || lastColumn >= columnCount())
        throw std::out_of_range("merged cells out of range");
    if (firstRow == lastRow && firstColumn == lastColumn)
        return;
    if (firstRow != lastRow)
        detail::DocumentData::note(m_document->mergedDown, m_node);

    // The rectangle's first cell of each row spans its columns; the first
    // row's takes the content of those below it, which merge down into it.
    const std::vector<pugi::xml_node> rows = m_document->rowsOf(m_node);
    pugi::xml_node target;
    for (int r = firstRow; r <= lastRow; ++r) {
        pugi::xml_node first = spanAcross(rows[size_t(r)], firstColumn, lastColumn);
        if (r == firstRow) {
            target = first;
        } else {
            moveContent(first, target);
            // The continuing cell must still end with a paragraph after its content has moved.
            first.append_child("w:p");
        }
        if (firstRow != lastRow) {
            pugi::xml_node vMerge = child(child(first, "w:tcPr"), "w:vMerge");
            if (r == firstRow)
                setAttr(vMerge, "w:val", QStringLiteral("restart"));
            else
                vMerge.remove_attribute("w:val");
        }
    }
    dropEmptyParagraphs(target);
    // Cells were removed and spans changed, so the rows are forgotten before the widths are
    // recomputed.
    m_document->forgetRows();
    syncWidths(m_node);
}

void Table::applyGridLook()
{
    applyGrid(m_node);
}

void Table::setBorder(Edge edge, Line line)
{
    setBorderElement(
        child(child(m_node, "w:tblPr"), "w:tblBorders"), edgeName(edge, isRightToLeft()), line);
}

void Table::setRowBorder(int row, Edge edge, Line line)
{
    const std::vector<pugi::xml_node> rows = m_document->rowsOf(m_node);
    std::vector<int> starts;
    int start = 0;
    for (pugi::xml_node tc : rows.at(size_t(row)).children("w:tc")) {
        // starts holds the first grid column of each cell in the row.
        starts.push_back(start);
        start += spanOf(tc);
    }
    if (starts.empty())
        return;
    // Cells in reading order; in a right-to-left table the first one is on the right.
    const bool rightToLeft = isRightToLeft();
    // In a right-to-left table the first cell in reading order is on the right, so the leftmost
    // cell is the last one.
    const size_t leftmost = rightToLeft ? starts.size() - 1 : 0;
    const size_t rightmost = rightToLeft ? 0 : starts.size() - 1;
    for (size_t i = 0; i < starts.size(); ++i) {
        // The cell is addressed by its start column, so node() finds that exact cell.
        Cell cell(m_document, m_node, row, starts[i]);
        switch (edge) {
        case Edge::Top:
        case Edge::Bottom:
            cell.setBorder(edge, line);
            break;
        case Edge::Left:
            if (i == leftmost)
                cell.setBorder(Edge::Left, line);
            break;
        case Edge::Right:
            if (i == rightmost)
                cell.setBorder(Edge::Right, line);
            break;
        case Edge::InsideVertical:
            // In a left-to-right row of three cells, the first cell gets only a right line, the
            // middle one both sides, and the last only a left line.
            if (i != leftmost)
                cell.setBorder(Edge::Left, line);
            if (i != rightmost)
                cell.setBorder(Edge::Right, line);
            break;
        case Edge::InsideHorizontal:
            break; // a single row has no inside horizontal line
        }
    }
}

void Table::setColumnBorder(int column, Edge edge, Line line)
{
    if (column < 0 || column >= columnCount())
        throw std::out_of_range("table column out of range");
    const int rows = rowCount();
    switch (edge) {
    case Edge::Top:
        cell(0, column).setBorder(Edge::Top, line);
        break;
    case Edge::Bottom:
        cell(rows - 1, column).setBorder(Edge::Bottom, line);
        break;
    case Edge::Left:
    case Edge::Right:
        // A cell merged across columns takes the line only on its own edge there.
        for (int r = 0; r < rows; ++r) {
            Cell target = cell(r, column);
            const pugi::xml_node tr = m_document->rowsOf(m_node).at(size_t(r));
            const auto [tc, start] = cellAt(tr, column);
            // A column covered by no cell in this row is skipped.
            if (!tc)
                continue;
            const int last = start + spanOf(tc) - 1;
            // The right edge of a cell is on its first column in reading order
            // when the table reads right to left, on its last one otherwise.
            const bool firstColumnSide = (edge == Edge::Right) == isRightToLeft();
            const bool onEdge = firstColumnSide ? column == start : column == last;
            if (onEdge)
                target.setBorder(edge, line);
        }
        break;
    case Edge::InsideHorizontal:
    case Edge::InsideVertical:
        break;
    }
}

void Table::setRightToLeft(bool rightToLeft)
{
    pugi::xml_node tblPr = child(m_node, "w:tblPr");
    if (rightToLeft)
        child(tblPr, "w:bidiVisual");
    else
        tblPr.remove_child("w:bidiVisual");
}

bool Table::isRightToLeft() const
{
    pugi::xml_node bidi = m_node.child("w:tblPr").child("w:bidiVisual");
    // A w:bidiVisual without w:val counts as on; only an explicit "0" turns it off.
    return bidi && std::string_view(bidi.attribute("w:val").as_string("1")) != "0";
}

} // namespace platform::docx
