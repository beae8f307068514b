#include "core/letters/student_letters.h"

#include "core/letters/letter_run.h"
#include "core/letters/school_placeholders.h"

namespace letters {

using platform::docx::Replacement;

namespace {

// Grid columns of the student's own values.
constexpr int kNameColumn = 1;
constexpr int kClassColumn = 2;
constexpr int kSectionColumn = 3;
constexpr int kFirstSubjectColumn = 4;
// Of the ranking grid of the intermediate and secondary analysis.
constexpr int kClassRankColumn = 4;
constexpr int kSectionRankColumn = 5;
constexpr int kOverallGradeColumn = 11;

QString cell(const QStringList& row, int column)
{
    return column < row.size() ? row.at(column) : QString();
}

} // namespace

std::optional<AnalysisStage> analysisStageOf(const QString& text)
{
    if (text == kIntermediateStage)
        return AnalysisStage::Intermediate;
    if (text == kPrimaryStage)
        return AnalysisStage::Primary;
    return std::nullopt;
}

QString weakSubjects(const GridRows& grid, int row)
{
    if (grid.isEmpty() || row <= 0 || row >= grid.size())
        return {};
    const QStringList& headers = grid.first();
    const QStringList& cells = grid.at(row);
    QString text;
    for (int c = kFirstSubjectColumn; c < cells.size(); ++c) {
        if (cells.at(c).isEmpty())
            continue;
        text += QStringLiteral("( ") + cell(headers, c) + QStringLiteral(" / ") + cells.at(c)
            + QStringLiteral(" ) ");
    }
    return text;
}

std::optional<QList<Replacement>> studentLetter(StudentLetterKind kind, AnalysisStage stage,
    const GridRows& grid, int item, const QString& date, const app::SchoolSettings& school)
{
    const int row = item + 1;
    if (item < 0 || row >= grid.size())
        return std::nullopt;
    const QStringList& cells = grid.at(row);

    QList<Replacement> entries {
        Replacement::line(QStringLiteral("%الاسم%"), cell(cells, kNameColumn)),
        Replacement::text(QStringLiteral("%الصف%"), cell(cells, kClassColumn)),
        Replacement::text(QStringLiteral("%الفصل%"), cell(cells, kSectionColumn)),
    };
    entries
        += schoolReplacements(school, { SchoolPlaceholder::SchoolYear, SchoolPlaceholder::Period });
    entries << Replacement::text(QStringLiteral("%التاريخ%"), date);
    if (kind == StudentLetterKind::Notice) {
        entries << Replacement::text(QStringLiteral("%مواد الضعف%"), weakSubjects(grid, row));
    } else if (stage == AnalysisStage::Intermediate) {
        // The primary list of outstanding students holds no ranks or grade:
        // its letters leave these placeholders as they are.
        entries << Replacement::text(
            QStringLiteral("%الترتيب على الصف%"), cell(cells, kClassRankColumn));
        entries << Replacement::text(
            QStringLiteral("%الترتيب على الفصل%"), cell(cells, kSectionRankColumn));
        entries << Replacement::text(
            QStringLiteral("%التقدير العام%"), cell(cells, kOverallGradeColumn));
    }
    entries += schoolReplacements(school, kLetterhead);
    entries << logoReplacement();
    return entries;
}

} // namespace letters
