#include "core/letters/parent_letter.h"

#include "core/common/one_line.h"
#include "core/db/session.h"
#include "core/letters/letter_run.h"
#include "core/letters/school_placeholders.h"
#include "core/people/students.h"

namespace letters {

using platform::docx::Replacement;

QList<Replacement> parentLetterReplacements(ParentLetterKind kind,
    const people::StudentRecord& student, const ParentRunValues& run,
    const app::SchoolSettings& school)
{
    auto text = [](const char* placeholder, const QString& value) {
        return Replacement::text(QString::fromUtf8(placeholder), value);
    };
    QList<Replacement> entries = schoolReplacements(school, { SchoolPlaceholder::SchoolYear });
    entries << text("%التاريخ%", run.lettersDate);
    if (kind == ParentLetterKind::Summons)
        entries << text("%تاريخ الحضور%", run.attendanceDate)
                << text("%يوم الحضور%", run.attendanceDay) << text("%المعلم%", run.teacher);
    entries << text("%الاسم%", student.name) << text("%الصف%", student.studentClass)
            << text("%الفصل%", student.section) << text("%الهوية%", student.idNom)
            << text("%تاريخها%", student.identityDate) << text("%مصدرها%", student.identityIssuer)
            << text("%تاريخ الميلاد%", student.birthDate) << text("%الجنسية%", student.nationality)
            << text("%المنطقة%", student.region) << text("%المدينة%", student.city);
    entries << schoolReplacements(school, kLetterhead);
    entries << logoReplacement();
    // The notes keep the lines the user typed; every other value goes on one line.
    entries << Replacement::lines(QStringLiteral("%نص%"), run.notes);
    return entries;
}

QString appendPhrases(const QString& notes, const QStringList& phrases)
{
    QString text = notes;
    for (const QString& stored : phrases) {
        // A phrase stored over several lines is one entry of the list: it
        // goes into the notes on one line, as the picker shows it, since the
        // notes keep every line break they hold.
        const QString phrase = common::oneLine(stored);
        text = text.isEmpty() ? phrase : text + QLatin1Char('\n') + phrase;
    }
    return text;
}

} // namespace letters
