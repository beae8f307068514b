#pragma once

// The formats the parts of the document layer share: the font a run of text
// is set in, a paragraph's format, the sides and lines of a table, the room a
// table cell keeps beside its content, the page's orientation. The writer
// (document.h and its handles), the measure of text (text_measure.h) and the
// rule that keeps a table's words whole (column_fit.h) all speak of them.

#include <QColor>
#include <QString>

#include <optional>

namespace platform::docx {

// The space every table keeps between a cell's left and right borders and its
// content, in points, unless the cell is given its own (Cell::setSideMargins).
constexpr double kDefaultCellSideMargin = 5.4;

// Run formatting. A field left at its default is not set, so the text keeps
// what it inherits (the document's default font).
struct Font
{
    QString name; // Latin font (ascii and hAnsi)
    double size = 0; // Latin size in points; 0 keeps the inherited size
    QString complexName; // complex-script (Arabic) font
    double complexSize = 0;
    std::optional<bool> bold; // Latin and complex-script bold together
    QColor colour; // invalid keeps the inherited colour

    // The same name and size for Latin and complex-script text.
    static Font all(const QString& name, double size);
    // Only the complex-script name and size, as the reports set Arabic text.
    static Font complex(const QString& name, double size);
    // Only the Latin name and size.
    static Font latin(const QString& name, double size);
};

enum class Align
{
    Right,
    Centre,
    Left,
    Justify
};

enum class Orientation
{
    Portrait,
    Landscape
};

enum class VerticalAlign
{
    Top,
    Centre,
    Bottom
};

// The edges of a table, a row or a cell; the inside edges make sense for a
// table or a row only.
enum class Edge
{
    Top,
    Left,
    Bottom,
    Right,
    InsideHorizontal,
    InsideVertical
};

enum class Line
{
    None,
    Single,
    Double
};

// Paragraph formatting; unset fields keep what the paragraph inherits.
struct ParagraphFormat
{
    std::optional<Align> align = {};
    std::optional<bool> rightToLeft = {};
    std::optional<double> spaceBefore = {}; // points
    std::optional<double> spaceAfter = {}; // points
    std::optional<double> lineHeight = {}; // points, exactly, whatever the text's size
    // Kept on the page of what follows: the next paragraph, or the next table's
    // first row.
    std::optional<bool> keepWithNext = {};
};

} // namespace platform::docx
