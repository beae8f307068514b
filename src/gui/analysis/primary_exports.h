#pragma once

// The exports of the primary analysis window. Each takes what the window
// shows as values (grid contents, title, layout, chart), checks the print
// right and that its grid holds rows, and hands the values to its report.

#include "reports/analysis_exports.h"
#include "reports/report_grid.h"

#include <QString>

class QWidget;

namespace db {
class Session;
}
namespace ui {
class WindowRegistry;
}

namespace analysis {

// The students-by-level grid and its title; `allSubjects` when the subject
// box showed "الكل" (one column per subject), else the one-subject layout.
struct LevelsReportData
{
    reports::ReportGrid grid;
    QString title;
    bool allSubjects = true;
};

// The subjects grid and the two-line title above it; `aggregate` for the
// weakness-and-excellence layout, else one count per level.
struct SubjectsReportData
{
    reports::ReportGrid grid;
    QString title;
    bool aggregate = false;
};

// The subjects chart: the grid only tells whether an analysis is shown; the
// chart is drawn afresh at the report's size, under the one-line title.
struct ChartReportData
{
    reports::ReportGrid grid;
    reports::ChartPainter drawChart;
    QString title;
};

// The outstanding-students grid and its title.
struct OutstandingReportData
{
    reports::ReportGrid grid;
    QString title;
};

void exportStudentsByLevel(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const LevelsReportData& data);
void exportStudentsByLevelDraft(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const LevelsReportData& data);
void exportLevelSubjects(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const SubjectsReportData& data);
void exportLevelChart(
    db::Session& session, ui::WindowRegistry& windows, QWidget* owner, const ChartReportData& data);
void exportOutstandingStudents(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const OutstandingReportData& data);

} // namespace analysis
