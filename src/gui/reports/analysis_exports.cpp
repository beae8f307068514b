#include "reports/analysis_exports.h"

#include "db/session.h"
#include "reports/report_export.h"
#include "ui/message.h"
#include "ui/progress_scope.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProgressBar>

#include <optional>

namespace reports {

using platform::docx::Document;

namespace {

const QString kBuildFailed = QStringLiteral("تعذر إنشاء التقرير");

// Builds the document under the progress window, then shows it; a document
// that could not be built or shown is reported.
template <typename Build>
void runExport(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const QString& caption, const QString& baseName, Build build)
{
    std::optional<Document> document;
    {
        // One step to go keeps the bar still and empty until a report counts
        // its rows; the chart report never moves it.
        ui::ProgressScope progress(windows, owner, caption, 1);
        try {
            document.emplace(build(ReportSettings::fromSession(session), progress.callback()));
        } catch (const std::exception&) {
            document.reset();
        }
    }
    if (!document) {
        ui::msg(kBuildFailed);
        return;
    }
    showReport(*document, baseName);
}

} // namespace

void exportWeakStudents(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const ReportGrid& grid, const QString& title, bool allSubjects)
{
    if (!exportAllowed(session, grid.Rows()))
        return;
    runExport(session, windows, owner, kExportCaption, QStringLiteral("تقرير الطلاب الضعاف"),
        [&](const ReportSettings& settings, const common::Progress& progress) {
            return weakStudentsReport(settings, grid, title, allSubjects, progress);
        });
}

void exportWeakStudentsDraft(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const ReportGrid& grid, const QString& title)
{
    if (!exportAllowed(session, grid.Rows()))
        return;
    runExport(session, windows, owner, kExportCaption, QStringLiteral("مسودة الطلاب الضعاف"),
        [&](const ReportSettings& settings, const common::Progress& progress) {
            return weakStudentsDraftReport(settings, grid, title, progress);
        });
}

void exportSubjects(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const ReportGrid& grid, const QString& title, SubjectsMode mode)
{
    if (!exportAllowed(session, grid.Rows()))
        return;
    runExport(session, windows, owner, kExportCaption, QStringLiteral("تقرير مواد الضعف و التفوق"),
        [&](const ReportSettings& settings, const common::Progress& progress) {
            return subjectsReport(settings, grid, title, mode, progress);
        });
}

void exportChart(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const ReportGrid& grid, const ChartPainter& drawChart, const QString& title)
{
    if (!exportAllowed(session, grid.Rows()))
        return;
    // The chart is drawn afresh for each export and goes into the document
    // from memory: a picture file left by an earlier export is never used.
    // The file is only ever replaced, never deleted.
    const QImage chart = drawChart ? drawChart(kChartPictureSize) : QImage();
    if (!chart.isNull()) {
        chart.save(session.path(kChartFileName), "BMP");
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setImage(chart);
    }
    runExport(session, windows, owner, kChartExportCaption, QStringLiteral("الرسم البياني"),
        [&](const ReportSettings& settings, const common::Progress&) {
            return chartReport(settings, chart, title);
        });
}

void exportRanking(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const ReportGrid& grid, const QString& title)
{
    if (!exportAllowed(session, grid.Rows()))
        return;
    runExport(session, windows, owner, kExportCaption, QStringLiteral("تقرير ترتيب الطلاب"),
        [&](const ReportSettings& settings, const common::Progress& progress) {
            return rankingReport(settings, grid, title, progress);
        });
}

} // namespace reports
