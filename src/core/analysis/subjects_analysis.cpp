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

SubjectsResult SubjectsAnalysis::run(
    db::Session& session, const SubjectsChoice& choice, const common::Progress& progress)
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
        // The header of the "very good" column is spelt with the tanween
        // before the alef; the column counts the stored word all the same.
        const QStringList heads { Grade::Weak, Grade::Pass, Grade::Good, QStringLiteral("جيد جدًا"),
            Grade::Excellent };
        for (const QString& h : heads)
            t.headers << h << QStringLiteral("نسبة");
        result.chart.columnLabels = Grade::all;
    }
    t.widths = { 400, 2500 };
    while (t.widths.size() < t.headers.size())
        t.widths << 1300;
    for (int c = 0; c < t.cols(); ++c)
        t.alignments << FlexAlign::CenterCenter;
    t.fixedCols = 3;

    const QStringList weak = weakGrades(choice.weakLevel);
    const QStringList excel = excelGrades(choice.excelLevel);
    // Each student counts with the first result row stored for the subject.
    const QString sql
        = QStringLiteral("SELECT subject_grade FROM student_results "
                         "WHERE id_nom = ? AND subject_nam = ? ORDER BY rowid LIMIT 1");
    int serial = 0;
    for (const QString& subject : choice.subjects) {
        QVector<int> counts(choice.aggregate ? 2 : 5, 0);
        walkRows(n, progress, [&](int i) {
            const auto rows = session.db_conn.query(sql, { students.at(i).id_nom, subject }).rows;
            if (!rows.isEmpty() && !rows.first().at(0).isNull()) {
                const QString grade = rows.first().at(0).toString();
                if (choice.aggregate) {
                    if (weak.contains(grade))
                        ++counts[0];
                    if (excel.contains(grade))
                        ++counts[1];
                } else if (const int g = int(Grade::all.indexOf(grade)); g >= 0) {
                    ++counts[g];
                }
            }
        });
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
