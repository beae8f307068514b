#pragma once

// Whole words in a report table. The word processor breaks a word that is
// wider than its column's text inside it, letters on one line and letters on
// the next. A column whose longest word (heading or cell) does not fit at the
// body font has its text set smaller until it does, so that lines wrap only
// between words; the columns keep their widths and the rest of the document
// its font. Widths are measured with the font's own metrics, as installed.

#include "core/platform/docx/document.h"

namespace reports {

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

// How a column sets its text: the complex-script size in points (the size
// given when the words fit as they are) and the side margin of its cells.
struct ColumnFit
{
    double size = 0;
    double sideMargin = platform::docx::kDefaultCellSideMargin;
};

// How a column `columnWidth` points wide keeps whole a word `widestWord`
// points wide at the text's `size`: the size unchanged when it fits; else the
// largest size in half points down to kLeastColumnFontSize at which it does;
// else that size with the side margins as narrow as the word needs; else
// (margins at kNarrowestCellSideMargin) whatever smaller size it needs.
ColumnFit fitColumn(double widestWord, double columnWidth, double size);

// Sets the text of every column of the table too narrow for its longest word
// smaller (fitColumn), the Latin size in the same proportion as the
// complex-script size. `font` is what the table's text is written in (the
// document's default font, which the cells inherit). A word in Arabic (or
// any script but Latin) is measured in the complex-script font, any other in
// the wider of the two fonts, since the word processor may draw digits and
// signs in either. Cells spanning several columns are left as they are.
// Does nothing without a running Qt application to read fonts through.
void fitWordsToColumns(platform::docx::Table& table, const platform::docx::Font& font);

} // namespace reports
