#include "core/reports/analysis_reports.h"

#include "core/analysis/weak_students.h"
#include "core/common/one_line.h"
#include "core/reports/report_letterhead.h"
#include "core/reports/word_report.h"

#include "core/platform/docx/text_measure.h"

#include <QBuffer>

namespace reports {

using namespace platform::docx;

namespace {

// The share of its cell's text width a title is measured against.
constexpr double kTitleWidthShare = 0.98;

// A signature of the chart report: the title and the name, each on one line.
QString signature(const QString& title, const QString& name)
{
    return common::printedOnOneLine(title) + QStringLiteral(" : ") + common::printedOnOneLine(name);
}

// Room the chart's page keeps besides what is measured: the tables' lines,
// the paragraphs of one point between and after them, the picture's line.
constexpr double kChartPageAllowance = 10;
// However little room the page leaves, the chart keeps this height.
constexpr double kLeastChartHeight = 36;

// The chart picture's height under a title set in a cell of the given width,
// on a page whose text is `pageHeight` points high.
double chartPictureHeight(
    const app::SchoolSettings& settings, const QString& title, double width, double pageHeight)
{
    // Fonts are read through the running application; without one the title
    // is taken for one line.
    const std::optional<double> letterhead = reportLetterheadHeight(settings);
    if (!letterhead)
        return kChartHeight;

    // The title is laid out as the word processor lays it: the body font,
    // its line height, broken between words. A title within a few points of
    // the width may still wrap there, so it is measured a little narrower.
    TextMeasure measure;
    const Font inherited = Document().defaultFont();
    const QString face = settings.bodyFont.face.trimmed();
    const double size = settings.bodyFont.size.points().value_or(inherited.complexSize);
    const auto lines = [&](const QString& text, double lineWidth) {
        return measure.lineHeights(
            text, face, size, (lineWidth - 2 * kDefaultCellSideMargin) * kTitleWidthShare);
    };
    const auto height = [&](const QString& text, double lineWidth) {
        double total = 0;
        for (const double line : lines(text, lineWidth))
            total += line;
        return total;
    };
    const QString titleText = titleLines(title).join(QLatin1Char('\n'));
    const double titleHeight = height(titleText, width);
    const double firstLine = lines(titleText, width).value(0);
    // Each line the title takes past its first is given up by the picture.
    const double picture = kChartHeight - (titleHeight - firstLine);

    // The page holds the letterhead, the empty line under it (in the Latin
    // font an empty paragraph is set in), the title, the picture and the
    // signatures: the picture takes what the others leave.
    const double signatures
        = std::max(height(signature(settings.counsellorTitle, settings.counsellorName), width / 2),
            height(signature(settings.principalTitle, settings.principalName), width / 2));
    const double room = pageHeight - *letterhead
        - measure.lineHeight(inherited.name, inherited.size) - titleHeight - signatures
        - kChartPageAllowance;
    return std::max(kLeastChartHeight, std::min(picture, room));
}

} // namespace

Document weakStudentsReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& weakStudents, const QString& title, bool allSubjects,
    const common::Progress& progress)
{
    ReportLayout layout;
    layout.title = title;
    if (allSubjects) {
        int subjects = 0;
        for (const analysis::ResultColumn& column : weakStudents.columns)
            subjects += column.kind == analysis::Column::SubjectGrade ? 1 : 0;
        layout.orientation = Orientation::Landscape;
        layout.signatures = SignatureLayout::Landscape;
        layout.table.columns = weakStudents.columnCount();
        layout.table.percents = QList<double> { 5, 20, 10, 5 } + sharedPercents(60, subjects);
    } else {
        layout.orientation = Orientation::Portrait;
        layout.signatures = SignatureLayout::Portrait;
        layout.table.columns = weakStudents.columnCount() + 1;
        layout.table.percents = { 7, 25, 15, 10, 15, 10, 18 };
        QStringList headers(layout.table.columns);
        headers.last() = QStringLiteral("ملاحظات");
        layout.table.fixedHeaders = headers;
    }
    return wordReport(settings, weakStudents, layout, progress);
}

Document weakStudentsDraftReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& weakStudents, const QString& title,
    const common::Progress& progress)
{
    ReportLayout layout;
    layout.title = title;
    layout.orientation = Orientation::Landscape;
    layout.signatures = SignatureLayout::Landscape;
    layout.table.columns = 5;
    layout.table.percents = { 5, 20, 10, 5, 60 };
    layout.table.fixedHeaders = { QStringLiteral("م"), QStringLiteral("الاسم"),
        QStringLiteral("الصف"), QStringLiteral("الفصل"), QStringLiteral("مواد الضعف") };
    layout.table.copyGridHeader = false;
    layout.table.rowCells = [](const analysis::ResultTable& result, int row) {
        using analysis::Column;
        return QStringList { result.text(row, Column::Serial), result.text(row, Column::Name),
            result.text(row, Column::Class), result.text(row, Column::Section),
            analysis::weakSubjects(result, row) };
    };
    return wordReport(settings, weakStudents, layout, progress);
}

Document subjectsReport(const app::SchoolSettings& settings, const analysis::ResultTable& subjects,
    const QString& title, SubjectsMode mode, const common::Progress& progress)
{
    ReportLayout layout;
    layout.title = title;
    layout.table.columns = subjects.columnCount();
    if (mode == SubjectsMode::Aggregate) {
        layout.orientation = Orientation::Portrait;
        layout.signatures = SignatureLayout::Portrait;
        layout.table.percents = { 5, 20, 15, 15, 15, 15, 15 };
    } else {
        layout.orientation = Orientation::Landscape;
        layout.signatures = SignatureLayout::Landscape;
        layout.table.percents = QList<double> { 5, 18 } + QList<double>(11, 7);
    }
    return wordReport(settings, subjects, layout, progress);
}

Document rankingReport(const app::SchoolSettings& settings, const analysis::ResultTable& ranking,
    const QString& title, const common::Progress& progress)
{
    ReportLayout layout;
    layout.title = title;
    layout.orientation = Orientation::Landscape;
    layout.signatures = SignatureLayout::Landscape;
    layout.table.columns = ranking.columnCount();
    // The overall grade takes what the first eleven columns leave.
    layout.table.percents = QList<double> { 4, 20, 10, 5 } + QList<double>(7, 7);
    layout.table.percents << 100 - 88;
    return wordReport(settings, ranking, layout, progress);
}

Document chartReport(const app::SchoolSettings& settings, const QImage& chart, const QString& title)
{
    Document document = newReportDocument(settings, Orientation::Landscape);
    const double letterheadWidth = reportLetterhead(document, settings);
    document.addParagraph();

    // The picture is as wide as the letterhead, and so is its table: the
    // picture's cell keeps no side margins, so the table's lines stand under
    // the letterhead's.
    Table chartTable = document.addTable(2, 1);
    chartTable.setColumnWidth(0, letterheadWidth);
    chartTable.cell(0, 0).addText(title);
    if (!chart.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        chart.save(&buffer, "PNG");
        Cell pictureCell = chartTable.cell(1, 0);
        pictureCell.setSideMargins(0);
        const double pageHeight
            = document.pageSize().height() - document.topMargin() - document.bottomMargin();
        const QSizeF size(
            letterheadWidth, chartPictureHeight(settings, title, letterheadWidth, pageHeight));
        if (pictureCell.addPicture(png, size))
            pictureCell.setAlignment(Align::Centre);
    }

    // The signature row stands right under the chart: the writer keeps the
    // two tables apart, and closes the document, with paragraphs one point
    // high that find room on the chart's page.
    Table signatures = document.addTable(1, 2);
    signatures.cell(0, 0).addText(signature(settings.counsellorTitle, settings.counsellorName));
    signatures.cell(0, 1).addText(signature(settings.principalTitle, settings.principalName));
    removeTableLines(signatures);
    return document;
}

} // namespace reports
