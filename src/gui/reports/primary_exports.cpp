/*
 * Five exports for the primary analysis. Each takes the whole PrimaryExport the window filled in
 * and reads only the members its report needs: table and title always, plus allSubjects,
 * subjectsMode or drawChart for one export each. Each one guards with exportAllowed on
 * shown.table, then makes a single runExport call. Its lambda captures shown by reference, which
 * is only used while runExport is still running.
 */
#include "gui/reports/primary_exports.h"

namespace reports {

void exportStudentsByLevel(
    db::Session& session, ui::WindowRegistry& windows, QWidget* owner, const PrimaryExport& shown)
{
    if (!exportAllowed(session, shown.table))
        return;
    runExport(session, windows, owner, kExportCaption, QStringLiteral("تقرير الطلاب حسب المستوى"),
        [&](const app::SchoolSettings& settings, const common::Progress& progress) {
            // Passes shown.allSubjects through; the draft below takes no such flag.
            return studentsByLevelReport(
                settings, shown.table, shown.title, shown.allSubjects, progress);
        });
}

void exportStudentsByLevelDraft(
    db::Session& session, ui::WindowRegistry& windows, QWidget* owner, const PrimaryExport& shown)
{
    if (!exportAllowed(session, shown.table))
        return;
    runExport(session, windows, owner, kExportCaption, QStringLiteral("مسودة الطلاب حسب المستوى"),
        [&](const app::SchoolSettings& settings, const common::Progress& progress) {
            return studentsByLevelDraftReport(settings, shown.table, shown.title, progress);
        });
}

void exportPrimarySubjects(
    db::Session& session, ui::WindowRegistry& windows, QWidget* owner, const PrimaryExport& shown)
{
    if (!exportAllowed(session, shown.table))
        return;
    runExport(session, windows, owner, kExportCaption, QStringLiteral("تقرير مواد الضعف و التفوق"),
        [&](const app::SchoolSettings& settings, const common::Progress& progress) {
            // subjectsMode carries the form picked with the option buttons and is read only by
            // this export.
            return primarySubjectsReport(
                settings, shown.table, shown.title, shown.subjectsMode, progress);
        });
}

void exportPrimaryChart(
    db::Session& session, ui::WindowRegistry& windows, QWidget* owner, const PrimaryExport& shown)
{
    // The grid and the chart are filled and emptied together: a grid of its
    // header row alone stands for an empty chart.
    if (!exportAllowed(session, shown.table))
        return;
    // drawChart is called only after the checks pass; its picture is then captured by reference
    // for the lambda.
    const QImage chart = chartPicture(session, shown.drawChart);
    runExport(session, windows, owner, kChartExportCaption, QStringLiteral("الرسم البياني"),
        [&](const app::SchoolSettings& settings, const common::Progress&) {
            // The progress argument is left unnamed because the chart report takes none.
            return primaryChartReport(settings, chart, shown.title);
        });
}

void exportOutstandingStudents(
    db::Session& session, ui::WindowRegistry& windows, QWidget* owner, const PrimaryExport& shown)
{
    if (!exportAllowed(session, shown.table))
        return;
    runExport(session, windows, owner, kExportCaption, QStringLiteral("تقرير الطلاب المتفوقين"),
        [&](const app::SchoolSettings& settings, const common::Progress& progress) {
            return outstandingStudentsReport(settings, shown.table, shown.title, progress);
        });
}

} // namespace reports
