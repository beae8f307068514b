/*
 * Reads and writes WordprocessingML properties on pugixml nodes, keeping each created element at
 * its schema place. child is the way in for creating elements: it ranks a missing name among its
 * siblings by tables derived once from the element lists. The setters for on/off properties,
 * fonts, paragraph formats, row marks, cell margins and borders all create through it. Lengths go
 * into the file in twips and font sizes in half points; the table helpers read spans and vertical
 * merges to map grid columns to cells.
 */
#include "core/platform/docx/word_xml.h"

#include <QColor>

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::docx {

namespace {

// Word refuses a file whose property elements stand out of the schema's
// order, so properties are always inserted at their place in these lists.
const std::map<std::string_view, std::vector<std::string_view>>& elementOrder()
{
    // Built once, on the first call, and kept for the program's run; a parent missing from it
    // takes its children in the order they are added.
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
    // Each name's index in its parent's list, so a place is found by a lookup rather than a search
    // of the list.
    static const auto ranks = [] {
        std::unordered_map<std::string_view, std::unordered_map<std::string_view, size_t>> all;
        for (const auto& [parent, order] : elementOrder())
            for (size_t i = 0; i < order.size(); ++i)
                all[parent].emplace(order[i], i);
        return all;
    }();
    return ranks;
}

// Transitional files name the sides of a right-to-left paragraph from its
// start: "left" there stands on the right of the page.
QString alignValue(Align align, bool rightToLeft)
{
    // For a right-to-left paragraph Right is written as "left" and Left as "right"; Centre and
    // Justify read the same either way.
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
    // Reached only for a value outside the enumeration.
    return QStringLiteral("center");
}

} // namespace

pugi::xml_node child(pugi::xml_node parent, const char* name)
{
    // An element already there is returned where it stands, even if it is out of order.
    if (pugi::xml_node existing = parent.child(name))
        return existing;
    if (!parent.first_child())
        return parent.append_child(name);
    const auto& orders = elementRanks();
    const auto found = orders.find(parent.name());
    // A parent with no list takes the new element last.
    if (found == orders.end())
        return parent.append_child(name);
    const auto& order = found->second;
    const auto rank = [&](std::string_view n) {
        const auto it = order.find(n);
        // A name missing from the list ranks past every listed one, so it goes after them all.
        return it == order.end() ? order.size() : it->second;
    };
    const size_t wanted = rank(name);
    // Inserted before the first sibling that ranks after it: asking an rPr holding w:b (2) and
    // w:sz (23) for w:color (18) puts it before w:sz. Under w:p the runs rank 1, past w:pPr's 0,
    // so a new pPr goes before them.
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
    // An existing attribute is overwritten in place, so the element keeps one value for each name.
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
    // An element with no w:val is on, and off writes "0"; the old value goes first so no other
    // remains.
    node.remove_attribute("w:val");
    if (!on)
        setAttr(node, "w:val", QStringLiteral("0"));
}

bool isOn(pugi::xml_node onOff)
{
    // A missing w:val reads as "1", on, and a null node is off; any value other than "0", "false"
    // or "off" counts as on.
    const std::string_view value = onOff.attribute("w:val").as_string("1");
    return onOff && value != "0" && value != "false" && value != "off";
}

QString hexColour(const QColor& colour)
{
    // QColor gives "#rrggbb"; the hash is dropped and the letters raised, so red becomes "FF0000".
    // Alpha is not written.
    return colour.name(QColor::HexRgb).mid(1).toUpper();
}

bool isInherited(const Font& font)
{
    // A size of zero or less counts as unset, as in applyFont, which writes a size only above
    // zero.
    return font.name.isEmpty() && font.complexName.isEmpty() && !font.bold && !font.colour.isValid()
        && !(font.size > 0) && !(font.complexSize > 0);
}

void applyFont(pugi::xml_node rPr, const Font& font)
{
    if (!font.name.isEmpty()) {
        pugi::xml_node fonts = child(rPr, "w:rFonts");
        setAttr(fonts, "w:ascii", font.name);
        // w:hAnsi takes the same face as w:ascii, so Latin letters beyond ASCII are set in it too.
        setAttr(fonts, "w:hAnsi", font.name);
    }
    if (!font.complexName.isEmpty())
        setAttr(child(rPr, "w:rFonts"), "w:cs", font.complexName);
    if (font.bold) {
        // Bold is also set for complex-script text (w:bCs), so Arabic runs follow it.
        setOnOff(rPr, "w:b", *font.bold);
        setOnOff(rPr, "w:bCs", *font.bold);
    }
    if (font.colour.isValid())
        setAttr(child(rPr, "w:color"), "w:val", hexColour(font.colour));
    // Sizes are stored in half points.
    if (font.size > 0)
        setAttr(child(rPr, "w:sz"), "w:val", int(std::lround(font.size * 2)));
    // As with the Latin size, 10.25 points doubles to 20.5 and std::lround takes it to 21, away
    // from zero.
    if (font.complexSize > 0)
        setAttr(child(rPr, "w:szCs"), "w:val", int(std::lround(font.complexSize * 2)));
}

void applyFormat(pugi::xml_node pPr, const ParagraphFormat& format, bool inheritedRightToLeft)
{
    // Read afresh each time: the paragraph's own w:bidi when it has one, else the inherited
    // direction.
    const auto rightToLeft = [&] {
        pugi::xml_node bidi = pPr.child("w:bidi");
        return bidi ? isOn(bidi) : inheritedRightToLeft;
    };
    // Taken before w:bidi is written, so a change of direction can be seen.
    const bool wasRightToLeft = rightToLeft();
    if (format.rightToLeft)
        setOnOff(pPr, "w:bidi", *format.rightToLeft);
    // A paragraph that turns round keeps the side its text is aligned to.
    if (wasRightToLeft != rightToLeft()) {
        // The file names sides from the paragraph's start, so an existing "left" flips to "right"
        // to stay on the same side of the page; centred and justified values stay.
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
    // Spacing is written in twips: 6 points before becomes a w:before of 120.
    if (format.spaceBefore)
        setAttr(child(pPr, "w:spacing"), "w:before", twips(*format.spaceBefore));
    if (format.spaceAfter)
        setAttr(child(pPr, "w:spacing"), "w:after", twips(*format.spaceAfter));
    if (format.lineHeight) {
        pugi::xml_node spacing = child(pPr, "w:spacing");
        // With lineRule "exact" the line takes this height whatever the size of its text.
        setAttr(spacing, "w:line", twips(*format.lineHeight));
        setAttr(spacing, "w:lineRule", QStringLiteral("exact"));
    }
    // Written after w:bidi, so the side is named for the paragraph's final direction; it overrides
    // any jc flipped above.
    if (format.align)
        setAttr(child(pPr, "w:jc"), "w:val", alignValue(*format.align, rightToLeft()));
}

pugi::xml_node makeThin(pugi::xml_node p)
{
    pugi::xml_node pPr = child(p, "w:pPr");
    pugi::xml_node spacing = child(pPr, "w:spacing");
    setAttr(spacing, "w:before", 0);
    setAttr(spacing, "w:after", 0);
    // One point is 20 twips; the mark's w:sz and w:szCs of 2 half points are one point as well, so
    // the mark asks for no more than the line.
    setAttr(spacing, "w:line", twips(1));
    setAttr(spacing, "w:lineRule", QStringLiteral("exact"));
    // The paragraph mark's size sets the height of an empty paragraph.
    pugi::xml_node rPr = child(pPr, "w:rPr");
    setAttr(child(rPr, "w:sz"), "w:val", 2);
    setAttr(child(rPr, "w:szCs"), "w:val", 2);
    return p;
}

bool isEmptyParagraph(pugi::xml_node p)
{
    for (pugi::xml_node run : p.children("w:r")) {
        for (pugi::xml_node item : run.children()) {
            const std::string_view name = item.name();
            // A run is content unless each of its children is its properties or an empty text; a
            // break, tab or drawing makes the paragraph non-empty. Only runs directly under the
            // paragraph are looked at.
            if (name == "w:t" ? *item.child_value() != '\0' : name != "w:rPr")
                return false;
        }
    }
    return true;
}

void setRowMark(pugi::xml_node tr, const char* name, bool on)
{
    if (on) {
        // A mark with no w:val is on; trPr and the mark are each made at their schema place.
        child(child(tr, "w:trPr"), name);
        return;
    }
    pugi::xml_node trPr = tr.child("w:trPr");
    trPr.remove_child(name);
    // A trPr left with no children is removed whole; a row without one has nothing to remove.
    if (trPr && !trPr.first_child())
        tr.remove_child(trPr);
}

int spanOf(pugi::xml_node tc)
{
    // A missing tcPr or gridSpan reads the default 1 through pugixml's null nodes, and a zero or
    // negative span is raised to 1.
    const int span = tc.child("w:tcPr").child("w:gridSpan").attribute("w:val").as_int(1);
    return std::max(1, span);
}

void setSideMarginsOf(pugi::xml_node tc, double points)
{
    pugi::xml_node margins = child(child(tc, "w:tcPr"), "w:tcMar");
    for (const char* side : { "w:left", "w:right" }) {
        pugi::xml_node margin = child(margins, side);
        // Negative margins are written as zero; type "dxa" marks the width as twips, so 5.4 points
        // becomes 108.
        setAttr(margin, "w:w", twips(std::max(0.0, points)));
        setAttr(margin, "w:type", QStringLiteral("dxa"));
    }
}

bool continuesMerge(pugi::xml_node tc)
{
    pugi::xml_node vMerge = tc.child("w:tcPr").child("w:vMerge");
    // A w:vMerge with no w:val, or with "continue", continues the merge; only "restart" begins
    // one.
    return vMerge && std::string_view(vMerge.attribute("w:val").as_string()) != "restart";
}

std::pair<pugi::xml_node, int> cellAt(pugi::xml_node tr, int column)
{
    int start = 0;
    for (pugi::xml_node tc : tr.children("w:tc")) {
        const int span = spanOf(tc);
        // With spans 2, 1, 3, column 2 is not under 0+2, so start moves to 2, and 2 < 3 returns
        // the second cell with start 2. Column 6 runs past all three and gives a null node and -1.
        if (column < start + span)
            return { tc, start };
        start += span;
    }
    return { {}, -1 };
}

const char* edgeName(Edge edge, bool rightToLeft)
{
    switch (edge) {
    case Edge::Top:
        return "w:top";
    case Edge::Bottom:
        return "w:bottom";
    case Edge::Left:
        // Left and Right swap for a right-to-left table; top, bottom and the inside edges do not.
        return rightToLeft ? "w:right" : "w:left";
    case Edge::Right:
        return rightToLeft ? "w:left" : "w:right";
    case Edge::InsideHorizontal:
        return "w:insideH";
    case Edge::InsideVertical:
        return "w:insideV";
    }
    // Reached only for a value outside the enumeration.
    return "w:top";
}

void setBorderElement(pugi::xml_node borders, const char* name, Line line)
{
    pugi::xml_node border = child(borders, name);
    // Old attributes are cleared so none, such as a colour, outlives the new line.
    border.remove_attributes();
    if (line == Line::None) {
        // No line is written as the value "nil" on the element rather than by leaving the element
        // out.
        setAttr(border, "w:val", QStringLiteral("nil"));
        return;
    }
    setAttr(border, "w:val",
        line == Line::Double ? QStringLiteral("double") : QStringLiteral("single"));
    // w:sz counts eighths of a point, so 4 is a half-point line, drawn black with no space between
    // it and the text.
    setAttr(border, "w:sz", 4);
    setAttr(border, "w:space", 0);
    setAttr(border, "w:color", QStringLiteral("000000"));
}

} // namespace platform::docx
