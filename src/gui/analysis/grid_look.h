#pragma once

// How the grids of the analysis windows show the columns of a result: each
// column's width, where its text sits and whether it is shaded like the
// header row (the columns that label a row: number, name, ...). The result
// itself knows nothing of this.

#include "core/analysis/result_table.h"

#include <functional>

namespace analysis {

// Where a column's text sits in its cells.
enum class CellAlign
{
    Leading, // at the reading start (the right edge in right-to-left), centred vertically
    Centre // centred both ways
};

// Width of a column the look gives no width of its own, in pixels.
constexpr int kDefaultColumnWidth = 87;

struct ColumnLook
{
    int width = kDefaultColumnWidth; // pixels
    CellAlign align = CellAlign::Centre;
    bool shaded = false;

    bool operator==(const ColumnLook& other) const = default;
};

// The look of a grid: the look of a column of each kind.
using GridLook = std::function<ColumnLook(Column kind)>;

// The lists of students (weak students or students by level, the ranking,
// the outstanding students): the number, name, class and section shaded.
ColumnLook studentListLook(Column kind);

// The subjects counted: the number, the subject and the students counted shaded.
ColumnLook subjectsLook(Column kind);

} // namespace analysis
