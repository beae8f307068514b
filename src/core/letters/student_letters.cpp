/*
 * Builds the replacements of one analysis-listed student's notice or thanks letter. They are
 * filled from that student's row of the result table, the school settings and the letter date. The
 * result is in a fixed order, with the letterhead values and then the logo at the end.
 */
#include "core/letters/student_letters.h"

#include "core/analysis/weak_students.h"
#include "core/letters/letter_run.h"
#include "core/letters/school_placeholders.h"

namespace letters {

using platform::docx::Replacement;

std::optional<QList<Replacement>> studentLetter(StudentLetterKind kind, app::SchoolStage stage,
    const analysis::ResultTable& students, int item, const QString& date,
    const app::SchoolSettings& school)
{
    using analysis::Column;
    // An item outside the result's rows gives nothing, which the run treats as a student who can
    // no longer be found. Otherwise the row would be read out of range.
    if (item < 0 || item >= students.rowCount())
        return std::nullopt;
    const auto cell = [&](Column column) { return students.text(item, column); };

    QList<Replacement> entries {
        Replacement::text(QStringLiteral("%الاسم%"), cell(Column::Name)),
        Replacement::text(QStringLiteral("%الصف%"), cell(Column::Class)),
        Replacement::text(QStringLiteral("%الفصل%"), cell(Column::Section)),
    };
    entries
        += schoolReplacements(school, { SchoolPlaceholder::SchoolYear, SchoolPlaceholder::Period });
    entries << Replacement::text(QStringLiteral("%التاريخ%"), date);
    // A notice adds the weak subjects worked out from the row. A thanks letter adds ranks and
    // grade only outside the primary stage. Either way the letterhead and the logo follow.
    if (kind == StudentLetterKind::Notice) {
        entries << Replacement::text(
            QStringLiteral("%مواد الضعف%"), analysis::weakSubjects(students, item));
    } else if (stage != app::SchoolStage::Primary) {
        // The primary list of outstanding students holds no ranks or grade:
        // its letters leave these placeholders as they are.
        entries << Replacement::text(QStringLiteral("%الترتيب على الصف%"), cell(Column::ClassRank));
        entries << Replacement::text(
            QStringLiteral("%الترتيب على الفصل%"), cell(Column::SectionRank));
        entries << Replacement::text(QStringLiteral("%التقدير العام%"), cell(Column::OverallGrade));
    }
    entries += schoolReplacements(school, kLetterhead);
    entries << logoReplacement();
    return entries;
}

} // namespace letters
