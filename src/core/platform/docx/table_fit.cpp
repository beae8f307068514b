#include "core/platform/docx/table_fit.h"

#include "core/platform/docx/column_fit.h"
#include "core/platform/docx/document_data.h"
#include "core/platform/docx/inline_drawing.h"
#include "core/platform/docx/number_signs.h"
#include "core/platform/docx/text_measure.h"
#include "core/platform/docx/text_picture.h"
#include "core/platform/docx/word_meter.h"
#include "core/platform/docx/word_xml.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::docx {

namespace {

// The text of a paragraph that is one run in the document's default font
// holding one text; nothing for any other.
const char* plainText(pugi::xml_node p)
{
    const pugi::xml_node run = firstElement(p, "w:r");
    if (!run || nextElement(run, "w:r"))
        return nullptr;
    const pugi::xml_node text = run.first_child();
    if (!text || text.next_sibling() || !isElement(text, "w:t"))
        return nullptr;
    return text.child_value();
}

// Sets the sizes of a run or a paragraph mark at `scale` times those it is
// set in, in half points, not below kSmallestFontSize.
void scaleSizes(pugi::xml_node rPr, const Font& defaults, double scale)
{
    const auto scaled = [&](const char* name, double inherited) {
        const pugi::xml_node own = rPr.child(name);
        const double size = own ? own.attribute("w:val").as_int() / 2.0 : inherited;
        return int(std::lround(std::max(kSmallestFontSize, halfPoints(size * scale)) * 2));
    };
    const int size = scaled("w:sz", defaults.size);
    const int complexSize = scaled("w:szCs", defaults.complexSize);
    // Most runs of a column set nothing of their own: the two sizes go in
    // as they stand in the schema's order.
    const bool bare = !rPr.first_child();
    setAttr(bare ? rPr.append_child("w:sz") : child(rPr, "w:sz"), "w:val", size);
    setAttr(bare ? rPr.append_child("w:szCs") : child(rPr, "w:szCs"), "w:val", complexSize);
}

// Keeps each number of the paragraph on one line with its sign. `plain` is
// the paragraph's text when it is one run holding one text (plainText());
// returns that text as it stands after.
const char* keepNumbersWithSigns(pugi::xml_node p, const char* plain)
{
    if (plain) {
        const std::optional<std::string> joined = numbersKeptWithSigns(plain);
        if (!joined)
            return plain;
        pugi::xml_node text = firstElement(p, "w:r").first_child();
        text.text().set(joined->c_str());
        return text.child_value();
    }
    for (pugi::xml_node run = firstElement(p, "w:r"); run; run = nextElement(run, "w:r"))
        for (pugi::xml_node item = run.first_child(); item; item = item.next_sibling())
            if (isElement(item, "w:t"))
                if (const std::optional<std::string> joined
                    = numbersKeptWithSigns(item.child_value()))
                    item.text().set(joined->c_str());
    return nullptr;
}

// Sets a cell's text at `scale` times its size; the paragraph marks too, so
// that the column's empty lines are as high as its text.
void scaleCell(pugi::xml_node tc, const Font& defaults, double scale)
{
    for (pugi::xml_node p = firstElement(tc, "w:p"); p; p = nextElement(p, "w:p")) {
        scaleSizes(child(child(p, "w:pPr"), "w:rPr"), defaults, scale);
        for (pugi::xml_node run = firstElement(p, "w:r"); run; run = nextElement(run, "w:r"))
            scaleSizes(child(run, "w:rPr"), defaults, scale);
    }
}

// The lines of a cell's text, each set on one line: each paragraph, or each
// part of one between its line breaks; and the font its first text is set in.
QStringList cellLines(pugi::xml_node tc, const Font& defaults, Font* firstFont = nullptr)
{
    QStringList lines;
    bool fontSeen = false;
    for (pugi::xml_node p : tc.children("w:p")) {
        QString line;
        for (pugi::xml_node run : p.children("w:r")) {
            for (pugi::xml_node item : run.children()) {
                const std::string_view name = item.name();
                if (name == "w:t" && *item.child_value()) {
                    if (!fontSeen && firstFont)
                        *firstFont = runFont(run, defaults);
                    fontSeen = true;
                    line += QString::fromUtf8(item.child_value());
                } else if (name == "w:br" || name == "w:cr") {
                    if (!line.trimmed().isEmpty())
                        lines << line;
                    line.clear();
                }
            }
        }
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

// The tables of a body or a cell.
void collectTables(pugi::xml_node parent, std::vector<pugi::xml_node>& tables)
{
    for (pugi::xml_node tbl : parent.children("w:tbl"))
        tables.push_back(tbl);
}

// Sets a heading cell's text running up the cell, in the size of its first
// text times `scale`: a picture of it (text_picture.h), its text kept as the
// picture's description. The headings of its row stand in the middle of the
// row's height, which the turned ones set.
void turnUp(detail::DocumentData& data, pugi::xml_node tc, const Font& defaults, double scale)
{
    Font font = defaults;
    const QStringList lines = cellLines(tc, defaults, &font);
    const TextPicture turned = turnedTextPicture(
        lines, font, std::max(kSmallestFontSize, halfPoints(font.complexSize * scale)));
    pugi::xml_node first = tc.child("w:p");
    while (pugi::xml_node next = first.next_sibling("w:p"))
        tc.remove_child(next);
    while (pugi::xml_node run = first.child("w:r"))
        first.remove_child(run);
    if (pugi::xml_node picture = data.addPicture(first, turned.png, turned.size))
        setDrawingDescription(picture, lines.join(QLatin1Char(' ')));
    for (pugi::xml_node cell : tc.parent().children("w:tc"))
        setAttr(child(child(cell, "w:tcPr"), "w:vAlign"), "w:val", QStringLiteral("center"));
}

// The cells of a table that share one column (or the same columns, when
// they span several) in its header rows or in the rows under them, and how
// they set their text.
struct FittedColumn
{
    bool heading = false;
    int first = 0; // grid column
    int span = 1;
    int width = 0; // twips
    std::vector<pugi::xml_node> cells;
    WidestWord widest;
    ColumnFit fit;
    bool turned = false;
    int lines = 0; // of a turned heading: the most lines one of its cells holds
    double linesHeight = 0; // their height across the column at the widest word's size
};

// Where a cell stands in its row: the grid columns it spans, and whether it
// goes on from the cell above (merged down the rows), from one look at its
// properties.
struct CellPlace
{
    int span = 1;
    bool goesOn = false;
};

CellPlace placeOf(pugi::xml_node tc)
{
    CellPlace place;
    for (pugi::xml_node property = tc.child("w:tcPr").first_child(); property;
         property = property.next_sibling()) {
        if (isElement(property, "w:gridSpan"))
            place.span = std::max(1, property.attribute("w:val").as_int(1));
        else if (isElement(property, "w:vMerge"))
            place.goesOn = std::string_view(property.attribute("w:val").as_string()) != "restart";
    }
    return place;
}

// Fits one table at a time: its words of each column are measured once, of
// its header rows apart.
class TableFit
{
public:
    TableFit(detail::DocumentData& data, TextMeasure& measure)
        : m_data(data)
        , m_defaults(data.defaultFont)
        , m_measure(measure)
    {
    }

    // Fits the table; the tables nested in its cells are added to `nested`.
    void fit(pugi::xml_node tbl, std::vector<pugi::xml_node>& nested)
    {
        readTable(tbl);
        gatherColumns(tbl, nested);
        // Each column's widest word, and how it keeps it whole; then the
        // columns of one width, headings apart, together.
        std::map<std::pair<bool, int>, std::vector<FittedColumn*>> sameWidth;
        WordMeter meter(m_defaults, m_measure);
        for (FittedColumn& column : m_columns)
            if (measureColumn(column, meter))
                sameWidth[{ column.heading, column.width }].push_back(&column);
        for (auto& [kind, alike] : sameWidth)
            fitAlike(alike, points(kind.second));
    }

private:
    void readTable(pugi::xml_node tbl);
    void gatherColumns(pugi::xml_node tbl, std::vector<pugi::xml_node>& nested);
    FittedColumn& columnAt(size_t& guess, bool heading, int start, int span);
    bool measureColumn(FittedColumn& column, WordMeter& meter);
    void countTurnedLines(FittedColumn& column);
    void fitAlike(const std::vector<FittedColumn*>& alike, double width);
    void setColumn(const FittedColumn& column, double size, bool turned, double width);

    detail::DocumentData& m_data;
    const Font& m_defaults;
    TextMeasure& m_measure;
    // The table being fitted: its grid columns' widths in twips, what the
    // document noted of it, and its columns of cells.
    std::vector<int> m_widths;
    bool m_keepSize = false;
    bool m_mergedDown = false;
    bool m_holdingTables = false;
    std::vector<FittedColumn> m_columns;
    std::vector<pugi::xml_node> m_rowCells; // of the row being gathered
};

void TableFit::readTable(pugi::xml_node tbl)
{
    m_widths.clear();
    for (pugi::xml_node gridCol : tbl.child("w:tblGrid").children("w:gridCol"))
        m_widths.push_back(gridCol.attribute("w:w").as_int());
    m_keepSize = detail::DocumentData::noted(m_data.headingsKeepingSize, tbl);
    m_mergedDown = detail::DocumentData::noted(m_data.mergedDown, tbl);
    m_holdingTables = detail::DocumentData::noted(m_data.holdingTables, tbl);
}

// The cells of each column, from the top, by part of the table, first grid
// column and columns spanned; a cell continuing a merge down the rows is its
// first cell's. The header rows are those the table repeats. Rows mostly
// repeat the one above: each cell is looked for where the cell above it
// went. A row of as many cells as the table has columns spans one column
// with each; only where cells were merged down may one go on from the cell
// above. Tables nested in the cells are fitted after.
void TableFit::gatherColumns(pugi::xml_node tbl, std::vector<pugi::xml_node>& nested)
{
    m_columns.clear();
    bool heading = true;
    for (pugi::xml_node tr : tbl.children("w:tr")) {
        if (heading) {
            const pugi::xml_node mark = tr.child("w:trPr").child("w:tblHeader");
            heading = mark && isOn(mark);
        }
        m_rowCells.clear();
        for (pugi::xml_node tc = firstElement(tr, "w:tc"); tc; tc = nextElement(tc, "w:tc"))
            m_rowCells.push_back(tc);
        const bool plainRow = !m_mergedDown && m_rowCells.size() == m_widths.size();
        int start = 0;
        size_t guess = 0;
        for (pugi::xml_node tc : m_rowCells) {
            const CellPlace place = plainRow ? CellPlace {} : placeOf(tc);
            if (!place.goesOn)
                columnAt(guess, heading, start, place.span).cells.push_back(tc);
            if (m_holdingTables)
                collectTables(tc, nested);
            start += place.span;
        }
    }
}

// The column of the cells of one part of the table that start at grid
// column `start` and span `span`, made when there is none yet. It is looked
// for first at `guess`, which is left past it: the next cell of a row is
// most likely in the next column.
FittedColumn& TableFit::columnAt(size_t& guess, bool heading, int start, int span)
{
    const auto same = [&](const FittedColumn& c) {
        return c.heading == heading && c.first == start && c.span == span;
    };
    if (guess >= m_columns.size() || !same(m_columns[guess]))
        guess = size_t(std::find_if(m_columns.begin(), m_columns.end(), same) - m_columns.begin());
    if (guess == m_columns.size()) {
        FittedColumn column;
        column.heading = heading;
        column.first = start;
        column.span = span;
        m_columns.push_back(std::move(column));
    }
    return m_columns[guess++];
}

// Measures the column's width and widest word, a number with its sign
// counting as one word, and how it would keep that word whole on its own;
// false when it holds no words.
bool TableFit::measureColumn(FittedColumn& column, WordMeter& meter)
{
    for (int c = column.first; c < column.first + column.span && size_t(c) < m_widths.size(); ++c)
        column.width += m_widths[size_t(c)];
    // A paragraph of one plain run holding what the one before held (a
    // class, a grade down the column) has no wider word, and no number
    // apart from its sign.
    const char* repeated = nullptr;
    for (pugi::xml_node tc : column.cells) {
        for (pugi::xml_node p = firstElement(tc, "w:p"); p; p = nextElement(p, "w:p")) {
            const char* text = plainText(p);
            if (text && repeated && std::strcmp(text, repeated) == 0)
                continue;
            repeated = keepNumbersWithSigns(p, text);
            meter.measure(p, column.widest);
        }
    }
    if (!(column.widest.width > 0) || !(column.widest.size > 0))
        return false;
    const double width = points(column.width);
    column.fit = fitColumn(column.widest.width, width, column.widest.size);
    // A heading that stays whole across its column only below a legible
    // size (below its own size, in a table whose headings keep theirs) runs
    // up its cell, when it reads larger so.
    const bool tooLong = m_keepSize ? column.fit.size < column.widest.size
                                    : !isLegible(column.fit.size, column.widest.size);
    if (column.heading && tooLong) {
        countTurnedLines(column);
        const ColumnFit turned = fitTurned(column.linesHeight, width, column.widest.size);
        column.turned = turned.size > column.fit.size;
    }
    return true;
}

// The most lines one of a heading's cells holds, and their height across
// the column, turned, at the widest word's size.
void TableFit::countTurnedLines(FittedColumn& column)
{
    for (pugi::xml_node tc : column.cells)
        column.lines = std::max(column.lines, int(cellLines(tc, m_defaults).size()));
    column.linesHeight
        = column.lines * m_measure.lineSpacing(column.widest.face) * column.widest.size;
}

// Headings of one width run one way, up their cells when one of them must;
// and columns of one width read in one size: where one of them is set
// smaller, those larger than it follow.
void TableFit::fitAlike(const std::vector<FittedColumn*>& alike, double width)
{
    const bool turned
        = std::any_of(alike.begin(), alike.end(), [](const FittedColumn* c) { return c->turned; });
    double shared = std::numeric_limits<double>::max(); // no column set smaller
    for (FittedColumn* column : alike) {
        if (turned && !column->turned) {
            column->turned = true;
            countTurnedLines(*column);
        }
        if (turned)
            column->fit = fitTurned(column->linesHeight, width, column->widest.size);
        if (column->fit.size < column->widest.size)
            shared = std::min(shared, column->fit.size);
    }
    for (const FittedColumn* column : alike)
        setColumn(*column, std::min(column->widest.size, shared), turned, width);
}

// Sets the column's cells at `size`: their side margins as narrow as the
// widest word (or the turned lines) needs, their text turned up its cells or
// set smaller.
void TableFit::setColumn(const FittedColumn& column, double size, bool turned, double width)
{
    const WidestWord& widest = column.widest;
    const double margin = turned
        ? fitTurned(column.linesHeight * size / widest.size, width, size).sideMargin
        : sideMarginFor(widest.width * size / widest.size, width);
    for (pugi::xml_node tc : column.cells) {
        if (margin < kDefaultCellSideMargin)
            setSideMarginsOf(tc, margin);
        if (turned)
            turnUp(m_data, tc, m_defaults, size / widest.size);
        else if (size < widest.size)
            scaleCell(tc, m_defaults, size / widest.size);
    }
}

} // namespace

void fitTablesOf(detail::DocumentData& data)
{
    TextMeasure measure;
    TableFit fit(data, measure);
    std::vector<pugi::xml_node> tables;
    collectTables(data.body, tables);
    // Nested tables join the list as their tables are fitted.
    for (size_t t = 0; t < tables.size(); ++t)
        fit.fit(tables[t], tables);
    data.forgetRows();
}

} // namespace platform::docx
