#include "core/platform/docx/document.h"
#include "core/common/bidi.h"

#include "core/common/system_failure.h"
#include "core/platform/docx/column_fit.h"
#include "core/platform/docx/text_measure.h"
#include "core/platform/docx/text_picture.h"
#include "core/platform/docx/xml_bytes.h"
#include "core/platform/docx/zip_package.h"
#include "core/platform/zip_handles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::docx {

namespace {

constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kRelNs
    = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kDrawingNs
    = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char* kMainDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kPictureNs = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// Word's default cell margin, left and right, in twips.
constexpr int kCellMargin = int(kDefaultCellSideMargin * 20);
static_assert(kCellMargin == 108);
constexpr double kEmuPerPoint = 12700.0;
// Fast deflating: a report's XML repeats itself so much that the fastest
// level already shrinks it to a few per cent of its size.
constexpr zip_uint32_t kDeflateLevel = 1;

int twips(double points)
{
    return int(std::lround(points * 20.0));
}
double points(int twips)
{
    return twips / 20.0;
}

// Word refuses a file whose property elements stand out of the schema's
// order, so properties are always inserted at their place in these lists.
const std::map<std::string_view, std::vector<std::string_view>>& elementOrder()
{
    static const std::map<std::string_view, std::vector<std::string_view>> order = {
        { "w:pPr",
            { "w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr",
                "w:widowControl", "w:numPr", "w:suppressLineNumbers", "w:pBdr", "w:shd", "w:tabs",
                "w:suppressAutoHyphens", "w:kinsoku", "w:wordWrap", "w:overflowPunct",
                "w:topLinePunct", "w:autoSpaceDE", "w:autoSpaceDN", "w:bidi", "w:adjustRightInd",
                "w:snapToGrid", "w:spacing", "w:ind", "w:contextualSpacing", "w:mirrorIndents",
                "w:suppressOverlap", "w:jc", "w:textDirection", "w:textAlignment",
                "w:textboxTightWrap", "w:outlineLvl", "w:divId", "w:cnfStyle", "w:rPr", "w:sectPr",
                "w:pPrChange" } },
        { "w:rPr",
            { "w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i", "w:iCs", "w:caps", "w:smallCaps",
                "w:strike", "w:dstrike", "w:outline", "w:shadow", "w:emboss", "w:imprint",
                "w:noProof", "w:snapToGrid", "w:vanish", "w:webHidden", "w:color", "w:spacing",
                "w:w", "w:kern", "w:position", "w:sz", "w:szCs", "w:highlight", "w:u", "w:effect",
                "w:bdr", "w:shd", "w:fitText", "w:vertAlign", "w:rtl", "w:cs", "w:em", "w:lang",
                "w:eastAsianLayout", "w:specVanish", "w:oMath" } },
        { "w:tblPr",
            { "w:tblStyle", "w:tblpPr", "w:tblOverlap", "w:bidiVisual", "w:tblStyleRowBandSize",
                "w:tblStyleColBandSize", "w:tblW", "w:jc", "w:tblCellSpacing", "w:tblInd",
                "w:tblBorders", "w:shd", "w:tblLayout", "w:tblCellMar", "w:tblLook" } },
        { "w:tcPr",
            { "w:cnfStyle", "w:tcW", "w:gridSpan", "w:hMerge", "w:vMerge", "w:tcBorders", "w:shd",
                "w:noWrap", "w:tcMar", "w:textDirection", "w:tcFitText", "w:vAlign",
                "w:hideMark" } },
        { "w:tblBorders", { "w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV" } },
        { "w:tcMar", { "w:top", "w:left", "w:bottom", "w:right" } },
        { "w:tcBorders",
            { "w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV", "w:tl2br",
                "w:tr2bl" } },
        { "w:p", { "w:pPr" } },
        { "w:r", { "w:rPr" } },
        { "w:tc", { "w:tcPr" } },
        { "w:tbl", { "w:tblPr", "w:tblGrid" } },
        { "w:tr", { "w:tblPrEx", "w:trPr" } },
        { "w:trPr",
            { "w:cnfStyle", "w:divId", "w:gridBefore", "w:gridAfter", "w:wBefore", "w:wAfter",
                "w:cantSplit", "w:trHeight", "w:tblHeader", "w:tblCellSpacing", "w:jc",
                "w:hidden" } },
    };
    return order;
}

// Each element's place among its parent's properties (elementOrder), by
// parent; an element the list does not name goes last.
const std::unordered_map<std::string_view, std::unordered_map<std::string_view, size_t>>&
elementRanks()
{
    static const auto ranks = [] {
        std::unordered_map<std::string_view, std::unordered_map<std::string_view, size_t>> all;
        for (const auto& [parent, order] : elementOrder())
            for (size_t i = 0; i < order.size(); ++i)
                all[parent].emplace(order[i], i);
        return all;
    }();
    return ranks;
}

// The child `name` of `parent`, created at its schema place when missing.
pugi::xml_node child(pugi::xml_node parent, const char* name)
{
    if (pugi::xml_node existing = parent.child(name))
        return existing;
    if (!parent.first_child())
        return parent.append_child(name);
    const auto& orders = elementRanks();
    const auto found = orders.find(parent.name());
    if (found == orders.end())
        return parent.append_child(name);
    const auto& order = found->second;
    const auto rank = [&](std::string_view n) {
        const auto it = order.find(n);
        return it == order.end() ? order.size() : it->second;
    };
    const size_t wanted = rank(name);
    for (pugi::xml_node sibling = parent.first_child(); sibling; sibling = sibling.next_sibling()) {
        if (rank(sibling.name()) > wanted)
            return parent.insert_child_before(name, sibling);
    }
    return parent.append_child(name);
}

void setAttr(pugi::xml_node node, const char* name, const QString& value)
{
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        attribute = node.append_attribute(name);
    attribute.set_value(value.toUtf8().constData());
}

void setAttr(pugi::xml_node node, const char* name, int value)
{
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        attribute = node.append_attribute(name);
    attribute.set_value(value);
}

void setOnOff(pugi::xml_node parent, const char* name, bool on)
{
    pugi::xml_node node = child(parent, name);
    node.remove_attribute("w:val");
    if (!on)
        setAttr(node, "w:val", QStringLiteral("0"));
}

QString hexColour(const QColor& colour)
{
    return colour.name(QColor::HexRgb).mid(1).toUpper();
}

// A font that sets nothing: the text keeps what it inherits.
bool isInherited(const Font& font)
{
    return font.name.isEmpty() && font.complexName.isEmpty() && !font.bold && !font.colour.isValid()
        && !(font.size > 0) && !(font.complexSize > 0);
}

void applyFont(pugi::xml_node rPr, const Font& font)
{
    if (!font.name.isEmpty()) {
        pugi::xml_node fonts = child(rPr, "w:rFonts");
        setAttr(fonts, "w:ascii", font.name);
        setAttr(fonts, "w:hAnsi", font.name);
    }
    if (!font.complexName.isEmpty())
        setAttr(child(rPr, "w:rFonts"), "w:cs", font.complexName);
    if (font.bold) {
        setOnOff(rPr, "w:b", *font.bold);
        setOnOff(rPr, "w:bCs", *font.bold);
    }
    if (font.colour.isValid())
        setAttr(child(rPr, "w:color"), "w:val", hexColour(font.colour));
    // Sizes are stored in half points.
    if (font.size > 0)
        setAttr(child(rPr, "w:sz"), "w:val", int(std::lround(font.size * 2)));
    if (font.complexSize > 0)
        setAttr(child(rPr, "w:szCs"), "w:val", int(std::lround(font.complexSize * 2)));
}

// Transitional files name the sides of a right-to-left paragraph from its
// start: "left" there stands on the right of the page.
QString alignValue(Align align, bool rightToLeft)
{
    switch (align) {
    case Align::Right:
        return rightToLeft ? QStringLiteral("left") : QStringLiteral("right");
    case Align::Centre:
        return QStringLiteral("center");
    case Align::Left:
        return rightToLeft ? QStringLiteral("right") : QStringLiteral("left");
    case Align::Justify:
        return QStringLiteral("both");
    }
    return QStringLiteral("center");
}

bool isOn(pugi::xml_node onOff)
{
    const std::string_view value = onOff.attribute("w:val").as_string("1");
    return onOff && value != "0" && value != "false" && value != "off";
}

// Applies the format to a paragraph's properties whose reading direction,
// when not set on the paragraph itself, is `inheritedRightToLeft`.
void applyFormat(pugi::xml_node pPr, const ParagraphFormat& format, bool inheritedRightToLeft)
{
    const auto rightToLeft = [&] {
        pugi::xml_node bidi = pPr.child("w:bidi");
        return bidi ? isOn(bidi) : inheritedRightToLeft;
    };
    const bool wasRightToLeft = rightToLeft();
    if (format.rightToLeft)
        setOnOff(pPr, "w:bidi", *format.rightToLeft);
    // A paragraph that turns round keeps the side its text is aligned to.
    if (wasRightToLeft != rightToLeft()) {
        if (pugi::xml_node jc = pPr.child("w:jc")) {
            const std::string_view value = jc.attribute("w:val").as_string();
            if (value == "left")
                setAttr(jc, "w:val", QStringLiteral("right"));
            else if (value == "right")
                setAttr(jc, "w:val", QStringLiteral("left"));
        }
    }
    if (format.keepWithNext)
        setOnOff(pPr, "w:keepNext", *format.keepWithNext);
    if (format.spaceBefore)
        setAttr(child(pPr, "w:spacing"), "w:before", twips(*format.spaceBefore));
    if (format.spaceAfter)
        setAttr(child(pPr, "w:spacing"), "w:after", twips(*format.spaceAfter));
    if (format.lineHeight) {
        pugi::xml_node spacing = child(pPr, "w:spacing");
        setAttr(spacing, "w:line", twips(*format.lineHeight));
        setAttr(spacing, "w:lineRule", QStringLiteral("exact"));
    }
    if (format.align)
        setAttr(child(pPr, "w:jc"), "w:val", alignValue(*format.align, rightToLeft()));
}

// An empty paragraph one point high, for the paragraphs the format wants
// between two tables and after the last one: at a line's height such a
// paragraph may find no room under a table and start a page of its own.
pugi::xml_node makeThin(pugi::xml_node p)
{
    pugi::xml_node pPr = child(p, "w:pPr");
    pugi::xml_node spacing = child(pPr, "w:spacing");
    setAttr(spacing, "w:before", 0);
    setAttr(spacing, "w:after", 0);
    setAttr(spacing, "w:line", twips(1));
    setAttr(spacing, "w:lineRule", QStringLiteral("exact"));
    // The paragraph mark's size sets the height of an empty paragraph.
    pugi::xml_node rPr = child(pPr, "w:rPr");
    setAttr(child(rPr, "w:sz"), "w:val", 2);
    setAttr(child(rPr, "w:szCs"), "w:val", 2);
    return p;
}

// Sets or removes a mark of a table row (an on/off property of its trPr).
void setRowMark(pugi::xml_node tr, const char* name, bool on)
{
    if (on) {
        child(child(tr, "w:trPr"), name);
        return;
    }
    pugi::xml_node trPr = tr.child("w:trPr");
    trPr.remove_child(name);
    if (trPr && !trPr.first_child())
        tr.remove_child(trPr);
}

bool isEmptyParagraph(pugi::xml_node p)
{
    for (pugi::xml_node run : p.children("w:r")) {
        for (pugi::xml_node item : run.children()) {
            const std::string_view name = item.name();
            if (name == "w:t" ? *item.child_value() != '\0' : name != "w:rPr")
                return false;
        }
    }
    return true;
}

int spanOf(pugi::xml_node tc)
{
    const int span = tc.child("w:tcPr").child("w:gridSpan").attribute("w:val").as_int(1);
    return std::max(1, span);
}

void setSideMarginsOf(pugi::xml_node tc, double points)
{
    pugi::xml_node margins = child(child(tc, "w:tcPr"), "w:tcMar");
    for (const char* side : { "w:left", "w:right" }) {
        pugi::xml_node margin = child(margins, side);
        setAttr(margin, "w:w", twips(std::max(0.0, points)));
        setAttr(margin, "w:type", QStringLiteral("dxa"));
    }
}

// A cell continuing a vertical merge from the row above.
bool continuesMerge(pugi::xml_node tc)
{
    pugi::xml_node vMerge = tc.child("w:tcPr").child("w:vMerge");
    return vMerge && std::string_view(vMerge.attribute("w:val").as_string()) != "restart";
}

// The cell of the row that covers the grid column, and the grid column it starts at.
std::pair<pugi::xml_node, int> cellAt(pugi::xml_node tr, int column)
{
    int start = 0;
    for (pugi::xml_node tc : tr.children("w:tc")) {
        const int span = spanOf(tc);
        if (column < start + span)
            return { tc, start };
        start += span;
    }
    return { {}, -1 };
}

// The border element names of a visual edge; a right-to-left table reads its
// left and right borders from its leading side.
const char* edgeName(Edge edge, bool rightToLeft)
{
    switch (edge) {
    case Edge::Top:
        return "w:top";
    case Edge::Bottom:
        return "w:bottom";
    case Edge::Left:
        return rightToLeft ? "w:right" : "w:left";
    case Edge::Right:
        return rightToLeft ? "w:left" : "w:right";
    case Edge::InsideHorizontal:
        return "w:insideH";
    case Edge::InsideVertical:
        return "w:insideV";
    }
    return "w:top";
}

void setBorderElement(pugi::xml_node borders, const char* name, Line line)
{
    pugi::xml_node border = child(borders, name);
    border.remove_attributes();
    if (line == Line::None) {
        setAttr(border, "w:val", QStringLiteral("nil"));
        return;
    }
    setAttr(border, "w:val",
        line == Line::Double ? QStringLiteral("double") : QStringLiteral("single"));
    setAttr(border, "w:sz", 4);
    setAttr(border, "w:space", 0);
    setAttr(border, "w:color", QStringLiteral("000000"));
}

} // namespace

Font Font::all(const QString& name, double size)
{
    Font font;
    font.name = font.complexName = name;
    font.size = font.complexSize = size;
    return font;
}

Font Font::complex(const QString& name, double size)
{
    Font font;
    font.complexName = name;
    font.complexSize = size;
    return font;
}

Font Font::latin(const QString& name, double size)
{
    Font font;
    font.name = name;
    font.size = size;
    return font;
}

namespace detail {

struct Media
{
    QString part; // "media/image1.png", relative to word/
    QString relation; // relationship id in document.xml.rels
    QByteArray bytes;
};

struct DocumentData
{
    pugi::xml_document xml;
    pugi::xml_node body;
    bool rightToLeft = true;
    Orientation orientation = Orientation::Portrait;
    // A4 in twips, as laid out in portrait.
    int shortSide = 11906;
    int longSide = 16838;
    double margins[4] = { 72, 72, 72, 72 }; // left, right, top, bottom
    Font defaultFont = Font::all(QStringLiteral("Arial"), 12);
    ParagraphFormat defaultFormat;
    std::vector<Media> media;
    int nextDrawingId = 1;
    // The tables whose headings keep their size (Table::setHeadingsKeepTheirSize).
    std::vector<pugi::xml_node> headingsKeepingSize;
    // The tables with cells merged down their rows, and those with a table in
    // a cell: the fitting looks into a cell's properties and beside its
    // paragraphs only where such a thing may stand.
    std::vector<pugi::xml_node> mergedDown;
    std::vector<pugi::xml_node> holdingTables;

    static void note(std::vector<pugi::xml_node>& tables, pugi::xml_node tbl)
    {
        if (std::find(tables.begin(), tables.end(), tbl) == tables.end())
            tables.push_back(tbl);
    }
    static bool noted(const std::vector<pugi::xml_node>& tables, pugi::xml_node tbl)
    {
        return std::find(tables.begin(), tables.end(), tbl) != tables.end();
    }

    double textWidth() const
    {
        const int width = orientation == Orientation::Portrait ? shortSide : longSide;
        return points(width) - margins[0] - margins[1];
    }

    // Inserting before the body's end keeps each table followed by a paragraph.
    pugi::xml_node appendToBody(const char* name)
    {
        pugi::xml_node last = body.last_child();
        if (std::string_view(name) == "w:tbl" && std::string_view(last.name()) == "w:tbl")
            makeThin(body.append_child("w:p"));
        return body.append_child(name);
    }

    std::optional<Picture> addPicture(
        pugi::xml_node paragraph, const QByteArray& bytes, const QSizeF& size);

    // The rows of a table. Reports fill tables of thousands of rows cell by
    // cell, so the rows of the table last asked for are kept, with the cells
    // of each row once a cell of it has been looked for. This layer only ever
    // appends rows at a table's end and removes no row, so the list stays
    // right while it starts where the table does; rows added since are
    // appended to it. Merging changes a row's cells and forgets them.
    const std::vector<pugi::xml_node>& rowsOf(pugi::xml_node tbl)
    {
        if (tbl != cachedTable || rowCache.empty() || rowCache.front() != tbl.child("w:tr")) {
            forgetRows();
            cachedTable = tbl;
            for (pugi::xml_node tr : tbl.children("w:tr"))
                rowCache.push_back(tr);
            return rowCache;
        }
        for (pugi::xml_node tr = rowCache.back().next_sibling("w:tr"); tr;
             tr = tr.next_sibling("w:tr"))
            rowCache.push_back(tr);
        return rowCache;
    }

    // The cell of a row that covers the grid column, and the grid column it
    // starts at; nothing and -1 past the row's end. The row must exist.
    std::pair<pugi::xml_node, int> cellAt(pugi::xml_node tbl, int row, int column)
    {
        const std::vector<pugi::xml_node>& rows = rowsOf(tbl);
        if (cellCache.size() < rows.size())
            cellCache.resize(rows.size());
        std::vector<std::pair<pugi::xml_node, int>>& cells = cellCache.at(size_t(row));
        if (cells.empty()) {
            int start = 0;
            for (pugi::xml_node tc : rows[size_t(row)].children("w:tc")) {
                const int span = spanOf(tc);
                for (int i = 0; i < span; ++i)
                    cells.emplace_back(tc, start);
                start += span;
            }
        }
        if (column < 0 || size_t(column) >= cells.size())
            return { {}, -1 };
        return cells[size_t(column)];
    }

    // The number of grid columns, which never changes once a table is made.
    int columnsOf(pugi::xml_node tbl)
    {
        rowsOf(tbl);
        if (cachedColumns < 0) {
            cachedColumns = 0;
            for (pugi::xml_node gridCol : tbl.child("w:tblGrid").children("w:gridCol")) {
                Q_UNUSED(gridCol);
                ++cachedColumns;
            }
        }
        return cachedColumns;
    }

    // Called when a table may have been removed (its node could be reused)
    // or its cells merged.
    void forgetRows()
    {
        cachedTable = {};
        rowCache.clear();
        cellCache.clear();
        cachedColumns = -1;
    }

private:
    pugi::xml_node cachedTable;
    std::vector<pugi::xml_node> rowCache;
    std::vector<std::vector<std::pair<pugi::xml_node, int>>> cellCache;
    int cachedColumns = -1;
};

} // namespace detail

namespace {

std::vector<pugi::xml_node> gridColumns(pugi::xml_node tbl)
{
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
    for (const char* name : { "w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV" })
        setBorderElement(borders, name, Line::Single);
}

pugi::xml_node createTable(
    detail::DocumentData* data, pugi::xml_node tbl, int rows, int columns, double width)
{
    rows = std::max(1, rows);
    columns = std::max(1, columns);
    pugi::xml_node tblPr = child(tbl, "w:tblPr");
    if (data->rightToLeft)
        child(tblPr, "w:bidiVisual");
    setAttr(child(tblPr, "w:tblLayout"), "w:type", QStringLiteral("fixed"));
    pugi::xml_node margins = child(tblPr, "w:tblCellMar");
    for (const char* side : { "w:left", "w:right" }) {
        pugi::xml_node margin = margins.append_child(side);
        setAttr(margin, "w:w", kCellMargin);
        setAttr(margin, "w:type", QStringLiteral("dxa"));
    }
    setAttr(child(tblPr, "w:tblLook"), "w:val", QStringLiteral("0000"));
    const int columnWidth = twips(width / columns);
    pugi::xml_node grid = child(tbl, "w:tblGrid");
    for (int c = 0; c < columns; ++c)
        setAttr(grid.append_child("w:gridCol"), "w:w", columnWidth);
    for (int r = 0; r < rows; ++r) {
        pugi::xml_node tr = tbl.append_child("w:tr");
        for (int c = 0; c < columns; ++c) {
            pugi::xml_node tc = tr.append_child("w:tc");
            child(tc, "w:tcPr");
            tc.append_child("w:p");
        }
    }
    applyGrid(tbl);
    syncWidths(tbl);
    return tbl;
}

pugi::xml_node lastParagraphOf(pugi::xml_node tc)
{
    pugi::xml_node last;
    for (pugi::xml_node p : tc.children("w:p"))
        last = p;
    if (!last)
        last = tc.append_child("w:p");
    return last;
}

// A picture Word and LibreOffice both take as it is, or the same picture as PNG.
struct PreparedPicture
{
    QByteArray bytes;
    QString extension;
    QSize pixels;
};

std::optional<PreparedPicture> preparePicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    const QSize pixels = reader.size();
    if (format.isEmpty() || !reader.canRead())
        return std::nullopt;
    if ((format == "png" || format == "jpeg" || format == "gif") && pixels.isValid())
        return PreparedPicture { bytes, QString::fromLatin1(format), pixels };
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return std::nullopt;
    return PreparedPicture { png, QStringLiteral("png"), image.size() };
}

void setExtent(pugi::xml_node inlineNode, const QSizeF& size)
{
    const long long cx = std::llround(size.width() * kEmuPerPoint);
    const long long cy = std::llround(size.height() * kEmuPerPoint);
    pugi::xml_node extent = inlineNode.child("wp:extent");
    extent.attribute("cx").set_value(cx);
    extent.attribute("cy").set_value(cy);
    pugi::xml_node ext = inlineNode.first_element_by_path("a:graphic/a:graphicData/pic:pic/"
                                                          "pic:spPr/a:xfrm/a:ext");
    ext.attribute("cx").set_value(cx);
    ext.attribute("cy").set_value(cy);
}

} // namespace

std::optional<Picture> detail::DocumentData::addPicture(
    pugi::xml_node paragraph, const QByteArray& bytes, const QSizeF& size)
{
    const std::optional<PreparedPicture> picture = preparePicture(bytes);
    if (!picture)
        return std::nullopt;
    const int number = int(media.size()) + 1;
    Media item;
    item.part = QStringLiteral("media/image%1.%2").arg(number).arg(picture->extension);
    item.relation = QStringLiteral("rIdImage%1").arg(number);
    item.bytes = picture->bytes;
    media.push_back(item);

    QSizeF shown = size;
    if (shown.isEmpty())
        shown = QSizeF(picture->pixels) * 72.0 / 96.0;
    const int id = nextDrawingId++;
    const QString name = QStringLiteral("Picture %1").arg(id);

    pugi::xml_node inlineNode
        = paragraph.append_child("w:r").append_child("w:drawing").append_child("wp:inline");
    for (const char* distance : { "distT", "distB", "distL", "distR" })
        inlineNode.append_attribute(distance) = 0;
    pugi::xml_node extent = inlineNode.append_child("wp:extent");
    extent.append_attribute("cx") = 0;
    extent.append_attribute("cy") = 0;
    pugi::xml_node effect = inlineNode.append_child("wp:effectExtent");
    for (const char* side : { "l", "t", "r", "b" })
        effect.append_attribute(side) = 0;
    pugi::xml_node docPr = inlineNode.append_child("wp:docPr");
    docPr.append_attribute("id") = id;
    docPr.append_attribute("name") = name.toUtf8().constData();
    pugi::xml_node locks
        = inlineNode.append_child("wp:cNvGraphicFramePr").append_child("a:graphicFrameLocks");
    locks.append_attribute("xmlns:a") = kMainDrawingNs;
    locks.append_attribute("noChangeAspect") = 1;
    pugi::xml_node graphic = inlineNode.append_child("a:graphic");
    graphic.append_attribute("xmlns:a") = kMainDrawingNs;
    pugi::xml_node data = graphic.append_child("a:graphicData");
    data.append_attribute("uri") = kPictureNs;
    pugi::xml_node pic = data.append_child("pic:pic");
    pic.append_attribute("xmlns:pic") = kPictureNs;
    pugi::xml_node nvPicPr = pic.append_child("pic:nvPicPr");
    pugi::xml_node cNvPr = nvPicPr.append_child("pic:cNvPr");
    cNvPr.append_attribute("id") = id;
    cNvPr.append_attribute("name") = name.toUtf8().constData();
    nvPicPr.append_child("pic:cNvPicPr");
    pugi::xml_node blipFill = pic.append_child("pic:blipFill");
    blipFill.append_child("a:blip").append_attribute("r:embed")
        = item.relation.toUtf8().constData();
    blipFill.append_child("a:stretch").append_child("a:fillRect");
    pugi::xml_node spPr = pic.append_child("pic:spPr");
    pugi::xml_node xfrm = spPr.append_child("a:xfrm");
    pugi::xml_node off = xfrm.append_child("a:off");
    off.append_attribute("x") = 0;
    off.append_attribute("y") = 0;
    pugi::xml_node ext = xfrm.append_child("a:ext");
    ext.append_attribute("cx") = 0;
    ext.append_attribute("cy") = 0;
    pugi::xml_node geometry = spPr.append_child("a:prstGeom");
    geometry.append_attribute("prst") = "rect";
    geometry.append_child("a:avLst");

    setExtent(inlineNode, shown);
    return Picture(inlineNode);
}

// ---- Picture

QSizeF Picture::size() const
{
    pugi::xml_node extent = m_inline.child("wp:extent");
    return QSizeF(extent.attribute("cx").as_llong() / kEmuPerPoint,
        extent.attribute("cy").as_llong() / kEmuPerPoint);
}

void Picture::setSize(const QSizeF& points)
{
    setExtent(m_inline, points);
}

void Picture::setWidth(double points)
{
    setSize(QSizeF(points, size().height()));
}

void Picture::setHeight(double points)
{
    setSize(QSizeF(size().width(), points));
}

void Picture::setDescription(const QString& text)
{
    setAttr(m_inline.child("wp:docPr"), "descr", text);
}

QString Picture::description() const
{
    return QString::fromUtf8(m_inline.child("wp:docPr").attribute("descr").value());
}

// ---- Paragraph

void Paragraph::addText(const QString& text, const Font& font)
{
    pugi::xml_node run = m_node.append_child("w:r");
    // New text takes what the paragraph's own font says, then the given font.
    const pugi::xml_node markFormat = m_node.child("w:pPr").child("w:rPr");
    if (markFormat)
        run.append_copy(markFormat);
    if (markFormat || !isInherited(font)) {
        applyFont(child(run, "w:rPr"), font);
        if (!run.child("w:rPr").first_child())
            run.remove_child("w:rPr");
    }

    // Most texts are one line of printable characters: one piece of text.
    const auto printable = [](QChar ch) {
        return ch.unicode() >= 0x20 && ch.unicode() != 0xFFFE && ch.unicode() != 0xFFFF;
    };
    if (std::all_of(text.begin(), text.end(), printable)) {
        if (!text.isEmpty()) {
            pugi::xml_node t = run.append_child("w:t");
            t.append_attribute("xml:space") = "preserve";
            t.text().set(text.toUtf8().constData());
        }
        return;
    }

    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString pending;
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        pugi::xml_node t = run.append_child("w:t");
        t.append_attribute("xml:space") = "preserve";
        t.text().set(pending.toUtf8().constData());
        pending.clear();
    };
    for (const QChar ch : normalised) {
        if (ch == QLatin1Char('\n')) {
            flush();
            run.append_child("w:br");
        } else if (ch == QLatin1Char('\t')) {
            flush();
            run.append_child("w:tab");
        } else if (printable(ch)) {
            pending += ch;
        }
    }
    flush();
}

void Paragraph::setText(const QString& text, const Font& font)
{
    while (pugi::xml_node run = m_node.child("w:r"))
        m_node.remove_child(run);
    addText(text, font);
}

QString Paragraph::text() const
{
    QString text;
    for (pugi::xml_node run : m_node.children("w:r")) {
        for (pugi::xml_node item : run.children()) {
            const std::string_view name = item.name();
            if (name == "w:t")
                text += QString::fromUtf8(item.child_value());
            else if (name == "w:br")
                text += QLatin1Char('\n');
            else if (name == "w:tab")
                text += QLatin1Char('\t');
        }
    }
    return text;
}

void Paragraph::setFont(const Font& font)
{
    // The paragraph mark carries the font too, so text added later takes it.
    applyFont(child(child(m_node, "w:pPr"), "w:rPr"), font);
    for (pugi::xml_node run : m_node.children("w:r"))
        applyFont(child(run, "w:rPr"), font);
}

void Paragraph::setFormat(const ParagraphFormat& format)
{
    applyFormat(
        child(m_node, "w:pPr"), format, m_document->defaultFormat.rightToLeft.value_or(false));
    if (!m_node.child("w:pPr").first_child())
        m_node.remove_child("w:pPr");
}

void Paragraph::setAlignment(Align align)
{
    ParagraphFormat format;
    format.align = align;
    setFormat(format);
}

void Paragraph::setRightToLeft(bool rightToLeft)
{
    ParagraphFormat format;
    format.rightToLeft = rightToLeft;
    setFormat(format);
}

void Paragraph::collapse()
{
    makeThin(m_node);
}

std::optional<Picture> Paragraph::addPicture(const QByteArray& bytes, const QSizeF& points)
{
    return m_document->addPicture(m_node, bytes, points);
}

std::optional<Picture> Paragraph::addPictureFile(const QString& path, const QSizeF& points)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return addPicture(file.readAll(), points);
}

// ---- Cell

pugi::xml_node Cell::node() const
{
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
    setAttr(child(child(node(), "w:tcPr"), "w:vAlign"), "w:val",
        QString::fromLatin1(values[int(align)]));
}

void Cell::setShading(const QColor& colour)
{
    pugi::xml_node tcPr = child(node(), "w:tcPr");
    if (!colour.isValid()) {
        tcPr.remove_child("w:shd");
        return;
    }
    pugi::xml_node shd = child(tcPr, "w:shd");
    setAttr(shd, "w:val", QStringLiteral("clear"));
    setAttr(shd, "w:color", QStringLiteral("auto"));
    setAttr(shd, "w:fill", hexColour(colour));
}

QColor Cell::shading() const
{
    const char* fill = node().child("w:tcPr").child("w:shd").attribute("w:fill").as_string();
    if (!*fill || std::string_view(fill) == "auto")
        return {};
    return QColor(QLatin1Char('#') + QString::fromLatin1(fill));
}

void Cell::setBorder(Edge edge, Line line)
{
    if (edge == Edge::InsideHorizontal || edge == Edge::InsideVertical)
        return;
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
    return Line::None;
}

void Cell::setSideMargins(double points)
{
    setSideMarginsOf(node(), points);
}

double Cell::width() const
{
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
    pugi::xml_node tbl = tc.insert_child_before("w:tbl", last);
    detail::DocumentData::note(m_document->holdingTables, m_table);
    const double inner = width() - 2 * points(kCellMargin);
    createTable(m_document, tbl, rows, columns, inner);
    return Table(m_document, tbl);
}

// ---- Table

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
    for (size_t r = 0; r < rows.size(); ++r)
        setRowMark(rows[r], "w:tblHeader", int(r) < count);
}

int Table::headerRows() const
{
    int count = 0;
    for (pugi::xml_node tr : m_document->rowsOf(m_node)) {
        const pugi::xml_node mark = tr.child("w:trPr").child("w:tblHeader");
        if (!mark || !isOn(mark))
            break;
        ++count;
    }
    return count;
}

void Table::setHeadingsKeepTheirSize(bool keep)
{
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

void Table::setRowsKeptWhole(bool whole)
{
    for (pugi::xml_node tr : m_document->rowsOf(m_node))
        setRowMark(tr, "w:cantSplit", whole);
}

void Table::setRowKeptWithNext(int row, bool keep)
{
    // A row goes with what follows when every paragraph in it does.
    ParagraphFormat format;
    format.keepWithNext = keep;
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

    const std::vector<pugi::xml_node> rows = m_document->rowsOf(m_node);
    // Moves a cell's content (all but its properties) to the end of another cell.
    const auto moveContent = [](pugi::xml_node from, pugi::xml_node to) {
        std::vector<pugi::xml_node> content;
        for (pugi::xml_node item : from.children())
            if (std::string_view(item.name()) != "w:tcPr")
                content.push_back(item);
        for (pugi::xml_node item : content)
            to.append_move(item);
    };
    pugi::xml_node target;
    for (int r = firstRow; r <= lastRow; ++r) {
        pugi::xml_node tr = rows[size_t(r)];
        auto [first, start] = cellAt(tr, firstColumn);
        // Widen the rectangle's first cell of this row over the columns.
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
        if (span > 1)
            setAttr(child(tcPr, "w:gridSpan"), "w:val", span);
        else
            tcPr.remove_child("w:gridSpan");
        if (r == firstRow) {
            target = first;
        } else {
            moveContent(first, target);
            first.append_child("w:p");
        }
        if (firstRow != lastRow) {
            pugi::xml_node vMerge = child(tcPr, "w:vMerge");
            if (r == firstRow)
                setAttr(vMerge, "w:val", QStringLiteral("restart"));
            else
                vMerge.remove_attribute("w:val");
        }
    }

    // The merged cell holds the text of all its cells, without their empty paragraphs.
    std::vector<pugi::xml_node> empty;
    bool anyText = false;
    for (pugi::xml_node p : target.children("w:p")) {
        if (isEmptyParagraph(p))
            empty.push_back(p);
        else
            anyText = true;
    }
    if (!anyText && !empty.empty())
        empty.erase(empty.begin());
    for (pugi::xml_node p : empty)
        target.remove_child(p);
    if (std::string_view(target.last_child().name()) != "w:p")
        target.append_child("w:p");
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
        starts.push_back(start);
        start += spanOf(tc);
    }
    if (starts.empty())
        return;
    // Cells in reading order; in a right-to-left table the first one is on the right.
    const bool rightToLeft = isRightToLeft();
    const size_t leftmost = rightToLeft ? starts.size() - 1 : 0;
    const size_t rightmost = rightToLeft ? 0 : starts.size() - 1;
    for (size_t i = 0; i < starts.size(); ++i) {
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
    return bidi && std::string_view(bidi.attribute("w:val").as_string("1")) != "0";
}

// ---- Document

Document::Document(bool rightToLeft)
    : d(std::make_unique<detail::DocumentData>())
{
    d->rightToLeft = rightToLeft;
    d->defaultFormat.rightToLeft = rightToLeft;
    pugi::xml_node root = d->xml.append_child("w:document");
    root.append_attribute("xmlns:w") = kWordNs;
    root.append_attribute("xmlns:r") = kRelNs;
    root.append_attribute("xmlns:wp") = kDrawingNs;
    root.append_attribute("xmlns:a") = kMainDrawingNs;
    root.append_attribute("xmlns:pic") = kPictureNs;
    d->body = root.append_child("w:body");
}

Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

void Document::setOrientation(Orientation orientation)
{
    d->orientation = orientation;
}

Orientation Document::orientation() const
{
    return d->orientation;
}

QSizeF Document::pageSize() const
{
    const QSizeF portrait(points(d->shortSide), points(d->longSide));
    return d->orientation == Orientation::Portrait ? portrait : portrait.transposed();
}

void Document::setMargins(double left, double right, double top, double bottom)
{
    d->margins[0] = left;
    d->margins[1] = right;
    d->margins[2] = top;
    d->margins[3] = bottom;
}

double Document::leftMargin() const
{
    return d->margins[0];
}
double Document::rightMargin() const
{
    return d->margins[1];
}
double Document::topMargin() const
{
    return d->margins[2];
}
double Document::bottomMargin() const
{
    return d->margins[3];
}
double Document::textWidth() const
{
    return d->textWidth();
}
bool Document::isRightToLeft() const
{
    return d->rightToLeft;
}

void Document::setDefaultFont(const Font& font)
{
    Font& current = d->defaultFont;
    if (!font.name.isEmpty())
        current.name = font.name;
    if (!font.complexName.isEmpty())
        current.complexName = font.complexName;
    if (font.size > 0)
        current.size = font.size;
    if (font.complexSize > 0)
        current.complexSize = font.complexSize;
    if (font.bold)
        current.bold = font.bold;
    if (font.colour.isValid())
        current.colour = font.colour;
}

Font Document::defaultFont() const
{
    return d->defaultFont;
}

void Document::setDefaultParagraphFormat(const ParagraphFormat& format)
{
    ParagraphFormat& current = d->defaultFormat;
    if (format.align)
        current.align = format.align;
    if (format.spaceBefore)
        current.spaceBefore = format.spaceBefore;
    if (format.spaceAfter)
        current.spaceAfter = format.spaceAfter;
    if (format.lineHeight)
        current.lineHeight = format.lineHeight;
    if (format.keepWithNext)
        current.keepWithNext = format.keepWithNext;
}

Paragraph Document::addParagraph(const ParagraphFormat& format)
{
    Paragraph paragraph(d.get(), d->appendToBody("w:p"));
    paragraph.setFormat(format);
    return paragraph;
}

Paragraph Document::addParagraph(
    const QString& text, const Font& font, const ParagraphFormat& format)
{
    Paragraph paragraph = addParagraph(format);
    paragraph.addText(text, font);
    return paragraph;
}

int Document::paragraphCount() const
{
    int count = 0;
    for (pugi::xml_node p : d->body.children("w:p")) {
        Q_UNUSED(p);
        ++count;
    }
    return count;
}

Paragraph Document::paragraph(int index) const
{
    int i = 0;
    for (pugi::xml_node p : d->body.children("w:p")) {
        if (i++ == index)
            return Paragraph(d.get(), p);
    }
    throw std::out_of_range("paragraph index out of range");
}

Table Document::addTable(int rows, int columns)
{
    pugi::xml_node tbl = d->appendToBody("w:tbl");
    createTable(d.get(), tbl, rows, columns, d->textWidth());
    return Table(d.get(), tbl);
}

int Document::tableCount() const
{
    int count = 0;
    for (pugi::xml_node tbl : d->body.children("w:tbl")) {
        Q_UNUSED(tbl);
        ++count;
    }
    return count;
}

Table Document::table(int index) const
{
    int i = 0;
    for (pugi::xml_node tbl : d->body.children("w:tbl")) {
        if (i++ == index)
            return Table(d.get(), tbl);
    }
    throw std::out_of_range("table index out of range");
}

namespace {

void xmlDeclaration(pugi::xml_document& xml)
{
    pugi::xml_node declaration = xml.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
}

void appendXml(QByteArray& bytes, const pugi::xml_node& xml)
{
    XmlBytesWriter writer(bytes);
    xml.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
}

QByteArray toBytes(const pugi::xml_node& xml)
{
    QByteArray bytes;
    appendXml(bytes, xml);
    return bytes;
}

QByteArray contentTypes(const std::vector<detail::Media>& media)
{
    pugi::xml_document xml;
    xmlDeclaration(xml);
    pugi::xml_node types = xml.append_child("Types");
    types.append_attribute("xmlns")
        = "http://schemas.openxmlformats.org/package/2006/content-types";
    const auto addDefault = [&](const char* extension, const char* type) {
        pugi::xml_node node = types.append_child("Default");
        node.append_attribute("Extension") = extension;
        node.append_attribute("ContentType") = type;
    };
    addDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
    addDefault("xml", "application/xml");
    QStringList extensions;
    for (const detail::Media& item : media) {
        const QString extension = item.part.section(QLatin1Char('.'), -1);
        if (!extensions.contains(extension))
            extensions << extension;
    }
    for (const QString& extension : extensions)
        addDefault(extension.toUtf8().constData(),
            QStringLiteral("image/%1").arg(extension).toUtf8().constData());
    const auto addOverride = [&](const char* part, const char* type) {
        pugi::xml_node node = types.append_child("Override");
        node.append_attribute("PartName") = part;
        node.append_attribute("ContentType") = type;
    };
    addOverride("/word/document.xml",
        "application/vnd.openxmlformats-officedocument."
        "wordprocessingml.document.main+xml");
    addOverride("/word/styles.xml",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    addOverride("/word/settings.xml",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
    return toBytes(xml);
}

QByteArray relationships(
    const std::vector<std::pair<QString, QString>>& targets, const std::vector<QString>& types)
{
    pugi::xml_document xml;
    xmlDeclaration(xml);
    pugi::xml_node root = xml.append_child("Relationships");
    root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/relationships";
    for (size_t i = 0; i < targets.size(); ++i) {
        pugi::xml_node node = root.append_child("Relationship");
        node.append_attribute("Id") = targets[i].first.toUtf8().constData();
        node.append_attribute("Type") = types[i].toUtf8().constData();
        node.append_attribute("Target") = targets[i].second.toUtf8().constData();
    }
    return toBytes(xml);
}

pugi::xml_node wordRoot(pugi::xml_document& xml, const char* name)
{
    xmlDeclaration(xml);
    pugi::xml_node root = xml.append_child(name);
    root.append_attribute("xmlns:w") = kWordNs;
    return root;
}

QByteArray styles(const Font& font, const ParagraphFormat& format)
{
    pugi::xml_document xml;
    pugi::xml_node root = wordRoot(xml, "w:styles");
    pugi::xml_node defaults = root.append_child("w:docDefaults");
    pugi::xml_node rPr = defaults.append_child("w:rPrDefault").append_child("w:rPr");
    applyFont(rPr, font);
    pugi::xml_node lang = child(rPr, "w:lang");
    lang.append_attribute("w:val") = "en-US";
    lang.append_attribute("w:eastAsia") = "en-US";
    lang.append_attribute("w:bidi") = "ar-SA";
    pugi::xml_node pPr = defaults.append_child("w:pPrDefault").append_child("w:pPr");
    pugi::xml_node spacing = child(pPr, "w:spacing");
    spacing.append_attribute("w:after") = 0;
    spacing.append_attribute("w:line") = 240;
    spacing.append_attribute("w:lineRule") = "auto";
    applyFormat(pPr, format, false);

    pugi::xml_node normal = root.append_child("w:style");
    normal.append_attribute("w:type") = "paragraph";
    normal.append_attribute("w:default") = "1";
    normal.append_attribute("w:styleId") = "Normal";
    normal.append_child("w:name").append_attribute("w:val") = "Normal";
    normal.append_child("w:qFormat");

    pugi::xml_node table = root.append_child("w:style");
    table.append_attribute("w:type") = "table";
    table.append_attribute("w:default") = "1";
    table.append_attribute("w:styleId") = "TableNormal";
    table.append_child("w:name").append_attribute("w:val") = "Normal Table";
    table.append_child("w:semiHidden");
    pugi::xml_node tblPr = table.append_child("w:tblPr");
    pugi::xml_node indent = tblPr.append_child("w:tblInd");
    indent.append_attribute("w:w") = 0;
    indent.append_attribute("w:type") = "dxa";
    pugi::xml_node margins = tblPr.append_child("w:tblCellMar");
    for (const char* side : { "w:top", "w:left", "w:bottom", "w:right" }) {
        pugi::xml_node margin = margins.append_child(side);
        const bool across
            = std::string_view(side) == "w:left" || std::string_view(side) == "w:right";
        margin.append_attribute("w:w") = across ? kCellMargin : 0;
        margin.append_attribute("w:type") = "dxa";
    }
    return toBytes(xml);
}

QByteArray settings()
{
    pugi::xml_document xml;
    pugi::xml_node root = wordRoot(xml, "w:settings");
    root.append_child("w:defaultTabStop").append_attribute("w:val") = 720;
    root.append_child("w:characterSpacingControl").append_attribute("w:val") = "doNotCompress";
    pugi::xml_node compat = root.append_child("w:compat").append_child("w:compatSetting");
    compat.append_attribute("w:name") = "compatibilityMode";
    compat.append_attribute("w:uri") = "http://schemas.microsoft.com/office/word";
    compat.append_attribute("w:val") = 15;
    pugi::xml_node lang = root.append_child("w:themeFontLang");
    lang.append_attribute("w:val") = "en-US";
    lang.append_attribute("w:bidi") = "ar-SA";
    return toBytes(xml);
}

// What stood in the way of writing the package, in Arabic.
QString zipFailure(zip_error_t* failure)
{
    if (zip_error_system_type(failure) == ZIP_ET_SYS)
        return common::fileFailureReason(zip_error_code_system(failure));
    if (zip_error_code_zip(failure) == ZIP_ER_MEMORY)
        return common::fileFailureReason(ENOMEM);
    return QStringLiteral("تعذرت كتابة الملف");
}

QString zipError(zip_t* archive)
{
    return zipFailure(zip_get_error(archive));
}

} // namespace

// ---- Fitting the tables' text to their columns

namespace {

// The font a run or a paragraph mark is set in: what its own formatting
// names, and the document's default font for the rest.
Font effectiveFont(pugi::xml_node rPr, const Font& defaults)
{
    Font font = defaults;
    const pugi::xml_node fonts = rPr.child("w:rFonts");
    if (const char* latin = fonts.attribute("w:ascii").as_string(); *latin)
        font.name = QString::fromUtf8(latin);
    if (const char* complex = fonts.attribute("w:cs").as_string(); *complex)
        font.complexName = QString::fromUtf8(complex);
    if (const pugi::xml_node size = rPr.child("w:sz"))
        font.size = size.attribute("w:val").as_int() / 2.0;
    if (const pugi::xml_node size = rPr.child("w:szCs"))
        font.complexSize = size.attribute("w:val").as_int() / 2.0;
    return font;
}

Font runFont(pugi::xml_node run, const Font& defaults)
{
    const pugi::xml_node rPr = run.child("w:rPr");
    return rPr ? effectiveFont(rPr, defaults) : defaults;
}

bool sameFaceAndSize(const Font& a, const Font& b)
{
    return a.name == b.name && a.size == b.size && a.complexName == b.complexName
        && a.complexSize == b.complexSize;
}

// Whether a node is the element `name`, told inline: the fitting asks it of
// every node of every cell of a table.
template <size_t N> bool isElement(pugi::xml_node node, const char (&name)[N])
{
    const char* own = node.name();
    // A shorter name differs at its end, before anything past it is read.
    for (size_t i = 0; i < N; ++i)
        if (own[i] != name[i])
            return false;
    return true;
}

// The first child element `name` of a node, and the next sibling of that name.
template <size_t N> pugi::xml_node firstElement(pugi::xml_node parent, const char (&name)[N])
{
    pugi::xml_node node = parent.first_child();
    while (node && !isElement(node, name))
        node = node.next_sibling();
    return node;
}

template <size_t N> pugi::xml_node nextElement(pugi::xml_node node, const char (&name)[N])
{
    node = node.next_sibling();
    while (node && !isElement(node, name))
        node = node.next_sibling();
    return node;
}

// The word processor breaks lines at the plain blanks; a no-break space joins
// the words on either side.
bool breaksWords(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// The widest word of some paragraphs, in points, the complex-script size it
// is set in, and the complex-script face of its last letters.
struct WidestWord
{
    double width = 0;
    double size = 0;
    QString face;
};

// Measures the words of paragraphs, each in the font of its runs; a word
// whose letters lie in runs of different fonts is measured piece by piece.
// The words are read as the document holds them, in UTF-8, and the faces of
// the document's default font are found once.
class WordMeter
{
public:
    WordMeter(const Font& defaults, TextMeasure& measure)
        : m_defaults(defaults)
        , m_measure(measure)
        , m_defaultFaces(measure.faces(defaults))
    {
    }

    void measure(pugi::xml_node p, WidestWord& widest)
    {
        m_widest = &widest;
        m_font = nullptr;
        for (pugi::xml_node run = firstElement(p, "w:r"); run; run = nextElement(run, "w:r")) {
            // A run's properties come first in it.
            pugi::xml_node item = run.first_child();
            if (item && isElement(item, "w:rPr")) {
                if (Font font = effectiveFont(item, m_defaults);
                    !m_font || !sameFaceAndSize(font, *m_font)) {
                    endPiece();
                    m_runFont = std::move(font);
                    m_font = &m_runFont;
                    m_faces = m_measure.faces(m_runFont);
                }
                item = item.next_sibling();
            } else {
                useFont(m_defaults, m_defaultFaces);
            }
            for (; item; item = item.next_sibling()) {
                if (isElement(item, "w:t"))
                    readText(item.child_value());
                else
                    endWord(); // a line break, a tab, a picture: no word goes on across it
            }
        }
        endWord();
    }

private:
    // A run in the font: a piece of a word in another font ends before it.
    void useFont(const Font& font, const TextMeasure::Faces& faces)
    {
        if (m_font == &font)
            return;
        if (m_font && !sameFaceAndSize(font, *m_font))
            endPiece();
        m_font = &font;
        m_faces = faces;
    }

    void readText(const char* start)
    {
        if (!m_piece.empty()) {
            m_joined.append(m_piece);
            m_piece = {};
        }
        for (const char* ch = start;; ++ch) {
            if (*ch != '\0' && !breaksWords(*ch))
                continue;
            const std::string_view letters(start, size_t(ch - start));
            if (m_joined.empty())
                m_piece = letters;
            else
                m_joined.append(letters);
            if (*ch == '\0')
                return;
            endWord();
            start = ch + 1;
        }
    }

    void endPiece()
    {
        const std::string_view letters = m_joined.empty() ? m_piece : std::string_view(m_joined);
        if (letters.empty())
            return;
        m_word += m_measure.wordWidth(letters, m_faces);
        m_wordSize = std::max(m_wordSize, m_faces.complexSize);
        m_piece = {};
        m_joined.clear();
    }

    void endWord()
    {
        endPiece();
        if (m_word > m_widest->width)
            *m_widest = { m_word, m_wordSize, m_font ? m_font->complexName : QString() };
        m_word = 0;
        m_wordSize = 0;
    }

    const Font& m_defaults;
    TextMeasure& m_measure;
    const TextMeasure::Faces m_defaultFaces;
    Font m_runFont; // the font of the last run that names its own
    const Font* m_font = nullptr; // the font of the piece being read
    TextMeasure::Faces m_faces;
    WidestWord* m_widest = nullptr;
    double m_word = 0; // the pieces of the word read so far
    double m_wordSize = 0;
    std::string_view m_piece; // the letters of the piece while they lie in one text
    std::string m_joined; // its letters once they run on into the next text
};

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
    if (std::optional<Picture> picture = data.addPicture(first, turned.png, turned.size))
        picture->setDescription(lines.join(QLatin1Char(' ')));
    for (pugi::xml_node cell : tc.parent().children("w:tc"))
        setAttr(child(child(cell, "w:tcPr"), "w:vAlign"), "w:val", QStringLiteral("center"));
}

// Fits one table's text to its columns (Document::fitTables). The words of
// each column are measured once; of those of its header rows apart. The
// tables nested in its cells are added to `nested`.
void fitTable(detail::DocumentData& data, pugi::xml_node tbl, const Font& defaults,
    TextMeasure& measure, std::vector<pugi::xml_node>& nested)
{
    std::vector<int> widths;
    for (pugi::xml_node gridCol : tbl.child("w:tblGrid").children("w:gridCol"))
        widths.push_back(gridCol.attribute("w:w").as_int());
    const bool keepSize = detail::DocumentData::noted(data.headingsKeepingSize, tbl);
    const bool mergedDown = detail::DocumentData::noted(data.mergedDown, tbl);
    const bool holdingTables = detail::DocumentData::noted(data.holdingTables, tbl);

    // The cells of each column, from the top, by part of the table, first
    // grid column and columns spanned; a cell continuing a merge down the
    // rows is its first cell's. The header rows are those the table repeats.
    // Rows mostly repeat the one above: each cell is looked for where the
    // cell above it went. Tables nested in the cells are fitted after.
    // A row of as many cells as the table has columns spans one column with
    // each; only where cells were merged down may one go on from the cell
    // above.
    std::vector<FittedColumn> columns;
    std::vector<pugi::xml_node> rowCells;
    bool heading = true;
    for (pugi::xml_node tr : tbl.children("w:tr")) {
        if (heading) {
            const pugi::xml_node mark = tr.child("w:trPr").child("w:tblHeader");
            heading = mark && isOn(mark);
        }
        rowCells.clear();
        for (pugi::xml_node tc = firstElement(tr, "w:tc"); tc; tc = nextElement(tc, "w:tc"))
            rowCells.push_back(tc);
        const bool plainRow = !mergedDown && rowCells.size() == widths.size();
        int start = 0;
        size_t guess = 0;
        for (pugi::xml_node tc : rowCells) {
            // The columns it spans and whether it goes on from the cell
            // above, from one look at its properties.
            int span = 1;
            bool goesOn = false;
            for (pugi::xml_node property
                 = plainRow ? pugi::xml_node() : tc.child("w:tcPr").first_child();
                 property; property = property.next_sibling()) {
                if (isElement(property, "w:gridSpan"))
                    span = std::max(1, property.attribute("w:val").as_int(1));
                else if (isElement(property, "w:vMerge"))
                    goesOn = std::string_view(property.attribute("w:val").as_string()) != "restart";
            }
            if (!goesOn) {
                const auto same = [&](const FittedColumn& c) {
                    return c.heading == heading && c.first == start && c.span == span;
                };
                if (guess >= columns.size() || !same(columns[guess]))
                    guess = size_t(
                        std::find_if(columns.begin(), columns.end(), same) - columns.begin());
                if (guess == columns.size()) {
                    FittedColumn column;
                    column.heading = heading;
                    column.first = start;
                    column.span = span;
                    columns.push_back(std::move(column));
                }
                columns[guess++].cells.push_back(tc);
            }
            if (holdingTables)
                collectTables(tc, nested);
            start += span;
        }
    }

    // Each column's widest word, and how it keeps it whole.
    std::map<std::pair<bool, int>, std::vector<FittedColumn*>> sameWidth;
    WordMeter meter(defaults, measure);
    for (FittedColumn& column : columns) {
        for (int c = column.first; c < column.first + column.span && size_t(c) < widths.size(); ++c)
            column.width += widths[size_t(c)];
        // A paragraph of one plain run holding what the one before held
        // (a class, a grade down the column) has no wider word.
        const char* repeated = nullptr;
        for (pugi::xml_node tc : column.cells) {
            for (pugi::xml_node p = firstElement(tc, "w:p"); p; p = nextElement(p, "w:p")) {
                const char* text = plainText(p);
                if (!text || !repeated || std::strcmp(text, repeated) != 0)
                    meter.measure(p, column.widest);
                repeated = text;
            }
        }
        if (!(column.widest.width > 0) || !(column.widest.size > 0))
            continue;
        const double width = points(column.width);
        column.fit = fitColumn(column.widest.width, width, column.widest.size);
        // A heading that stays whole across its column only below a legible
        // size (below its own size, in a table whose headings keep theirs)
        // runs up its cell, when it reads larger so.
        const bool tooLong = keepSize ? column.fit.size < column.widest.size
                                      : !isLegible(column.fit.size, column.widest.size);
        if (column.heading && tooLong) {
            for (pugi::xml_node tc : column.cells)
                column.lines = std::max(column.lines, int(cellLines(tc, defaults).size()));
            column.linesHeight
                = column.lines * measure.lineSpacing(column.widest.face) * column.widest.size;
            const ColumnFit turned = fitTurned(column.linesHeight, width, column.widest.size);
            column.turned = turned.size > column.fit.size;
        }
        sameWidth[{ column.heading, column.width }].push_back(&column);
    }

    // Headings of one width run one way, up their cells when one of them
    // must; and columns of one width read in one size: where one of them is
    // set smaller, those larger than it follow.
    for (auto& [kind, alike] : sameWidth) {
        const bool turned = std::any_of(
            alike.begin(), alike.end(), [](const FittedColumn* c) { return c->turned; });
        const double width = points(kind.second);
        double shared = std::numeric_limits<double>::max(); // no column set smaller
        for (FittedColumn* column : alike) {
            if (turned && !column->turned) {
                column->turned = true;
                for (pugi::xml_node tc : column->cells)
                    column->lines = std::max(column->lines, int(cellLines(tc, defaults).size()));
                column->linesHeight = column->lines * measure.lineSpacing(column->widest.face)
                    * column->widest.size;
            }
            if (turned)
                column->fit = fitTurned(column->linesHeight, width, column->widest.size);
            if (column->fit.size < column->widest.size)
                shared = std::min(shared, column->fit.size);
        }

        for (FittedColumn* column : alike) {
            const WidestWord& widest = column->widest;
            const double size = std::min(widest.size, shared);
            const double margin = turned
                ? fitTurned(column->linesHeight * size / widest.size, width, size).sideMargin
                : sideMarginFor(widest.width * size / widest.size, width);
            for (pugi::xml_node tc : column->cells) {
                if (margin < kDefaultCellSideMargin)
                    setSideMarginsOf(tc, margin);
                if (turned) {
                    turnUp(data, tc, defaults, size / widest.size);
                    continue;
                }
                if (size < widest.size) {
                    for (pugi::xml_node p = firstElement(tc, "w:p"); p; p = nextElement(p, "w:p")) {
                        // The mark too, so that the column's empty lines are
                        // as high as its text.
                        scaleSizes(child(child(p, "w:pPr"), "w:rPr"), defaults, size / widest.size);
                        for (pugi::xml_node run = firstElement(p, "w:r"); run;
                             run = nextElement(run, "w:r"))
                            scaleSizes(child(run, "w:rPr"), defaults, size / widest.size);
                    }
                }
            }
        }
    }
}

} // namespace

void Document::fitTables()
{
    TextMeasure measure;
    std::vector<pugi::xml_node> tables;
    collectTables(d->body, tables);
    // Nested tables join the list as their tables are fitted.
    for (size_t t = 0; t < tables.size(); ++t)
        fitTable(*d, tables[t], d->defaultFont, measure, tables);
    d->forgetRows();
}

void Document::save(const QString& path) const
{
    // The closing paragraph and the section properties are added to the body
    // only while it is written out: copying a body of thousands of rows would
    // cost more than writing it.
    pugi::xml_node body = d->body;
    std::vector<pugi::xml_node> added;
    const auto removeAdded = qScopeGuard([&] {
        for (pugi::xml_node node : added)
            body.remove_child(node);
    });
    // A document ends with a paragraph, also when its last thing is a table.
    if (std::string_view(body.last_child().name()) != "w:p")
        added.push_back(makeThin(body.append_child("w:p")));
    pugi::xml_node section = body.append_child("w:sectPr");
    added.push_back(section);
    const QSizeF page = pageSize();
    pugi::xml_node pgSz = section.append_child("w:pgSz");
    pgSz.append_attribute("w:w") = twips(page.width());
    pgSz.append_attribute("w:h") = twips(page.height());
    if (d->orientation == Orientation::Landscape)
        pgSz.append_attribute("w:orient") = "landscape";
    pugi::xml_node pgMar = section.append_child("w:pgMar");
    pgMar.append_attribute("w:top") = twips(d->margins[2]);
    pgMar.append_attribute("w:right") = twips(d->margins[1]);
    pgMar.append_attribute("w:bottom") = twips(d->margins[3]);
    pgMar.append_attribute("w:left") = twips(d->margins[0]);
    pgMar.append_attribute("w:header") = 708;
    pgMar.append_attribute("w:footer") = 708;
    pgMar.append_attribute("w:gutter") = 0;
    if (d->rightToLeft)
        section.append_child("w:bidi");

    std::vector<std::pair<QString, QByteArray>> parts;
    parts.emplace_back(QStringLiteral("[Content_Types].xml"), contentTypes(d->media));
    parts.emplace_back(QStringLiteral("_rels/.rels"),
        relationships({ { QStringLiteral("rId1"), QStringLiteral("word/document.xml") } },
            { QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/"
                             "relationships/officeDocument") }));
    std::vector<std::pair<QString, QString>> targets
        = { { QStringLiteral("rId1"), QStringLiteral("styles.xml") },
              { QStringLiteral("rId2"), QStringLiteral("settings.xml") } };
    const QString relationBase
        = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    std::vector<QString> types
        = { relationBase + QStringLiteral("styles"), relationBase + QStringLiteral("settings") };
    for (const detail::Media& item : d->media) {
        targets.emplace_back(item.relation, item.part);
        types.push_back(relationBase + QStringLiteral("image"));
    }
    parts.emplace_back(
        QStringLiteral("word/_rels/document.xml.rels"), relationships(targets, types));
    pugi::xml_document declaration;
    xmlDeclaration(declaration);
    QByteArray document = toBytes(declaration);
    appendXml(document, d->xml.document_element());
    parts.emplace_back(QStringLiteral("word/document.xml"), std::move(document));
    parts.emplace_back(QStringLiteral("word/styles.xml"), styles(d->defaultFont, d->defaultFormat));
    parts.emplace_back(QStringLiteral("word/settings.xml"), settings());
    for (const detail::Media& item : d->media)
        parts.emplace_back(QStringLiteral("word/") + item.part, item.bytes);
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
        static const QString mainPart = QStringLiteral("word/document.xml");
        return partRank(a.first, mainPart) < partRank(b.first, mainPart);
    });

    const QByteArray fileName = QFile::encodeName(path);
    int error = 0;
    ZipArchive archive(zip_open(fileName.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const QString reason = zipFailure(&details);
        zip_error_fini(&details);
        throw DocxError(
            QStringLiteral("تعذر إنشاء الملف %1\n%2").arg(common::isolatedPath(path), reason));
    }
    const auto writeFailure = [&] {
        return DocxError(QStringLiteral("تعذرت كتابة الملف %1\n%2")
                             .arg(common::isolatedPath(path), zipError(archive.get())));
    };
    for (const auto& [name, bytes] : parts) {
        // The buffers live in `parts` until zip_close has written them.
        zip_source_t* source
            = zip_source_buffer(archive.get(), bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = source ? zip_file_add(archive.get(), name.toUtf8().constData(),
                                      source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                                         : -1;
        if (index < 0) {
            // A source the archive did not take is still ours to free.
            if (source)
                zip_source_free(source);
            throw writeFailure();
        }
        // libzip would stamp each part with the time of writing; every part
        // carries the program's one fixed time instead, so the same document
        // gives the same bytes whenever it is written.
        zip_file_set_dostime(archive.get(), zip_uint64_t(index), kPartTime, kPartDate, 0);
        // libzip deflates at its best (slowest) level unless told; pictures
        // are compressed already.
        if (name.startsWith(QLatin1String("word/media/")))
            zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(
                archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel);
    }
    if (!closeArchive(archive))
        throw writeFailure();
}

// ---- Reading back

std::optional<QByteArray> readPart(const QString& path, const QString& partName)
{
    int error = 0;
    const ZipArchive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return std::nullopt;
    const QByteArray name = partName.toUtf8();
    zip_stat_t stat;
    if (zip_stat(archive.get(), name.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    const ZipFile file(zip_fopen(archive.get(), name.constData(), 0));
    if (!file)
        return std::nullopt;
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    if (zip_fread(file.get(), bytes.data(), stat.size) != zip_int64_t(stat.size))
        return std::nullopt;
    return bytes;
}

QString readDocumentXml(const QString& path)
{
    return QString::fromUtf8(
        readPart(path, QStringLiteral("word/document.xml")).value_or(QByteArray()));
}

QStringList partNames(const QString& path)
{
    int error = 0;
    const ZipArchive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return {};
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(archive.get(), zip_uint64_t(i), 0));
    return names;
}

} // namespace platform::docx
