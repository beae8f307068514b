#include "core/analysis/weak_students.h"

#include "core/db/session.h"

#include <QHash>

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
    result.title = title(periodLine(session), session.settings().gender, choice, wording);

    const bool allSubjects = choice.subject == kAll;
    GridTable& t = result.table;
    t.headers = QStringList { QStringLiteral("م"), QStringLiteral("الاسم"), QStringLiteral("الصف"),
        QStringLiteral("الفصل") };
    t.widths = { 27, 233, 100, 100 };
    t.alignments = { CellAlign::Centre, CellAlign::Leading, CellAlign::Centre, CellAlign::Centre };
    t.shadedColumns = 4;
    if (allSubjects) {
        for (const QString& s : choice.subjects) {
            t.headers << s;
            t.widths << 87;
            t.alignments << CellAlign::Centre;
        }
    } else {
        t.headers << QStringLiteral("المادة") << wording.levelHeader;
        t.widths << 133 << 100;
        t.alignments << CellAlign::Centre << CellAlign::Centre;
    }

    // The grade words are fixed words, never the box's text; an unknown level
    // counts nothing. The matching rows of the whole class are read at once,
    // each student's in the order they were stored.
    const QStringList grades = wording.levelsOf(choice.level);
    QHash<int, QList<std::pair<QString, QString>>> matches; // by position: subject, grade
    if (!grades.isEmpty()) {
        QVariantList params;
        QString sql
            = QStringLiteral("SELECT s.rowid, r.subject_nam, r.subject_grade FROM student s "
                             "JOIN student_results r ON r.id_nom = s.id_nom WHERE ")
            + studentsJoinCondition(choice.s_class, choice.section, params)
            + QStringLiteral(" AND r.subject_grade IN (");
        for (int i = 0; i < grades.size(); ++i) {
            sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
            params << grades.at(i);
        }
        sql += QLatin1Char(')');
        if (!allSubjects) {
            sql += QStringLiteral(" AND r.subject_nam = ?");
            params << choice.subject;
        }
        sql += QStringLiteral(" ORDER BY s.rowid, r.rowid");
        const QHash<qint64, int> positions = positionsByRowid(students);
        db::Statement rows(session.database(), sql);
        rows.bind(params);
        while (rows.next()) {
            // A student stored since the list was read is not in it.
            const auto position = positions.constFind(rows.integer(0));
            if (position != positions.constEnd())
                matches[position.value()].append({ rows.text(1), rows.text(2) });
        }
    }

    const int total = int(students.size());
    int serial = 0;
    walkRows(total, progress, [&](int i) {
        const StudentRow& student = students.at(i);
        const auto found = matches.constFind(i);
        if (found == matches.constEnd())
            return;
        const auto& results = found.value();
        QStringList cells(t.columnCount());
        cells[0] = QString::number(++serial);
        cells[1] = student.nam;
        cells[2] = student.s_class;
        cells[3] = student.s_section;
        if (allSubjects) {
            for (const auto& [subject, grade] : results) {
                const int col = int(t.headers.indexOf(subject, 4));
                if (col >= 4)
                    cells[col] = grade;
            }
        } else {
            cells[4] = results.first().first;
            cells[5] = results.first().second;
        }
        t.rows << cells;
    });
    if (progress)
        progress(0, total);
    return result;
}

} // namespace analysis
