#include "people/students.h"

#include "db/database.h"
#include "db/recordset.h"

namespace people {

namespace {
QStringList firstColumn(const db::QueryResult& result)
{
    QStringList values;
    for (const auto& row : result.rows)
        values << row.at(0).toString();
    return values;
}
}

QStringList classesIncludingEmpty(db::Database& database)
{
    return firstColumn(database.query(
        QStringLiteral("select DISTINCT ifnull(s_class, '') COLLATE NOCASE AS s_class from student "
                       "order by s_class COLLATE ar")));
}

QStringList sectionsIncludingEmpty(db::Database& database, const QString& studentClass)
{
    return firstColumn(database.query(
        QStringLiteral(
            "select DISTINCT ifnull(s_section, '') COLLATE NOCASE AS s_section from student "
            "where ifnull(s_class, '') = ? COLLATE NOCASE order by s_section COLLATE ar"),
        { studentClass }));
}

void openStudentsOfSection(db::Recordset& rows, db::Database& database, const QString& studentClass,
    const QString& section)
{
    rows.reopen(database,
        QStringLiteral("select * from student where ifnull(s_class, '') = ? COLLATE NOCASE "
                       "and ifnull(s_section, '') = ? COLLATE NOCASE order by nam COLLATE ar"),
        { studentClass, section });
}

bool studentIdentityTaken(db::Database& database, const QString& id)
{
    return !database.query(QStringLiteral("select id_nom from student where id_nom = ?"), { id })
                .rows.isEmpty();
}

bool hasStudents(db::Database& database)
{
    return !database.query(QStringLiteral("select id_nom from student limit 1")).rows.isEmpty();
}

} // namespace people
