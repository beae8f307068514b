/*
 * Shared helpers of the analysis windows. They cover percentage text, the period line built from
 * the session's options, a class's students read in class, section and name order, a loop that
 * reports progress, and the checks made before a report. The checks and the empty-list case tell
 * the user through ui::msg instead of throwing.
 */
#include "analysis/analysis_common.h"

#include "db/session.h"
#include "ui/message.h"
#include "users/check_right.h"

#include <cmath>

namespace analysis {

QString percentText(int count, int total)
{
    // A total of zero or less gives "0 %" instead of dividing by zero.
    if (total <= 0)
        return QStringLiteral("0 %");
    const double percent = count * 100.0 / total;
    // nearbyint rounds a tie to the even neighbour in the default rounding mode.
    const double hundredths = std::nearbyint(percent * 100.0);
    QString text = QString::number(hundredths / 100.0, 'f', 2);
    // Trailing zeros and then a bare point are dropped: 50.00 becomes 50, and 12.50 becomes 12.5.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A small negative percent rounds to -0, which is printed as 0.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text + QStringLiteral(" %");
}

QString periodLine(const db::Session& session)
{
    return session.option(QStringLiteral("fatra")) + QStringLiteral(" للعام الدراسي ")
        + session.option(QStringLiteral("school_year"));
}

QList<StudentRow> studentsOf(db::Session& session, const QString& s_class, const QString& section)
{
    QString sql = QStringLiteral(
        "SELECT rowid, id_nom, nam, s_class, s_section FROM student WHERE s_class = ?");
    QVariantList params { s_class };
    // kAll leaves out the section filter and lists every section of the class.
    if (section != kAll) {
        sql += QStringLiteral(" AND s_section = ?");
        params << section;
    }
    sql += QStringLiteral(" ORDER BY s_class COLLATE ar, s_section COLLATE ar, nam COLLATE ar");
    QList<StudentRow> students;
    for (const auto& r : session.db_conn.query(sql, params).rows)
        students.append({ r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toString(),
            r.at(3).toString(), r.at(4).toString() });
    return students;
}

QList<StudentRow> studentsOrNotice(
    db::Session& session, const QString& s_class, const QString& section)
{
    const QList<StudentRow> students = studentsOf(session, s_class, section);
    if (students.isEmpty())
        ui::msg(QStringLiteral("لا يوجد طلاب"));
    return students;
}

void walkRows(int total, const Progress& progress, const std::function<void(int row)>& step)
{
    // The callback hears 0 of total before any row and i+1 after each row, so an empty walk still
    // reports 0 of 0.
    if (progress)
        progress(0, total);
    for (int i = 0; i < total; ++i) {
        step(i);
        if (progress)
            progress(i + 1, total);
    }
}

bool checkViewAndClassSection(db::Session& session, const QString& s_class, const QString& section)
{
    // The checks stop at the first one that fails, so the user sees only one message.
    if (!users::check_right(session, users::Right::ViewAnalysis, users::Refusal::View))
        return false;
    if (s_class.isEmpty()) {
        ui::msg(QStringLiteral("يرجى تحديد الصف"));
        return false;
    }
    if (section.isEmpty()) {
        ui::msg(QStringLiteral("يرجى تحديد الفصل"));
        return false;
    }
    return true;
}

} // namespace analysis
