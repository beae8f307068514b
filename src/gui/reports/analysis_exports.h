#pragma once

// The exports of the intermediate and secondary analysis: each checks the
// print right and that its grid holds rows, builds its report from the grid
// contents, title and mode the window shows while the progress window runs
// over the owner window, and shows the document. The owner is always given
// back at the end.

#include "core/analysis/result_table.h"
#include "core/reports/analysis_reports.h"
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

// The weak-students grid; `allSubjects` when the subject list showed "الكل".
void exportWeakStudents(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const analysis::ResultTable& weakStudents, const QString& title, bool allSubjects);
// The weak-students grid of all subjects as a draft.
void exportWeakStudentsDraft(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const analysis::ResultTable& weakStudents, const QString& title);
void exportSubjects(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const analysis::ResultTable& subjects, const QString& title, SubjectsMode mode);
// The chart of the subjects result `subjects`: drawn afresh by `drawChart` once the
// checks pass, saved to the program folder and copied to the clipboard.
void exportChart(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const analysis::ResultTable& subjects, const ChartPainter& drawChart, const QString& title);
void exportRanking(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const analysis::ResultTable& ranking, const QString& title);

} // namespace reports
