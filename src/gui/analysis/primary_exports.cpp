#include "analysis/primary_exports.h"

#include "reports/report_export.h"

namespace analysis {

// The students-by-level, subjects and outstanding-students documents are
// built by the primary reports of the reports module, which this build does
// not hold yet: these exports stop after their checks.

void exportStudentsByLevel(
    db::Session& session, ui::WindowRegistry&, QWidget*, const LevelsReportData& data)
{
    if (!reports::exportAllowed(session, data.grid.Rows()))
        return;
}

void exportStudentsByLevelDraft(
    db::Session& session, ui::WindowRegistry&, QWidget*, const LevelsReportData& data)
{
    if (!reports::exportAllowed(session, data.grid.Rows()))
        return;
}

void exportLevelSubjects(
    db::Session& session, ui::WindowRegistry&, QWidget*, const SubjectsReportData& data)
{
    if (!reports::exportAllowed(session, data.grid.Rows()))
        return;
}

// The chart report is the same document for both stages.
void exportLevelChart(
    db::Session& session, ui::WindowRegistry& windows, QWidget* owner, const ChartReportData& data)
{
    reports::exportChart(session, windows, owner, data.grid, data.drawChart, data.title);
}

void exportOutstandingStudents(
    db::Session& session, ui::WindowRegistry&, QWidget*, const OutstandingReportData& data)
{
    if (!reports::exportAllowed(session, data.grid.Rows()))
        return;
}

} // namespace analysis
