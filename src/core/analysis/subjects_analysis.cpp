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
    // The rows of the whole class are read at once: one query per student and
    // subject would cost a large school far more than the counting.
    QHash<QString, QVariant> firstGrade; // by id_nom + '\n' + subject
    {
        QString sql = QStringLiteral("SELECT id_nom, subject_nam, subject_grade FROM "
                                     "student_results WHERE id_nom IN (SELECT id_nom FROM "
                                     "student WHERE s_class = ?");
        QVariantList params { choice.s_class };
        if (choice.section != kAll) {
            sql += QStringLiteral(" AND s_section = ?");
            params << choice.section;
        }
        sql += QStringLiteral(") ORDER BY rowid");
        for (const auto& r : session.db_conn.query(sql, params).rows) {
            const QString key = r.at(0).toString() + QLatin1Char('\n') + r.at(1).toString();
            if (!r.at(0).isNull() && !r.at(1).isNull() && !firstGrade.contains(key))
                firstGrade.insert(key, r.at(2));
        }
    }
    int serial = 0;
    for (const QString& subject : choice.subjects) {
        QVector<int> counts(choice.aggregate ? 2 : int(scale.grades.size()), 0);
        walkRows(n, progress, [&](int i) {
            const QVariant stored
                = firstGrade.value(students.at(i).id_nom + QLatin1Char('\n') + subject);
            if (!stored.isValid() || stored.isNull())
                return;
            const QString grade = stored.toString();
            if (choice.aggregate) {
                if (weak.contains(grade))
                    ++counts[0];
                if (excel.contains(grade))
                    ++counts[1];
            } else if (const int g = int(scale.grades.indexOf(grade)); g >= 0) {
                ++counts[g];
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
