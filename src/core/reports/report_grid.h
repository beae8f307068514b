#pragma once

// The contents of an analysis grid as a report reads them: row 0 holds the
// column headers, every further row one line of the analysis. A report is
// built from these plain values, so it shows exactly what the window showed.

#include <QList>
#include <QStringList>

namespace reports {

struct ReportGrid
{
    QList<QStringList> rows; // rows[0] is the header row

    // Rows counting the header row (at least 1, as an empty grid keeps its header).
    int rowCount() const { return rows.isEmpty() ? 1 : int(rows.size()); }
    // Columns as the header row lays them out.
    int columnCount() const { return rows.isEmpty() ? 0 : int(rows.first().size()); }
    // The text of a cell; empty outside the grid.
    QString cellText(int row, int column) const
    {
        if (row < 0 || row >= rows.size())
            return {};
        return rows.at(row).value(column);
    }
    // Only the header row: nothing to report.
    bool isEmpty() const { return rowCount() <= 1; }
};

} // namespace reports
