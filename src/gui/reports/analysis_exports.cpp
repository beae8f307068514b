/*
 * Five report exports for the intermediate and secondary analysis, all built the same way.
 * exportAllowed guards each one, then a single runExport call receives a caption, a document base
 * name and a builder lambda. The lambda forwards the settings, the given table, title and mode,
 * and the progress callback to a report function. The lambdas capture by reference, which holds
 * because runExport calls the builder before it returns.
 */
#include "gui/reports/analysis_exports.h"

namespace reports {

void exportWeakStudents(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const analysis::ResultTable& weakStudents, const QString& title, bool allSubjects)
{
    if (!exportAllowed(session, weakStudents))
        return;
    // kExportCaption titles the progress window; the second string is the base name handed on to
    // showReport for the shown document.
    runExport(session, windows, owner, kExportCaption, QStringLiteral("تقرير الطلاب الضعاف"),
        [&](const app::SchoolSettings& settings, const common::Progress& progress) {
            return weakStudentsReport(settings, weakStudents, title, allSubjects, progress);
        });
}

void exportWeakStudentsDraft(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const analysis::ResultTable& weakStudents, const QString& title)
{
    if (!exportAllowed(session, weakStudents))
        return;
    runExport(session, windows, owner, kExportCaption, QStringLiteral("مسودة الطلاب الضعاف"),
        [&](const app::SchoolSettings& settings, const common::Progress& progress) {
            return weakStudentsDraftReport(settings, weakStudents, title, progress);
        });
}

void exportSubjects(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const analysis::ResultTable& subjects, const QString& title, SubjectsMode mode)
{
    if (!exportAllowed(session, subjects))
        return;
    runExport(session, windows, owner, kExportCaption, QStringLiteral("تقرير مواد الضعف و التفوق"),
        [&](const app::SchoolSettings& settings, const common::Progress& progress) {
            return subjectsReport(settings, subjects, title, mode, progress);
        });
}

void exportChart(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const analysis::ResultTable& subjects, const ChartPainter& drawChart, const QString& title)
{
    if (!exportAllowed(session, subjects))
        return;
    // Drawn after the checks and before runExport, so the picture is made, saved and copied while
    // no progress window is up.
    const QImage chart = chartPicture(session, drawChart);
    runExport(session, windows, owner, kChartExportCaption, QStringLiteral("الرسم البياني"),
        [&](const app::SchoolSettings& settings, const common::Progress&) {
            return chartReport(settings, chart, title);
        });
}

void exportRanking(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const analysis::ResultTable& ranking, const QString& title)
{
    if (!exportAllowed(session, ranking))
        return;
    runExport(session, windows, owner, kExportCaption, QStringLiteral("تقرير ترتيب الطلاب"),
        [&](const app::SchoolSettings& settings, const common::Progress& progress) {
            return rankingReport(settings, ranking, title, progress);
        });
}

} // namespace reports
