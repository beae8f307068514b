#include "core/analysis/subjects_analysis.h"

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

QStringList SubjectsAnalysis::weakGrades(const QString& level)
{
    if (level == Grade::Weak)
        return { Grade::Weak };
    if (level == QStringLiteral("ضعيف و مقبول"))
        return { Grade::Weak, Grade::Pass };
    return {};
}

QStringList SubjectsAnalysis::excelGrades(const QString& level)
{
    if (level == Grade::Excellent)
        return { Grade::Excellent };
    if (level == QStringLiteral("ممتاز و جيد جداً"))
        return { Grade::Excellent, Grade::VeryGood };
    if (level == QStringLiteral("ممتاز و جيد جداً و جيد"))
        return { Grade::Excellent, Grade::VeryGood, Grade::Good };
    return {};
}

QString SubjectsAnalysis::title(
    const QString& periodLine, const SubjectsChoice& choice, const QString& lineBreak)
{
    QString t = periodLine + lineBreak + QStringLiteral("مواد الضعف و التفوق في الصف ( ")
        + choice.s_class + QStringLiteral(" ) الفصل ( ") + choice.section;
    if (choice.aggregate)
        t += QStringLiteral(" ) مستوى الضعف ( ") + choice.weakLevel
            + QStringLiteral(" ) و مستوى التفوق ( ") + choice.excelLevel;
    return t + QStringLiteral(" )");
}

const SubjectsScale& SubjectsAnalysis::gradeScale()
{
    // The header of the "very good" column is spelt with the tanween before
    // the alef; the column counts the stored word all the same.
    static const SubjectsScale scale { Grade::all,
        { Grade::Weak, Grade::Pass, Grade::Good, QStringLiteral("جيد جدًا"), Grade::Excellent },
        &SubjectsAnalysis::weakGrades, &SubjectsAnalysis::excelGrades };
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
    requireClassAndSection(choice.s_class, choice.section);
    if (choice.aggregate) {
        stopIf(choice.weakLevel.isEmpty(), QStringLiteral("يرجى تحديد مستوى الضعف"));
        stopIf(choice.excelLevel.isEmpty(), QStringLiteral("يرجى تحديد مستوى التفوق"));
    }
    const QList<StudentRow> students = studentsOrStop(session, choice.s_class, choice.section);
    const int n = int(students.size());

    SubjectsResult result;
    const QString period = periodLine(session);
    result.title = title(period, choice, kTitleBreak);
    result.titleOneLine = title(period, choice, QStringLiteral(" - "));

    GridTable& t = result.table;
    t.headers = { QStringLiteral("م"), QStringLiteral("المادة"), QStringLiteral("عدد الطلاب") };
    if (choice.aggregate) {
        t.headers << QStringLiteral("الضعف") << QStringLiteral("نسبة") << QStringLiteral("التفوق")
                  << QStringLiteral("نسبة");
        result.chart.columnLabels = { QStringLiteral("الضعف"), QStringLiteral("التفوق") };
    } else {
        for (const QString& h : scale.headers)
            t.headers << h << QStringLiteral("نسبة");
        result.chart.columnLabels = scale.grades;
    }
    t.widths = { 27, 167 };
    while (t.widths.size() < t.headers.size())
        t.widths << 87;
    for (int c = 0; c < t.columnCount(); ++c)
        t.alignments << CellAlign::Centre;
    t.shadedColumns = 3;

    const QStringList weak = scale.weakSet(choice.weakLevel);
    const QStringList excel = scale.excelSet(choice.excelLevel);
    // Each student (each row of the class list) counts with the first result
    // row stored for the subject. The class's rows are read once; subjects
    // and grade words, few, are compared as the database compares text and
    // counted by their place in these lists.
    QList<QByteArray> subjects; // the distinct subjects of the list
    QList<int> subjectSlots; // of each subject of the list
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
    const qsizetype pairs = students.size() * subjects.size();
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
            if (position == positions.constEnd() || rows.isNull(2))
                continue;
            const int subject = findSlot(subjects, rows.utf8(2));
            if (subject < 0)
                continue;
            const qsizetype cell = position.value() * subjects.size() + subject;
            const qint64 rowid = rows.integer(1);
            if (rowid > firstRowid[cell])
                continue;
            firstRowid[cell] = rowid;
            firstGrade[cell] = rows.isNull(3) ? kOtherGrade : findSlot(gradeWords, rows.utf8(3));
        }
    }
    // Students at each grade word, by subject slot.
    std::vector<std::vector<int>> studentsAt(subjects.size(), std::vector<int>(gradeWords.size()));
    for (qsizetype cell = 0; cell < pairs; ++cell) {
        if (firstGrade[cell] != kOtherGrade)
            ++studentsAt[cell % subjects.size()][firstGrade[cell]];
    }
    auto countAt = [&](int subjectIndex, const QStringList& grades) {
        int sum = 0;
        for (const QString& g : grades)
            sum += studentsAt[subjectSlots.at(subjectIndex)][findSlot(gradeWords, g.toUtf8())];
        return sum;
    };
    for (int i = 0; i < choice.subjects.size(); ++i) {
        const QString& subject = choice.subjects.at(i);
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
        QStringList cells { QString::number(i + 1), subject, QString::number(n) };
        QVector<double> values;
        for (int count : counts) {
            cells << QString::number(count) << percentText(count, n);
            values << count;
        }
        t.rows << cells;
        result.chart.rowLabels << subject;
        result.chart.values << values;
        if (progress)
            progress(0, n);
    }
    return result;
}

} // namespace analysis
