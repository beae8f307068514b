/*
 * Builds an analysis report in a fixed order. First comes a blank document with its page set-up
 * and body font, then the letterhead, whose returned width sizes the table. The title lines, the
 * result table and the signatures that close that table follow.
 */
#include "core/reports/word_report.h"

#include "core/reports/report_letterhead.h"

#include <QRegularExpression>

namespace reports {

using namespace platform::docx;

Document newReportDocument(const app::SchoolSettings& settings, Orientation orientation)
{
    Document document;
    document.setMargins(
        kReportMarginLeft, kReportMarginRight, kReportMarginTop, kReportMarginBottom);
    document.setOrientation(orientation);
    // Centring is the default paragraph format, so the title paragraphs added later come out
    // centred.
    ParagraphFormat centred;
    centred.align = Align::Centre;
    document.setDefaultParagraphFormat(centred);
    // A font name or size the settings do not hold is left to the default.
    document.setDefaultFont(Font::complex(
        settings.bodyFont.face.trimmed(), settings.bodyFont.size.points().value_or(0)));
    return document;
}

QStringList titleLines(const QString& title)
{
    // The pattern is static so it is compiled once. "\r\n" is tried first, so "a\r\nb" gives ["a",
    // "b"] with no empty line between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return title.split(lineBreak);
}

void reportTitle(Document& document, const QString& title)
{
    // The empty paragraph sets the title one line below the letterhead.
    document.addParagraph();
    for (const QString& line : titleLines(title))
        document.addParagraph(line);
}

Document wordReport(const app::SchoolSettings& settings, const analysis::ResultTable& result,
    const ReportLayout& layout, const common::Progress& progress)
{
    Document document = newReportDocument(settings, layout.orientation);
    // The letterhead must come before the table, because its width sizes every table column.
    const double letterheadWidth = reportLetterhead(document, settings);
    reportTitle(document, layout.title);
    Table table = reportTable(document, result, layout.table, letterheadWidth, progress);
    reportSignatures(table, settings, layout.signatures);
    return document;
}

} // namespace reports
