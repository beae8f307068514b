#include "core/platform/docx/column_fit.h"

#include <cmath>

namespace platform::docx {

double halfPoints(double size)
{
    return std::floor(size * 2 + 1e-6) / 2;
}

ColumnFit fitColumn(double widestWord, double columnWidth, double size)
{
    const auto room
        = [&](double sideMargin) { return (columnWidth - 2 * sideMargin) * kWordWidthShare; };
    if (widestWord <= room(kDefaultCellSideMargin) || size <= 0)
        return { size };
    const double least = std::min(size, kLeastColumnFontSize);
    const double smaller = halfPoints(size * room(kDefaultCellSideMargin) / widestWord);
    if (smaller >= least)
        return { smaller };

    // At the least size the word needs more of the column than its margins
    // leave: the margins give way, to the twip.
    const double widestAtLeast = widestWord * least / size;
    const double margin = std::floor((columnWidth - widestAtLeast / kWordWidthShare) / 2 * 20) / 20;
    if (margin >= kNarrowestCellSideMargin)
        return { least, margin };

    // A whole word in small print rather than a word in two pieces.
    return { std::max(
                 kSmallestFontSize, halfPoints(size * room(kNarrowestCellSideMargin) / widestWord)),
        kNarrowestCellSideMargin };
}

} // namespace platform::docx
