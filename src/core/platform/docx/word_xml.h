#pragma once

// The document's properties as WordprocessingML elements: made at their
// place in the schema's order, set and read. What the writer, its handles,
// the fitting and the package share of the file format; nothing outside the
// document layer includes this.

#include "core/platform/docx/formats.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <utility>

#include <pugixml.hpp>

namespace platform::docx {

inline constexpr const char* kWordNs
    = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kRelNs
    = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kDrawingNs
    = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* kMainDrawingNs
    = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kPictureNs
    = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// Word's default cell margin, left and right, in twips.
inline constexpr int kCellMargin = int(kDefaultCellSideMargin * 20);
static_assert(kCellMargin == 108);

inline int twips(double points)
{
    return int(std::lround(points * 20.0));
}
inline double points(int twips)
{
    return twips / 20.0;
}

// The child `name` of `parent`, created at its schema place when missing:
// Word refuses a file whose property elements stand out of the schema's order.
pugi::xml_node child(pugi::xml_node parent, const char* name);

void setAttr(pugi::xml_node node, const char* name, const QString& value);
void setAttr(pugi::xml_node node, const char* name, int value);
// Sets an on/off property, made at its schema place.
void setOnOff(pugi::xml_node parent, const char* name, bool on);
// Whether an on/off property is there and on.
bool isOn(pugi::xml_node onOff);

// "RRGGBB", as the file writes a colour.
QString hexColour(const QColor& colour);

// A font that sets nothing: the text keeps what it inherits.
bool isInherited(const Font& font);
// Sets the font's fields that are set on a run's (or a paragraph mark's) properties.
void applyFont(pugi::xml_node rPr, const Font& font);
// Applies the format to a paragraph's properties whose reading direction,
// when not set on the paragraph itself, is `inheritedRightToLeft`.
void applyFormat(pugi::xml_node pPr, const ParagraphFormat& format, bool inheritedRightToLeft);

// An empty paragraph one point high, for the paragraphs the format wants
// between two tables and after the last one: at a line's height such a
// paragraph may find no room under a table and start a page of its own.
pugi::xml_node makeThin(pugi::xml_node p);
bool isEmptyParagraph(pugi::xml_node p);

// Sets or removes a mark of a table row (an on/off property of its trPr).
void setRowMark(pugi::xml_node tr, const char* name, bool on);
// The grid columns a cell spans.
int spanOf(pugi::xml_node tc);
void setSideMarginsOf(pugi::xml_node tc, double points);
// A cell continuing a vertical merge from the row above.
bool continuesMerge(pugi::xml_node tc);
// The cell of the row that covers the grid column, and the grid column it
// starts at; nothing and -1 past the row's end.
std::pair<pugi::xml_node, int> cellAt(pugi::xml_node tr, int column);

// The border element names of a visual edge; a right-to-left table reads its
// left and right borders from its leading side.
const char* edgeName(Edge edge, bool rightToLeft);
void setBorderElement(pugi::xml_node borders, const char* name, Line line);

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

} // namespace platform::docx
