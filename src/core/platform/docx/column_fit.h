#pragma once

// Whole words in a table, and text of one size down a column and across
// columns of one width. The word processor breaks a word that is wider than
// its column's text inside it, letters on one line and letters on the next.
// A column whose longest word does not fit at its font has its text set
// smaller until it does, so that lines wrap only between words; the columns
// keep their widths. A heading that cannot stay whole across its column at a
// size a reader reads is turned to run up its cell instead. The numbers of
// that rule live here; Document::fitTables() applies it to a document.

#include "core/platform/docx/formats.h"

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

// The side margin a column `columnWidth` points wide leaves a word `word`
// points wide: kDefaultCellSideMargin when the word fits within it, else as
// much as the word leaves, to the twip, but not below
// kNarrowestCellSideMargin.
double sideMarginFor(double word, double columnWidth);

// Whether text fitted from `size` stays at a size a reader reads: not below
// kLeastColumnFontSize, or not below `size` when that is smaller still.
bool isLegible(double fittedSize, double size);

// How a heading turned to run up its cell sets its text, when its lines,
// laid side by side across the column, are `linesHeight` points high at the
// text's `size` (their height goes with the size; turned, they are a picture
// of exactly that width): the size unchanged with the side margins as narrow
// as the lines need, down to kNarrowestCellSideMargin; else, between margins
// that narrow, the largest size in half points at which they fit (not below
// kSmallestFontSize).
ColumnFit fitTurned(double linesHeight, double columnWidth, double size);

// The largest size in half points not above `size`.
double halfPoints(double size);

} // namespace platform::docx
