/*
 * Runs the read-only queries behind the class, section, student-name and subject lists, each
 * ordered with the ar collation. Most of them go through firstColumn, which keeps only the
 * non-NULL first-column values. When asked, it also reports whether any row came back, so a caller
 * can tell no rows apart from rows that hold only NULLs.
 */
#include "core/db/student_lists.h"

#include "core/db/database.h"

namespace db {

namespace {

QStringList firstColumn(const QueryResult& result, bool* anyRow = nullptr)
{
    // anyRow is set from the raw rows before any filtering: a class whose sections are all NULL
    // gives an empty list but sets anyRow to true.
    if (anyRow)
        *anyRow = !result.rows.isEmpty();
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

QStringList studentSections(Database& db, const QString& studentClass, bool* anyRow)
{
    return firstColumn(db.query(QStringLiteral("SELECT DISTINCT s_section FROM student "
                                               "WHERE s_class = ? ORDER BY s_section COLLATE ar"),
                           { studentClass }),
        anyRow);
}

QStringList studentNames(Database& db, const QString& studentClass, const QString& section)
{
    QStringList names;
    const auto result = db.query(QStringLiteral("SELECT nam FROM student WHERE s_class = ? AND "
                                                "s_section = ? ORDER BY nam COLLATE ar"),
        { studentClass, section });
    // Unlike firstColumn, this keeps NULL names as empty texts, so the list has one entry for each
    // student row.
    for (const auto& row : result.rows)
        names << row.at(0).toString();
    return names;
}

QStringList resultSubjects(Database& db)
{
    return firstColumn(db.query(QStringLiteral(
        "SELECT DISTINCT subject_nam FROM student_results ORDER BY subject_nam COLLATE ar")));
}

QStringList resultSubjects(Database& db, const QString& studentClass, bool* anyRow)
{
    return firstColumn(db.query(QStringLiteral("SELECT DISTINCT subject_nam FROM student_results "
                                               "WHERE s_class = ? ORDER BY subject_nam COLLATE ar"),
                           { studentClass }),
        anyRow);
}

} // namespace db
