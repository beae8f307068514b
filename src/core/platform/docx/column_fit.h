#pragma once

// Whole words in a table. The word processor breaks a word that is wider than
// its column's text inside it, letters on one line and letters on the next.
// A column whose longest word does not fit at its font has its text set
// smaller until it does, so that lines wrap only between words; the columns
// keep their widths. Every table of a document passes this rule when the
// document is written (Document::save).

#include "core/platform/docx/document.h"

namespace platform::docx {

// The least size a narrow column's text is set in while the column keeps its
// side margins: small print, still legible.
constexpr double kLeastColumnFontSize = 6;
// A column too narrow for its longest word even at that size gives up its
// side margins, down to this many points on each side, before its text goes
// smaller still.
constexpr double kNarrowestCellSideMargin = 1;
// The share of a column's text width its longest word may take: the word
// processor's layout can come out a little wider than Qt's measure.
constexpr double kWordWidthShare = 0.95;
// Below this a size is no size at all (font sizes are stored in half points).
constexpr double kSmallestFontSize = 1;

// How a column sets its text: the complex-script size in points (the size
// given when the words fit as they are) and the side margin of its cells.
struct ColumnFit
{
    double size = 0;
    double sideMargin = kDefaultCellSideMargin;
};

// How a column `columnWidth` points wide keeps whole a word `widestWord`
// points wide at the text's `size`: the size unchanged when it fits; else the
// largest size in half points down to kLeastColumnFontSize at which it does;
// else that size with the side margins as narrow as the word needs; else
// (margins at kNarrowestCellSideMargin) whatever smaller size it needs.
ColumnFit fitColumn(double widestWord, double columnWidth, double size);

// The largest size in half points not above `size`.
double halfPoints(double size);

} // namespace platform::docx
