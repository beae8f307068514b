#pragma once

// The exports of the primary analysis: each checks the print right and that
// its grid holds rows, builds its report from what the window shows while the
// progress window runs over the owner window, and shows the document. The
// owner is always given back at the end.

#include "core/analysis/result_table.h"
#include "core/reports/primary_reports.h"
#include "gui/reports/report_export.h"

#include <QString>

class QWidget;

namespace db {
class Session;
}
namespace ui {
class WindowRegistry;
}

namespace reports {

// What the primary analysis window shows for one export.
struct PrimaryExport
{
    // The analysis result as shown: the students by level, the subjects
    // counted (also for the chart) or the outstanding students.
    analysis::ResultTable table;
    // The analysis's title; the chart's one-line title.
    QString title;
    // Students by level: the subject list read "الكل".
    bool allSubjects = true;
    // Subjects: the form chosen by the option buttons.
    PrimarySubjectsMode subjectsMode = PrimarySubjectsMode::PerLevel;
    // Chart: draws the chart as it stands, at the size asked.
    ChartPainter drawChart;
};

void exportStudentsByLevel(
    db::Session& session, ui::WindowRegistry& windows, QWidget* owner, const PrimaryExport& shown);
void exportStudentsByLevelDraft(
    db::Session& session, ui::WindowRegistry& windows, QWidget* owner, const PrimaryExport& shown);
void exportPrimarySubjects(
    db::Session& session, ui::WindowRegistry& windows, QWidget* owner, const PrimaryExport& shown);
// The chart is drawn afresh once the checks pass, saved to the program folder
// and put on the clipboard.
void exportPrimaryChart(
    db::Session& session, ui::WindowRegistry& windows, QWidget* owner, const PrimaryExport& shown);
void exportOutstandingStudents(
    db::Session& session, ui::WindowRegistry& windows, QWidget* owner, const PrimaryExport& shown);

} // namespace reports
