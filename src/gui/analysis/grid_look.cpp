/*
 * Two column looks for the analysis grids, each a switch from a column kind to its width in
 * pixels, alignment and shading.
 */
#include "gui/analysis/grid_look.h"

namespace analysis {

ColumnLook studentListLook(Column kind)
{
    switch (kind) {
    case Column::Serial:
        return { 27, CellAlign::Centre, true };
    case Column::Name:
        return { 233, CellAlign::Leading, true };
    case Column::Class:
    case Column::Section:
        return { 100, CellAlign::Centre, true };
    case Column::Subject:
    case Column::ClassRank:
    case Column::SectionRank:
        // The subject and both rank columns share one unshaded look.
        return { 133, CellAlign::Centre, false };
    case Column::Grade:
        return { 100, CellAlign::Centre, false };
    case Column::OverallLevel:
        return { 200, CellAlign::Centre, false };
    // Kinds this look does not name get ColumnLook's defaults: the default width, centred,
    // unshaded.
    default:
        return {};
    }
}

ColumnLook subjectsLook(Column kind)
{
    switch (kind) {
    case Column::Serial:
        return { 27, CellAlign::Centre, true };
    case Column::Subject:
        return { 167, CellAlign::Centre, true };
    case Column::Students:
        return { kDefaultColumnWidth, CellAlign::Centre, true };
    default:
        return {};
    }
}

} // namespace analysis
