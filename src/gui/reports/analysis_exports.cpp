#include "reports/analysis_exports.h"

#include "analysis/analysis_window.h"
#include "analysis/flex_grid.h"
#include "analysis/subjects_chart.h"
#include "db/session.h"
#include "reports/analysis_reports.h"
#include "reports/report_export.h"
#include "ui/message.h"
#include "ui/progress_scope.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>

#include <optional>

namespace reports {

using platform::docx::Document;

namespace {

const QString kBuildFailed = QStringLiteral("تعذر إنشاء التقرير");

// Builds the document under the progress window, then shows it; a document
// that could not be built or shown is reported.
template <typename Build>
void runExport(AnalysisWindow& window, db::Session& session, const QString& caption,
    const QString& baseName, Build build)
{
    std::optional<Document> document;
    {
        // One step to go keeps the bar still and empty until a report counts
        // its rows; the chart report never moves it.
        ui::ProgressScope progress(window.windows(), &window, caption, 1);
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

ReportGrid gridContents(const analysis::FlexGrid& grid)
{
    ReportGrid contents;
    for (int r = 0; r < grid.Rows(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.Cols(); ++c)
            row << grid.TextMatrix(r, c);
        contents.rows << row;
    }
    return contents;
}

void exportWeakStudents(AnalysisWindow& window, db::Session& session)
{
    if (!exportAllowed(session, window.MSFlexGrid1->Rows()))
        return;
    const ReportGrid grid = gridContents(*window.MSFlexGrid1);
    const QString title = window.Label1[9]->text();
    const bool allSubjects = window.Combo1[2]->currentText() == kAllSubjects;
    runExport(window, session, kExportCaption, QStringLiteral("تقرير الطلاب الضعاف"),
        [&](const ReportSettings& settings, const Progress& progress) {
            return weakStudentsReport(settings, grid, title, allSubjects, progress);
        });
}

void exportWeakStudentsDraft(AnalysisWindow& window, db::Session& session)
{
    if (!exportAllowed(session, window.MSFlexGrid1->Rows()))
        return;
    const ReportGrid grid = gridContents(*window.MSFlexGrid1);
    const QString title = window.Label1[9]->text();
    runExport(window, session, kExportCaption, QStringLiteral("مسودة الطلاب الضعاف"),
        [&](const ReportSettings& settings, const Progress& progress) {
            return weakStudentsDraftReport(settings, grid, title, progress);
        });
}

void exportSubjects(AnalysisWindow& window, db::Session& session)
{
    if (!exportAllowed(session, window.MSFlexGrid2->Rows()))
        return;
    const ReportGrid grid = gridContents(*window.MSFlexGrid2);
    const QString title = window.Label1[5]->text();
    const SubjectsMode mode
        = window.Option1[0]->isChecked() ? SubjectsMode::Aggregate : SubjectsMode::PerGrade;
    runExport(window, session, kExportCaption, QStringLiteral("تقرير مواد الضعف و التفوق"),
        [&](const ReportSettings& settings, const Progress& progress) {
            return subjectsReport(settings, grid, title, mode, progress);
        });
}

void exportChart(AnalysisWindow& window, db::Session& session)
{
    if (!exportAllowed(session, window.MSFlexGrid2->Rows()))
        return;
    // The chart is drawn afresh for each export and goes into the document
    // from memory: a picture file left by an earlier export is never used.
    // The file is only ever replaced, never deleted.
    const QImage chart = window.MSChart1->renderChart(kChartPictureSize);
    if (!chart.isNull()) {
        chart.save(session.path(kChartFileName), "BMP");
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setImage(chart);
    }
    const QString title = window.Label1[6]->text();
    runExport(window, session, kChartExportCaption, QStringLiteral("الرسم البياني"),
        [&](const ReportSettings& settings, const Progress&) {
            return chartReport(settings, chart, title);
        });
}

void exportRanking(AnalysisWindow& window, db::Session& session)
{
    if (!exportAllowed(session, window.MSFlexGrid3->Rows()))
        return;
    const ReportGrid grid = gridContents(*window.MSFlexGrid3);
    const QString title = window.Label1[10]->text();
    runExport(window, session, kExportCaption, QStringLiteral("تقرير ترتيب الطلاب"),
        [&](const ReportSettings& settings, const Progress& progress) {
            return rankingReport(settings, grid, title, progress);
        });
}

} // namespace reports
