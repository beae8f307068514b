#include "analysis/analysis_common.h"

#include "common/error.h"
#include "db/session.h"

#include <cmath>

namespace analysis {

QString percentText(int count, int total)
{
    if (total <= 0)
        return QStringLiteral("0 %");
    const double percent = count * 100.0 / total;
    // nearbyint rounds a tie to the even neighbour in the default rounding mode.
    const double hundredths = std::nearbyint(percent * 100.0);
    QString text = QString::number(hundredths / 100.0, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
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

QList<StudentRow> studentsOrStop(
    db::Session& session, const QString& s_class, const QString& section)
{
    const QList<StudentRow> students = studentsOf(session, s_class, section);
    stopIf(students.isEmpty(), QStringLiteral("لا يوجد طلاب"));
    return students;
}

void walkRows(int total, const common::Progress& progress, const std::function<void(int row)>& step)
{
    if (progress)
        progress(0, total);
    for (int i = 0; i < total; ++i) {
        step(i);
        if (progress)
            progress(i + 1, total);
    }
}

void requireClassAndSection(const QString& s_class, const QString& section)
{
    stopIf(s_class.isEmpty(), QStringLiteral("يرجى تحديد الصف"));
    stopIf(section.isEmpty(), QStringLiteral("يرجى تحديد الفصل"));
}

void stopIf(bool missing, const QString& message)
{
    if (missing)
        throw common::Error(message);
}

} // namespace analysis
