#include "db/student_lists.h"

#include "db/database.h"

namespace db {

namespace {

QStringList firstColumn(const QueryResult& result)
{
    QStringList values;
    for (const auto& row : result.rows)
        if (!row.at(0).isNull())
            values << row.at(0).toString();
    return values;
}

} // namespace

QStringList studentClasses(Database& db)
{
    return firstColumn(db.query(
        QStringLiteral("SELECT DISTINCT s_class FROM student ORDER BY s_class COLLATE ar")));
}

QStringList studentSections(Database& db, const QString& studentClass)
{
    return firstColumn(db.query(QStringLiteral("SELECT DISTINCT s_section FROM student "
                                               "WHERE s_class = ? ORDER BY s_section COLLATE ar"),
        { studentClass }));
}

QStringList studentNames(Database& db, const QString& studentClass, const QString& section)
{
    QStringList names;
    const auto result = db.query(QStringLiteral("SELECT nam FROM student WHERE s_class = ? AND "
                                                "s_section = ? ORDER BY nam COLLATE ar"),
        { studentClass, section });
    for (const auto& row : result.rows)
        names << row.at(0).toString();
    return names;
}

QStringList resultSubjects(Database& db)
{
    return firstColumn(db.query(QStringLiteral(
        "SELECT DISTINCT subject_nam FROM student_results ORDER BY subject_nam COLLATE ar")));
}

} // namespace db
