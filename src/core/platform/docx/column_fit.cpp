#include "core/platform/docx/column_fit.h"

#include <algorithm>
#include <cmath>

namespace platform::docx {

namespace {

// The room a column leaves its text between two side margins.
double roomBetween(double sideMargin, double columnWidth)
{
    return (columnWidth - 2 * sideMargin) * kWordWidthShare;
}

// The widest margin, to the twip, that leaves `needed` points of room.
double marginLeaving(double needed, double columnWidth)
{
    return std::floor((columnWidth - needed / kWordWidthShare) / 2 * 20) / 20;
}

} // namespace

double halfPoints(double size)
{
    return std::floor(size * 2 + 1e-6) / 2;
}

ColumnFit fitColumn(double widestWord, double columnWidth, double size)
{
    const auto room = [&](double sideMargin) { return roomBetween(sideMargin, columnWidth); };
    if (widestWord <= room(kDefaultCellSideMargin) || size <= 0)
        return { size };
    const double least = std::min(size, kLeastColumnFontSize);
    const double smaller = halfPoints(size * room(kDefaultCellSideMargin) / widestWord);
    if (smaller >= least)
        return { smaller };

    // At the least size the word needs more of the column than its margins
    // leave: the margins give way, to the twip.
    const double margin = marginLeaving(widestWord * least / size, columnWidth);
    if (margin >= kNarrowestCellSideMargin)
        return { least, margin };

    // A whole word in small print rather than a word in two pieces.
    return { std::max(
                 kSmallestFontSize, halfPoints(size * room(kNarrowestCellSideMargin) / widestWord)),
        kNarrowestCellSideMargin };
}

double sideMarginFor(double word, double columnWidth)
{
    if (word <= roomBetween(kDefaultCellSideMargin, columnWidth))
        return kDefaultCellSideMargin;
    return std::max(kNarrowestCellSideMargin, marginLeaving(word, columnWidth));
}

bool isLegible(double fittedSize, double size)
{
    return fittedSize >= std::min(size, kLeastColumnFontSize);
}

ColumnFit fitTurned(double linesHeight, double columnWidth, double size)
{
    if (size <= 0 || linesHeight <= 0)
        return { size };
    // The turned lines are a picture of their own size: they take exactly
    // that much of the column.
    const double margin = std::floor((columnWidth - linesHeight) / 2 * 20) / 20;
    if (margin >= kNarrowestCellSideMargin)
        return { size, std::min(kDefaultCellSideMargin, margin) };
    const double room = columnWidth - 2 * kNarrowestCellSideMargin;
    return { std::max(kSmallestFontSize, halfPoints(size * room / linesHeight)),
        kNarrowestCellSideMargin };
}

} // namespace platform::docx
