#pragma once

// An analysis result read as the grid shows it: the text of each cell, and
// the widths, alignments and shading the grid's look gives its columns; and
// what a grid shows.

#include "core/analysis/analysis_common.h"
#include "core/analysis/ranking.h"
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

// A result written as a grid of texts, row 0 its headings, as a test builds
// one: each column of the kind `kinds` gives it; past those, the first four
// columns are the student's own (number, name, class, section), each further
// column a subject's grades. Every cell is text.
struct TextGrid
{
    QList<QStringList> rows; // rows[0] the headings
    QList<analysis::Column> kinds;

    analysis::ResultTable table() const
    {
        using analysis::Column;
        static const Column kStudentColumns[] { Column::Serial, Column::Name, Column::Class,
            Column::Section };
        analysis::ResultTable result;
        const QStringList headings = rows.value(0);
        for (int c = 0; c < headings.size(); ++c) {
            const Column kind = c < kinds.size() ? kinds.at(c)
                : c < 4                          ? kStudentColumns[c]
                                                 : Column::SubjectGrade;
            result.columns << analysis::ResultColumn { kind, headings.at(c), headings.at(c) };
        }
        for (int r = 1; r < rows.size(); ++r) {
            QList<analysis::Value> cells;
            for (const QString& cell : rows.at(r))
                cells << analysis::Value(cell);
            result.rows << cells;
        }
        return result;
    }
    operator analysis::ResultTable() const { return table(); }
};

inline analysis::ResultTable resultOf(
    const QList<QStringList>& rows, const QList<analysis::Column>& kinds = {})
{
    return TextGrid { rows, kinds }.table();
}

// The kinds of the ranking's columns, in order.
inline QList<analysis::Column> rankingKinds()
{
    QList<analysis::Column> kinds;
    for (const analysis::ResultColumn& column : analysis::Ranking::emptyTable().columns)
        kinds << column.kind;
    return kinds;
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
