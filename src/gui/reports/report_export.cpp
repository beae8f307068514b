#include "gui/reports/report_export.h"

#include "core/db/session.h"
#include "core/platform/docx/document.h"
#include "core/platform/office/show_document.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_scope.h"
#include "gui/users/check_right.h"

#include <QClipboard>
#include <QGuiApplication>

#include <optional>

namespace reports {

namespace {

const QString kBuildFailed = QStringLiteral("تعذر إنشاء التقرير");

} // namespace

bool exportAllowed(db::Session& session, const analysis::ResultTable& result)
{
    if (!users::checkRight(session, users::Right::Print, users::Refusal::PrintData))
        return false;
    if (result.isEmpty()) {
        ui::msg(kNoData, ui::MsgStyle::Ok);
        return false;
    }
    return true;
}

void runExport(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const QString& caption, const QString& baseName, const ReportBuilder& build)
{
    std::optional<platform::docx::Document> document;
    {
        // One step to go keeps the bar still and empty until a report counts
        // its rows; the chart report never moves it.
        ui::ProgressScope progress(windows, owner, caption, 1);
        try {
            document.emplace(build(session.settings(), progress.callback()));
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

QImage chartPicture(db::Session& session, const ChartPainter& drawChart)
{
    // The chart goes into the document from memory: a picture file left by
    // an earlier export is never used. The file is only ever replaced, never
    // deleted.
    const QImage chart = drawChart ? drawChart(kChartPictureSize) : QImage();
    if (!chart.isNull()) {
        chart.save(session.path(kChartFileName), "BMP");
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setImage(chart);
    }
    return chart;
}

bool showReport(platform::docx::Document& document, const QString& baseName)
{
    const platform::office::ShowResult shown = platform::office::showDocument(document, baseName);
    if (!shown.ok)
        ui::msg(shown.message, ui::MsgStyle::Ok);
    return shown.ok;
}

} // namespace reports
