/*
 * Builds the placeholder values for one letter or summons to parents, and gives the letter window
 * its helpers: reading a student's printed fields, rearranging a typed attendance date and adding
 * chosen phrases to the notes. letterReplacements takes three sources: the run's values, fixed for
 * a whole run; the student's values, which readStudent reads for each letter; and the school's
 * settings. It returns them as one list in the order of replacement.
 */
#include "core/parents/parent_letter.h"

#include "core/db/session.h"
#include "core/letters/letter_run.h"
#include "core/letters/school_placeholders.h"
#include "core/people/students.h"

namespace parents {

using platform::docx::Replacement;

QList<Replacement> letterReplacements(LetterKind kind, const StudentValues& student,
    const RunValues& run, const app::SchoolSettings& school)
{
    // Each placeholder is a UTF-8 literal in the source, made into a text replacement with its
    // value.
    auto text = [](const char* placeholder, const QString& value) {
        return Replacement::text(QString::fromUtf8(placeholder), value);
    };
    // The school year is taken on its own first, so that it comes before the date; the letterhead
    // values follow the student's.
    QList<Replacement> entries
        = letters::schoolReplacements(school, { letters::SchoolPlaceholder::SchoolYear });
    entries << text("%التاريخ%", run.lettersDate);
    if (kind == LetterKind::Summons)
        entries << text("%تاريخ الحضور%", run.attendanceDate)
                << text("%يوم الحضور%", run.attendanceDay) << text("%المعلم%", run.teacher);
    entries << text("%الاسم%", student.nam) << text("%الصف%", student.s_class)
            << text("%الفصل%", student.s_section) << text("%الهوية%", student.id_nom)
            << text("%تاريخها%", student.id_dat) << text("%مصدرها%", student.id_from)
            << text("%تاريخ الميلاد%", student.dat_melad) << text("%الجنسية%", student.nationality)
            << text("%المنطقة%", student.manteka) << text("%المدينة%", student.madena);
    entries << letters::schoolReplacements(school, letters::kLetterhead);
    entries << letters::logoReplacement();
    entries << text("%نص%", run.notes);
    return entries;
}

QString attendanceDate(const QString& box)
{
    // The box takes free text ("بعد أسبوع"); only a date is rearranged.
    return letters::lettersDate(box).value_or(box);
}

std::optional<StudentValues> readStudent(db::Session& session, const QString& id)
{
    // The names are asked for in the order of StudentValues' members, and the answer is copied by
    // position below, so adding a field means changing both lists alike.
    const std::optional<QStringList> f = people::studentFields(session.database(), id,
        { QStringLiteral("nam"), QStringLiteral("id_nom"), QStringLiteral("id_dat"),
            QStringLiteral("id_from"), QStringLiteral("dat_melad"), QStringLiteral("nationality"),
            QStringLiteral("s_class"), QStringLiteral("s_section"), QStringLiteral("manteka"),
            QStringLiteral("madena") });
    if (!f)
        return std::nullopt;
    return StudentValues { f->at(0), f->at(1), f->at(2), f->at(3), f->at(4), f->at(5), f->at(6),
        f->at(7), f->at(8), f->at(9) };
}

QString appendPhrases(const QString& notes, const QStringList& phrases)
{
    // A newline goes only between non-empty text: notes "A" with phrases {"B","C"} give "A\nB\nC",
    // and empty notes with {"B"} give "B" with no newline in front.
    QString text = notes;
    for (const QString& phrase : phrases)
        text = text.isEmpty() ? phrase : text + QLatin1Char('\n') + phrase;
    return text;
}

} // namespace parents
