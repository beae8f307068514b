/*
 * Builds the primary stage's reports. The students-by-level, aggregate subjects and chart reports
 * hand their arguments unchanged to the matching builders of the other stages. The per-level
 * subjects and outstanding-students reports fill a ReportLayout (title, orientation, signatures,
 * column shares) and pass it with the result table to wordReport, which builds the document.
 */
#include "core/reports/primary_reports.h"

#include "core/reports/word_report.h"

namespace reports {

using namespace platform::docx;

// The students-by-level reports are laid out as the weak-students reports of
// the other stages: the same columns, shares, pages and signatures.

Document studentsByLevelReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& studentsByLevel, const QString& title, bool allSubjects,
    const common::Progress& progress)
{
    return weakStudentsReport(settings, studentsByLevel, title, allSubjects, progress);
}

Document studentsByLevelDraftReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& studentsByLevel, const QString& title,
    const common::Progress& progress)
{
    return weakStudentsDraftReport(settings, studentsByLevel, title, progress);
}

Document primarySubjectsReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& subjects, const QString& title, PrimarySubjectsMode mode,
    const common::Progress& progress)
{
    // The aggregate mode takes the other stages' aggregate layout, portrait with seven column
    // shares.
    if (mode == PrimarySubjectsMode::Aggregate)
        return subjectsReport(settings, subjects, title, SubjectsMode::Aggregate, progress);

    // Number, subject, then the class's count and a count and share for each
    // of the four levels.
    ReportLayout layout;
    layout.title = title;
    layout.orientation = Orientation::Landscape;
    layout.signatures = SignatureLayout::Landscape;
    layout.table.columns = subjects.columnCount();
    // Eleven shares: number 5, subject 18.5, then nine of 8.5 for the class count and the four
    // levels' count and share, so 5 + 18.5 + 9 × 8.5 = 100.
    layout.table.percents = QList<double> { 5, 18.5 } + QList<double>(9, 8.5);
    return wordReport(settings, subjects, layout, progress);
}

Document primaryChartReport(
    const app::SchoolSettings& settings, const QImage& chart, const QString& title)
{
    return chartReport(settings, chart, title);
}

Document outstandingStudentsReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& outstandingStudents, const QString& title,
    const common::Progress& progress)
{
    ReportLayout layout;
    layout.title = title;
    layout.orientation = Orientation::Portrait;
    layout.signatures = SignatureLayout::Portrait;
    layout.table.columns = outstandingStudents.columnCount();
    // Five shares in portrait: 5 + 35 + 15 + 15 + 30 = 100.
    layout.table.percents = { 5, 35, 15, 15, 30 };
    return wordReport(settings, outstandingStudents, layout, progress);
}

} // namespace reports
