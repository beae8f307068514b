#pragma once
// Whether an analysis grid shows a cell's text whole: the room the text
// needs, and the tooltip of a cell that is cut.

#include "gui/analysis/analysis_grid.h"
#include "gui/analysis/result_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace testing {

// The width a column of the grid needs to show `text` whole: the text, the
// style's margin on either side of it and the grid's line.
inline int wholeWidth(const analysis::AnalysisGrid& grid, const QString& text)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return int(std::ceil(QFontMetricsF(grid.font()).horizontalAdvance(text))) + 2 * margin + 1;
}

// What the view itself measures a column's cells by: the widest of them.
inline int cellsWidth(const analysis::AnalysisGrid& grid, int column)
{
    return static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(column);
}

// The widths the grid's look gives its columns, none narrower than the
// header allows.
inline QList<int> designWidths(const analysis::AnalysisGrid& grid)
{
    const auto* model = qobject_cast<const analysis::ResultModel*>(grid.model());
    QList<int> widths;
    for (int c = 0; model && c < grid.columnCount(); ++c)
        widths << std::max(
            model->columnLook(c).width, grid.horizontalHeader()->minimumSectionSize());
    return widths;
}

inline QList<int> columnWidths(const analysis::AnalysisGrid& grid)
{
    QList<int> widths;
    for (int c = 0; c < grid.columnCount(); ++c)
        widths << grid.columnWidth(c);
    return widths;
}

inline int totalWidth(const analysis::AnalysisGrid& grid)
{
    int total = 0;
    for (int width : columnWidths(grid))
        total += width;
    return total;
}

// The tooltip the pointer resting on a data cell (rows from 0) brings up;
// empty when none.
inline QString toolTipOf(analysis::AnalysisGrid& grid, int row, int column)
{
    const QPoint centre = grid.visualRect(grid.model()->index(row, column)).center();
    QHelpEvent help(QEvent::ToolTip, centre, grid.viewport()->mapToGlobal(centre));
    help.setAccepted(false);
    QApplication::sendEvent(grid.viewport(), &help);
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace testing
