#pragma once

// An analysis result read as the grid shows it: the text of each cell, and
// the widths, alignments and shading the grid's look gives its columns; and
// what a grid shows.

#include "core/analysis/analysis_common.h"
#include "core/analysis/result_table.h"
#include "gui/analysis/analysis_grid.h"
#include "gui/analysis/grid_look.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace testing {

// The texts of one row of a result.
inline QStringList rowText(const analysis::ResultTable& table, int row)
{
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c)
        cells << table.text(row, c);
    return cells;
}

// The texts of every row of a result, without the headings.
inline QList<QStringList> rowTexts(const analysis::ResultTable& table)
{
    QList<QStringList> rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows << rowText(table, r);
    return rows;
}

// Everything a grid shows, its header row first.
inline QList<QStringList> gridRows(const analysis::AnalysisGrid& grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid.gridRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c)
            cells << grid.cellText(r, c);
        rows << cells;
    }
    return rows;
}

// How a grid lays out a result's columns.
struct TableLook
{
    QList<int> widths;
    QList<analysis::CellAlign> alignments;
    int shadedColumns = 0; // the leading columns shaded
};

inline TableLook lookOf(const analysis::ResultTable& table, const analysis::GridLook& look)
{
    TableLook found;
    bool shading = true;
    for (const analysis::ResultColumn& column : table.columns) {
        const analysis::ColumnLook columnLook = look(column.kind);
        found.widths << columnLook.width;
        found.alignments << columnLook.align;
        shading = shading && columnLook.shaded;
        if (shading)
            ++found.shadedColumns;
    }
    return found;
}

// A section or subject as a test's table of cases writes it: "الكل" for
// every one.
inline std::optional<QString> choiceOf(const QString& text)
{
    if (text == analysis::kAll)
        return analysis::kEvery;
    return text;
}

// The grades or levels of a choice as its box writes it ("ضعيف و مقبول");
// none for an empty text.
inline QStringList levelsOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    return text.split(QStringLiteral(" و "));
}

} // namespace testing
