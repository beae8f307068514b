/*
 * Lists the students of a class or section who have a result at one of the chosen grade words, in
 * one subject or in any. It builds the table and title shown and printed. list() is shared with
 * the level-based analysis. It checks the choices and reads all matching result rows in one query,
 * ordered by student and then by storage order. It groups those rows by the student's list
 * position, then writes a row, in list order, for each student with any match. weakSubjects()
 * turns such a row back into text.
 */
#include "core/analysis/weak_students.h"
#include "core/common/one_line.h"

#include "core/db/session.h"

#include <QHash>

namespace analysis {

QList<QStringList> WeakStudents::levelChoices()
{
    return { { Grade::Weak }, { Grade::Pass }, { Grade::Weak, Grade::Pass } };
}

const LevelWording& WeakStudents::gradeWording()
{
    static const LevelWording wording { QStringLiteral("الطلاب الحاصلين على تقدير ( "),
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
    return twoLineTitle(periodLine,
        heading + levelsText(choice.levels) + QStringLiteral(" ) في مادة ( ")
            + choiceText(choice.subject) + QStringLiteral(" ) في الصف ( ") + choice.s_class
            + QStringLiteral(" ) الفصل ( ") + choiceText(choice.section) + QStringLiteral(" )"));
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
    // A subject that is set but empty stops here; no value at all means every subject.
    stopIf(choice.subject && choice.subject->isEmpty(), QStringLiteral("يرجى تحديد المادة"));
    stopIf(choice.levels.isEmpty(), QStringLiteral("يرجى تحديد مستوى الضعف"));
    const QList<StudentRow> students = studentsOrStop(session, choice.s_class, choice.section);

    WeakStudentsResult result;
    result.choice = choice;
    result.title = title(periodLine(session), session.settings().gender, choice, wording);

    const bool allSubjects = !choice.subject;
    ResultTable& t = result.table;
    t.columns = { { Column::Serial, QStringLiteral("م") },
        { Column::Name, QStringLiteral("الاسم") }, { Column::Class, QStringLiteral("الصف") },
        { Column::Section, QStringLiteral("الفصل") } };
    // The subject cells start right after the four student columns, at column 4.
    const int firstSubjectColumn = t.columnCount();
    if (allSubjects) {
        for (const QString& s : choice.subjects)
            t.columns << ResultColumn { Column::SubjectGrade, s, s };
    } else {
        t.columns << ResultColumn { Column::Subject, QStringLiteral("المادة") }
                  << ResultColumn { Column::Grade, wording.levelHeader };
    }
    // The subject columns by subject, the first of a subject named twice.
    QHash<QString, int> subjectColumns;
    // Walking from the last column down lets an earlier column of the same name overwrite a later
    // one in the hash.
    for (int c = t.columnCount() - 1; c >= firstSubjectColumn; --c) {
        if (t.columns.at(c).kind == Column::SubjectGrade)
            subjectColumns.insert(t.columns.at(c).about, c);
    }

    // The grade words are fixed words, never the box's text. The matching
    // rows of the whole class are read at once, each student's in the order
    // they were stored.
    QHash<int, QList<std::pair<QString, QString>>> matches; // by position: subject, grade
    {
        QVariantList params;
        QString sql
            = QStringLiteral("SELECT s.rowid, r.subject_nam, r.subject_grade FROM student s "
                             "JOIN student_results r ON r.id_nom = s.id_nom WHERE ")
            + studentsJoinCondition(choice.s_class, choice.section, params)
            + QStringLiteral(" AND r.subject_grade IN (");
        // One placeholder per level: two levels give "IN (?, ?)". The levels are bound after the
        // join condition's parameters, in the order they are appended.
        for (int i = 0; i < choice.levels.size(); ++i) {
            sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
            params << choice.levels.at(i);
        }
        sql += QLatin1Char(')');
        if (!allSubjects) {
            sql += QStringLiteral(" AND r.subject_nam = ?");
            params << *choice.subject;
        }
        // Ordering by the result rowid keeps each student's matches in storage order, which the
        // one-subject layout relies on.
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
    qint64 serial = 0;
    // Only students with a match get a row, and the serial counts only listed rows, so serials run
    // 1, 2, 3 with no gaps.
    walkRows(total, progress, [&](int i) {
        const StudentRow& student = students.at(i);
        const auto found = matches.constFind(i);
        if (found == matches.constEnd())
            return;
        const auto& results = found.value();
        // Cells are sized to every column, so subject columns without a match stay empty Values.
        QList<Value> cells(t.columnCount());
        cells[0] = Value(++serial);
        cells[1] = Value(common::oneLine(student.nam));
        cells[2] = Value(student.s_class);
        cells[3] = Value(student.s_section);
        if (allSubjects) {
            // A later match for the same subject overwrites an earlier one, so the latest stored
            // row shows. A match whose subject has no column is dropped.
            for (const auto& [subject, grade] : results) {
                const auto col = subjectColumns.constFind(subject);
                if (col != subjectColumns.constEnd())
                    cells[col.value()] = Value(grade);
            }
        } else {
            // The entry exists only after an append, so results is never empty. The earliest
            // stored match fills the subject and grade.
            cells[firstSubjectColumn] = Value(results.first().first);
            cells[firstSubjectColumn + 1] = Value(results.first().second);
        }
        t.rows << cells;
    });
    // After the walk, progress is set back to 0.
    if (progress)
        progress(0, total);
    return result;
}

// The four identity columns that weakSubjects leaves out.
bool isStudentColumn(Column kind)
{
    return kind == Column::Serial || kind == Column::Name || kind == Column::Class
        || kind == Column::Section;
}

QString weakSubjects(const ResultTable& table, int row)
{
    QString text;
    for (int c = 0; c < table.columnCount(); ++c) {
        if (isStudentColumn(table.columns.at(c).kind))
            continue;
        // Empty cells are skipped. A cell headed X holding Y adds "( X / Y ) ". In the one-subject
        // layout, the Subject and Grade columns each add a pair.
        const QString grade = table.text(row, c);
        if (grade.isEmpty())
            continue;
        text += QStringLiteral("( ") + table.columns.at(c).heading + QStringLiteral(" / ") + grade
            + QStringLiteral(" ) ");
    }
    return text;
}

} // namespace analysis
