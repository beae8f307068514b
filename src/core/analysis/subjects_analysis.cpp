#include "analysis/subjects_analysis.h"

#include "db/session.h"

#include <QHash>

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
    t.widths = { 400, 2500 };
    while (t.widths.size() < t.headers.size())
        t.widths << 1300;
    for (int c = 0; c < t.cols(); ++c)
        t.alignments << FlexAlign::CenterCenter;
    t.fixedCols = 3;

    const QStringList weak = scale.weakSet(choice.weakLevel);
    const QStringList excel = scale.excelSet(choice.excelLevel);
    // Each student counts with the first result row stored for the subject.
    // The database counts, per subject, the students at each grade: the
    // grade of each student's first row per subject, then how many students
    // (rows of the class list, as the list counts them) hold each grade.
    QHash<QString, int> studentsAt; // by subject + '\n' + grade
    {
        QString where = QStringLiteral("s.s_class = ?");
        QVariantList params { choice.s_class };
        if (choice.section != kAll) {
            where += QStringLiteral(" AND s.s_section = ?");
            params << choice.section;
        }
        const QString sql = QStringLiteral(
            "SELECT subject_nam, subject_grade, COUNT(*) FROM ("
            "SELECT r.subject_nam AS subject_nam, r.subject_grade AS subject_grade, "
            "MIN(r.rowid) FROM student s JOIN student_results r ON r.id_nom = s.id_nom "
            "WHERE %1 GROUP BY s.rowid, r.subject_nam) GROUP BY subject_nam, subject_grade")
                                .arg(where);
        for (const auto& r : session.db_conn.query(sql, params).rows) {
            if (r.at(0).isNull() || r.at(1).isNull())
                continue;
            studentsAt.insert(
                r.at(0).toString() + QLatin1Char('\n') + r.at(1).toString(), r.at(2).toInt());
        }
    }
    auto countAt = [&](const QString& subject, const QStringList& grades) {
        int sum = 0;
        for (const QString& g : grades)
            sum += studentsAt.value(subject + QLatin1Char('\n') + g);
        return sum;
    };
    int serial = 0;
    for (const QString& subject : choice.subjects) {
        if (progress)
            progress(0, n);
        QVector<int> counts;
        if (choice.aggregate) {
            counts = { countAt(subject, weak), countAt(subject, excel) };
        } else {
            for (const QString& g : scale.grades)
                counts << countAt(subject, { g });
        }
        if (progress)
            progress(n, n);
        QStringList cells { QString::number(++serial), subject, QString::number(n) };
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
