#include "parents/parent_letter.h"

#include "db/session.h"
#include "letters/letter_run.h"

namespace parents {

using platform::docx::Replacement;

QList<Replacement> letterReplacements(
    LetterKind kind, const StudentValues& student, const RunValues& run, const SchoolValues& school)
{
    auto text = [](const char* placeholder, const QString& value) {
        return Replacement::text(QString::fromUtf8(placeholder), value);
    };
    QList<Replacement> entries { text("%العام%", school.schoolYear),
        text("%التاريخ%", run.lettersDate) };
    if (kind == LetterKind::Summons)
        entries << text("%تاريخ الحضور%", run.attendanceDate)
                << text("%يوم الحضور%", run.attendanceDay) << text("%المعلم%", run.teacher);
    entries << text("%الاسم%", student.nam) << text("%الصف%", student.s_class)
            << text("%الفصل%", student.s_section) << text("%الهوية%", student.id_nom)
            << text("%تاريخها%", student.id_dat) << text("%مصدرها%", student.id_from)
            << text("%تاريخ الميلاد%", student.dat_melad) << text("%الجنسية%", student.nationality)
            << text("%المنطقة%", student.manteka) << text("%المدينة%", student.madena);
    entries << school.letterhead;
    entries << letters::logoReplacement();
    entries << text("%نص%", run.notes);
    return entries;
}

SchoolValues schoolValues(const db::Session& session)
{
    return { session.option(QStringLiteral("school_year")), letters::schoolReplacements(session) };
}

std::optional<StudentValues> readStudent(db::Session& session, const QString& id)
{
    db::Recordset& rs = session.rs_student;
    rs.reopen(session.db_conn, QStringLiteral("select * from student where id_nom = ?"), { id });
    if (rs.eof())
        return std::nullopt;
    auto field = [&rs](const char* name) { return rs.text(QString::fromLatin1(name)); };
    return StudentValues { field("nam"), field("id_nom"), field("id_dat"), field("id_from"),
        field("dat_melad"), field("nationality"), field("s_class"), field("s_section"),
        field("manteka"), field("madena") };
}

} // namespace parents
