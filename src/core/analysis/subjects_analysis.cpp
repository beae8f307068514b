/*
 * Counts, for each chosen subject, how many students of a class or section got each grade word, or
 * how many fell in the weakness and excellence grade sets. It then builds the table and titles
 * from those counts. run() uses the intermediate and secondary scale through count(). count()
 * checks the choices and reads every result row of the class in one query. It keeps each student's
 * first stored row per subject, tallies grade slots per subject, and writes one row per subject
 * with a count and a share of the class size. chart() later reads the finished table back by
 * column kind.
 */
#include "core/analysis/subjects_analysis.h"

#include "core/common/one_line.h"
#include "core/db/session.h"

#include <QHash>
#include <limits>
#include <vector>

namespace analysis {

ChartData ChartData::empty()
{
    ChartData d;
    d.rowLabels = { QStringLiteral("المادة") };
    d.columnLabels = { QStringLiteral("الضعف") };
    d.values = { { 100.0 } };
    return d;
}

QList<QStringList> SubjectsAnalysis::weakChoices()
{
    return { { Grade::Weak }, { Grade::Weak, Grade::Pass } };
}

QList<QStringList> SubjectsAnalysis::excelChoices()
{
    return { { Grade::Excellent }, { Grade::Excellent, Grade::VeryGood },
        { Grade::Excellent, Grade::VeryGood, Grade::Good } };
}

ChartData SubjectsResult::chart() const
{
    ChartData data;
    QList<int> counts;
    // Count columns are gathered in table order, so each chart column lines up with its label: a
    // per-grade count takes its grade word, a weak or excel count its heading.
    for (int c = 0; c < table.columnCount(); ++c) {
        const ResultColumn& column = table.columns.at(c);
        if (column.kind == Column::GradeCount)
            data.columnLabels << column.about;
        else if (column.kind == Column::WeakCount || column.kind == Column::ExcelCount)
            data.columnLabels << column.heading;
        else
            continue;
        counts << c;
    }
    // Without a Subject column, columnOf gives -1 and every row label reads empty.
    const int subject = table.columnOf(Column::Subject);
    for (int r = 0; r < table.rowCount(); ++r) {
        // A subject stored over several lines names its bars on one.
        data.rowLabels << common::printedOnOneLine(table.text(r, subject));
        QVector<double> values;
        for (int c : counts)
            values << double(table.rows.at(r).value(c).number().value_or(0));
        data.values << values;
    }
    return data;
}

QString SubjectsAnalysis::title(
    const QString& periodLine, const SubjectsChoice& choice, const QString& lineBreak)
{
    QString chosen = QStringLiteral("مواد الضعف و التفوق في الصف ( ") + choice.s_class
        + QStringLiteral(" ) الفصل ( ") + choiceText(choice.section);
    // Only the aggregate layout names the weakness and excellence sets in the title.
    if (choice.aggregate)
        chosen += QStringLiteral(" ) مستوى الضعف ( ") + levelsText(choice.weakLevels)
            + QStringLiteral(" ) و مستوى التفوق ( ") + levelsText(choice.excelLevels);
    return twoLineTitle(periodLine, chosen + QStringLiteral(" )"), lineBreak);
}

const SubjectsScale& SubjectsAnalysis::gradeScale()
{
    // The header of the "very good" column is spelt with the tanween before
    // the alef; the column counts the stored word all the same.
    static const SubjectsScale scale { Grade::all,
        { Grade::Weak, Grade::Pass, Grade::Good, QStringLiteral("جيد جدًا"), Grade::Excellent } };
    return scale;
}

SubjectsResult SubjectsAnalysis::run(
    db::Session& session, const SubjectsChoice& choice, const common::Progress& progress)
{
    return count(session, choice, gradeScale(), progress);
}

SubjectsResult SubjectsAnalysis::count(db::Session& session, const SubjectsChoice& choice,
    const SubjectsScale& scale, const common::Progress& progress)
{
    // The checks run in order, class and section first, then the two sets; the first missing
    // choice stops with its message.
    requireClassAndSection(choice.s_class, choice.section);
    if (choice.aggregate) {
        stopIf(choice.weakLevels.isEmpty(), QStringLiteral("يرجى تحديد مستوى الضعف"));
        stopIf(choice.excelLevels.isEmpty(), QStringLiteral("يرجى تحديد مستوى التفوق"));
    }
    // n is the whole class size. Every share divides by it, so a student with no result in a
    // subject still counts in the total.
    const QList<StudentRow> students = studentsOrStop(session, choice.s_class, choice.section);
    const int n = int(students.size());

    SubjectsResult result;
    result.choice = choice;
    const QString period = periodLine(session);
    result.title = title(period, choice, kTitleBreak);
    result.titleOneLine = title(period, choice, QStringLiteral(" - "));

    ResultTable& t = result.table;
    t.columns
        = { { Column::Serial, QStringLiteral("م") }, { Column::Subject, QStringLiteral("المادة") },
              { Column::Students, QStringLiteral("عدد الطلاب") } };
    if (choice.aggregate) {
        t.columns << ResultColumn { Column::WeakCount, QStringLiteral("الضعف") }
                  << ResultColumn { Column::WeakShare, QStringLiteral("نسبة") }
                  << ResultColumn { Column::ExcelCount, QStringLiteral("التفوق") }
                  << ResultColumn { Column::ExcelShare, QStringLiteral("نسبة") };
    } else {
        // One count and share pair per scale grade, headed by the header at the same index, so
        // headers must be at least as long as grades.
        for (int g = 0; g < scale.grades.size(); ++g) {
            const QString& grade = scale.grades.at(g);
            t.columns << ResultColumn { Column::GradeCount, scale.headers.at(g), grade }
                      << ResultColumn { Column::GradeShare, QStringLiteral("نسبة"), grade };
        }
    }

    // Outside the aggregate layout both sets are empty, and only the scale's grades get slots.
    const QStringList weak = choice.aggregate ? choice.weakLevels : QStringList();
    const QStringList excel = choice.aggregate ? choice.excelLevels : QStringList();
    // Each student (each row of the class list) counts with the first result
    // row stored for the subject. The class's rows are read once; subjects
    // and grade words, few, are compared as the database compares text and
    // counted by their place in these lists.
    QList<QByteArray> subjects; // the distinct subjects of the list
    QList<int> subjectSlots; // of each subject of the list
    // Returns the slot of a word equal by sameText to one already listed, appending it otherwise.
    // Example: subjects A, B, A get slots 0, 1, 0, so a subject chosen twice shares one tally.
    auto slotOf = [](QList<QByteArray>& words, const QString& word) {
        const QByteArray utf8 = word.toUtf8();
        for (int k = 0; k < words.size(); ++k) {
            if (sameText(words.at(k), utf8))
                return k;
        }
        words << utf8;
        return int(words.size() - 1);
    };
    for (const QString& subject : choice.subjects)
        subjectSlots << slotOf(subjects, subject);
    QList<QByteArray> gradeWords; // every word a column or a set counts
    // Scale grades and both sets share one slot list. A grade that is both a column and a set
    // member is tallied once and read by both.
    for (const QStringList& words : { scale.grades, weak, excel }) {
        for (const QString& g : words)
            slotOf(gradeWords, g);
    }
    auto findSlot = [](const QList<QByteArray>& words, QByteArrayView text) {
        for (int k = 0; k < words.size(); ++k) {
            if (sameText(words.at(k), text))
                return k;
        }
        return -1;
    };

    constexpr int kOtherGrade = -1; // a word no column counts, or no grade
    // One cell per student and subject slot, laid flat: cell = position * subjects + slot. With 30
    // students and 8 subjects there are 240 cells.
    const qsizetype pairs = students.size() * subjects.size();
    // The largest rowid as a start makes any row's rowid smaller. As the query has no ORDER BY,
    // the lowest rowid is kept whatever order rows arrive in.
    std::vector<qint64> firstRowid(pairs, std::numeric_limits<qint64>::max());
    std::vector<int> firstGrade(pairs, kOtherGrade);
    {
        QVariantList params;
        const QString sql
            = QStringLiteral("SELECT s.rowid, r.rowid, r.subject_nam, r.subject_grade FROM student "
                             "s JOIN student_results r ON r.id_nom = s.id_nom WHERE ")
            + studentsJoinCondition(choice.s_class, choice.section, params);
        const QHash<qint64, int> positions = positionsByRowid(students);
        db::Statement rows(session.database(), sql);
        rows.bind(params);
        while (rows.next()) {
            const auto position = positions.constFind(rows.integer(0));
            // Rows of students absent from the list, or with no subject, count nowhere.
            if (position == positions.constEnd() || rows.isNull(2))
                continue;
            const int subject = findSlot(subjects, rows.utf8(2));
            // Subjects that were not chosen are skipped.
            if (subject < 0)
                continue;
            const qsizetype cell = position.value() * subjects.size() + subject;
            const qint64 rowid = rows.integer(1);
            if (rowid > firstRowid[cell])
                continue;
            firstRowid[cell] = rowid;
            // The first row's grade decides even when it is null or a word no column counts. That
            // student then counts under no grade for the subject, even if a later row holds a
            // counted word.
            firstGrade[cell] = rows.isNull(3) ? kOtherGrade : findSlot(gradeWords, rows.utf8(3));
        }
    }
    // Students at each grade word, by subject slot.
    std::vector<std::vector<int>> studentsAt(subjects.size(), std::vector<int>(gradeWords.size()));
    for (qsizetype cell = 0; cell < pairs; ++cell) {
        // cell % subjects.size() recovers the subject slot. With no subjects, pairs is 0 and this
        // loop never runs.
        if (firstGrade[cell] != kOtherGrade)
            ++studentsAt[cell % subjects.size()][firstGrade[cell]];
    }
    // Every grade passed here was given a slot above, so findSlot finds it. The sum adds the
    // tallies of all grades in the set.
    auto countAt = [&](int subjectIndex, const QStringList& grades) {
        int sum = 0;
        for (const QString& g : grades)
            sum += studentsAt[subjectSlots.at(subjectIndex)][findSlot(gradeWords, g.toUtf8())];
        return sum;
    };
    for (int i = 0; i < choice.subjects.size(); ++i) {
        const QString& subject = choice.subjects.at(i);
        // Counting is done before this loop, so progress only marks each subject going from 0 to n
        // and back to 0.
        if (progress)
            progress(0, n);
        QVector<int> counts;
        if (choice.aggregate) {
            counts = { countAt(i, weak), countAt(i, excel) };
        } else {
            for (const QString& g : scale.grades)
                counts << countAt(i, { g });
        }
        if (progress)
            progress(n, n);
        // Cells follow the column order: serial, subject as chosen, n, then a count and its share
        // per count column. Example: 4 of 30 gives 4 and "13.33 %".
        QList<Value> cells { Value(qint64(i + 1)), Value(subject), Value(qint64(n)) };
        for (int count : counts)
            cells << Value(qint64(count)) << Value::share(count, n);
        t.rows << cells;
        if (progress)
            progress(0, n);
    }
    return result;
}

} // namespace analysis
