#pragma once

#include <QList>
#include <QStringList>

namespace analysis {

// Where a column's text sits in its cells.
enum class CellAlign
{
    Leading, // at the reading start (the right edge in right-to-left), centred vertically
    Centre // centred both ways
};

// The layout and rows an analysis gives its grid: row 0 is `headers`.
struct GridTable
{
    QStringList headers;
    QList<int> widths; // pixels
    QList<CellAlign> alignments;
    int shadedColumns = 0; // the leading columns shaded like the header row
    QList<QStringList> rows;

    int columnCount() const { return int(headers.size()); }
};

} // namespace analysis
