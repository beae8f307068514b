#pragma once

// What every report export does around building its document: the print
// right and the check for data before anything is built, the progress window
// while it is built, and showing the finished document to the user.

#include "core/analysis/result_table.h"
#include "core/app/school_settings.h"
#include "core/common/progress.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace db {
class Session;
}
namespace platform::docx {
class Document;
}
namespace ui {
class WindowRegistry;
}

namespace reports {

inline const QString kNoData = QStringLiteral("لا يوجد بيانات");

// The chart is drawn for its report at this size (pixels), the shape of the
// picture it fills (the landscape text width by 350 points), large enough to
// print sharply while its labels stay readable.
inline constexpr QSize kChartPictureSize(1100, 500);

// The file the chart picture is saved to in the program folder.
inline const QString kChartFileName = QStringLiteral("mychart.bmp");

// Draws the chart as it stands at the given size.
using ChartPainter = std::function<QImage(QSize size)>;

// Builds a report from the settings, counting its steps.
using ReportBuilder = std::function<platform::docx::Document(
    const app::SchoolSettings& settings, const common::Progress& progress)>;

// The print right (Right_14), then a result that lists a row. Says why and returns false when the
// export may not go on.
bool exportAllowed(db::Session& session, const analysis::ResultTable& result);

// Builds the document under the progress window, which shows the caption
// over the disabled owner, then shows it; a document that could not be built
// or shown is reported. The owner is always given back.
void runExport(db::Session& session, ui::WindowRegistry& windows, QWidget* owner,
    const QString& caption, const QString& baseName, const ReportBuilder& build);

// Draws the chart afresh for its report, saves it to the program folder and
// puts it on the clipboard. A chart that cannot be drawn gives a null picture
// and leaves the file and the clipboard alone.
QImage chartPicture(db::Session& session, const ChartPainter& drawChart);

// Writes the document into the run's private folder and opens it in the
// office suite; a document that cannot be written or opened is reported to
// the user, and false returned. The document's tables are fitted to their
// columns on the way (platform::office::showDocument).
bool showReport(platform::docx::Document& document, const QString& baseName);

} // namespace reports
