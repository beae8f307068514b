#pragma once

#include <QList>
#include <QStringList>

namespace analysis {

// Column alignment codes of the analysis grids.
namespace FlexAlign {
constexpr int LeftCenter = 1; // leading edge (the right edge in right-to-left), centred vertically
constexpr int CenterCenter = 4; // centred both ways
}

// The layout and rows an analysis gives its grid: row 0 is `headers`.
// Widths are in twips (1/1440 inch), alignments are FlexAlign codes.
struct GridTable
{
    QStringList headers;
    QList<int> widths;
    QList<int> alignments;
    int fixedCols = 0;
    QList<QStringList> rows;

    int cols() const { return int(headers.size()); }
};

} // namespace analysis
