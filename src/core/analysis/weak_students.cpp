#include "analysis/weak_students.h"

#include "db/session.h"

namespace analysis {

QStringList WeakStudents::gradesOf(const QString& level)
{
    if (level == Grade::Weak)
        return { Grade::Weak };
    if (level == Grade::Pass)
        return { Grade::Pass };
    if (level == QStringLiteral("ضعيف و مقبول"))
        return { Grade::Weak, Grade::Pass };
    return {};
}

const LevelWording& WeakStudents::gradeWording()
{
    static const LevelWording wording { &WeakStudents::gradesOf,
        QStringLiteral("الطلاب الحاصلين على تقدير ( "),
        QStringLiteral("الطالبات الحاصلات على تقدير ( "), QStringLiteral("التقدير") };
    return wording;
}

std::optional<QString> WeakStudents::title(const QString& periodLine, const QString& boyGirl,
    const WeakStudentsChoice& choice, const LevelWording& wording)
{
    QString heading;
    if (boyGirl == QStringLiteral("بنين"))
        heading = wording.boysHeading;
    else if (boyGirl == QStringLiteral("بنات"))
        heading = wording.girlsHeading;
    else
        return std::nullopt;
    return periodLine + kTitleBreak + heading + choice.level + QStringLiteral(" ) في مادة ( ")
        + choice.subject + QStringLiteral(" ) في الصف ( ") + choice.s_class
        + QStringLiteral(" ) الفصل ( ") + choice.section + QStringLiteral(" )");
}

WeakStudentsResult WeakStudents::run(
    db::Session& session, const WeakStudentsChoice& choice, const common::Progress& progress)
{
    return list(session, choice, gradeWording(), progress);
}

WeakStudentsResult WeakStudents::list(db::Session& session, const WeakStudentsChoice& choice,
    const LevelWording& wording, const common::Progress& progress)
{
    requireClassAndSection(choice.s_class, choice.section);
    stopIf(choice.subject.isEmpty(), QStringLiteral("يرجى تحديد المادة"));
    stopIf(choice.level.isEmpty(), QStringLiteral("يرجى تحديد مستوى الضعف"));
    const QList<StudentRow> students = studentsOrStop(session, choice.s_class, choice.section);

    WeakStudentsResult result;
    result.title
        = title(periodLine(session), session.option(QStringLiteral("boy_girl")), choice, wording);

    const bool allSubjects = choice.subject == kAll;
    GridTable& t = result.table;
    t.headers = QStringList { QStringLiteral("م"), QStringLiteral("الاسم"), QStringLiteral("الصف"),
        QStringLiteral("الفصل") };
    t.widths = { 400, 3500, 1500, 1500 };
    t.alignments = { FlexAlign::CenterCenter, FlexAlign::LeftCenter, FlexAlign::CenterCenter,
        FlexAlign::CenterCenter };
    t.fixedCols = 4;
    if (allSubjects) {
        for (const QString& s : choice.subjects) {
            t.headers << s;
            t.widths << 1300;
            t.alignments << FlexAlign::CenterCenter;
        }
    } else {
        t.headers << QStringLiteral("المادة") << wording.levelHeader;
        t.widths << 2000 << 1500;
        t.alignments << FlexAlign::CenterCenter << FlexAlign::CenterCenter;
    }

    // The grade words are fixed words, never the box's text; an unknown level
    // counts nothing.
    const QStringList grades = wording.levelsOf(choice.level);
    QString sql = QStringLiteral("SELECT subject_nam, subject_grade FROM student_results "
                                 "WHERE id_nom = ? AND subject_grade IN (");
    for (int i = 0; i < grades.size(); ++i)
        sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
    sql += QLatin1Char(')');
    if (!allSubjects)
        sql += QStringLiteral(" AND subject_nam = ?");
    sql += QStringLiteral(" ORDER BY subject_nam COLLATE ar");

    const int total = int(students.size());
    int serial = 0;
    walkRows(total, progress, [&](int i) {
        const StudentRow& student = students.at(i);
        if (!grades.isEmpty()) {
            QVariantList params { student.id_nom };
            for (const QString& g : grades)
                params << g;
            if (!allSubjects)
                params << choice.subject;
            const auto results = session.db_conn.query(sql, params).rows;
            if (!results.isEmpty()) {
                QStringList cells(t.cols());
                cells[0] = QString::number(++serial);
                cells[1] = student.nam;
                cells[2] = student.s_class;
                cells[3] = student.s_section;
                if (allSubjects) {
                    for (const auto& r : results) {
                        const int col = int(t.headers.indexOf(r.at(0).toString(), 4));
                        if (col >= 4)
                            cells[col] = r.at(1).toString();
                    }
                } else {
                    cells[4] = results.first().at(0).toString();
                    cells[5] = results.first().at(1).toString();
                }
                t.rows << cells;
            }
        }
    });
    if (progress)
        progress(0, total);
    return result;
}

} // namespace analysis
