/*
 * Reads the lists that letter windows show. Each function builds one query, binds its values as
 * parameters and turns the rows into Qt values. Rows without a needed value, and empty entries,
 * are left out.
 */
#include "letters/letter_lists.h"

#include "db/database.h"

namespace letters {

QList<ListedStudent> sectionStudents(db::Database& database, const QString& studentClass,
    const QString& section, const std::optional<QString>& nationality)
{
    QString sql
        = QStringLiteral("select nam, id_nom from student where s_class = ? and s_section = ?");
    QVariantList params { studentClass, section };
    // The nationality value is appended after class and section, matching the order of the
    // placeholders.
    if (nationality) {
        sql += QStringLiteral(" and nationality = ?");
        params << *nationality;
    }
    // The ordering is added after the optional filter so the where clause stays whole.
    sql += QStringLiteral(" order by nam COLLATE ar");
    QList<ListedStudent> students;
    for (const auto& row : database.query(sql, params).rows) {
        // A student without a name or an identity number cannot be shown or found again.
        if (row.at(0).isNull() || row.at(1).isNull())
            continue;
        students.append({ row.at(0).toString(), row.at(1).toString() });
    }
    return students;
}

QStringList teacherNames(db::Database& database)
{
    QStringList names;
    for (const auto& row :
        database.query(QStringLiteral("select nam from teacher order by nam COLLATE ar")).rows) {
        if (!row.at(0).isNull())
            names << row.at(0).toString();
    }
    return names;
}

QStringList referenceEntries(db::Database& database, const QString& kind, EntryOrder order)
{
    // ByText sorts by the entry's text with the Arabic collation; AsEntered sorts by nom.
    const QString sql = order == EntryOrder::ByText
        ? QStringLiteral("select info from first_data where kind_data = ? order by info COLLATE ar")
        : QStringLiteral("select info from first_data where kind_data = ? order by nom");
    QStringList entries;
    for (const auto& row : database.query(sql, { kind }).rows) {
        const QString info = row.at(0).toString();
        // A null info also gives empty text here and is skipped.
        if (!info.isEmpty())
            entries << info;
    }
    return entries;
}

std::optional<QStringList> studentFields(
    db::Database& database, const QString& id, const QStringList& fields)
{
    // Every column is read so that any field asked for can be matched by name below.
    const db::QueryResult result
        = database.query(QStringLiteral("select * from student where id_nom = ?"), { id });
    if (result.rows.isEmpty())
        return std::nullopt;
    // Only the first row is used when several rows share the identity number.
    const auto& row = result.rows.first();
    QStringList texts;
    for (const QString& field : fields) {
        // Field names are read without regard to case, as the recordsets read them.
        QString text;
        // The columns are searched for each field. A field not among them gives empty text: asking
        // for "NAM" and "x" gives the name and "".
        for (qsizetype column = 0; column < result.columns.size(); ++column) {
            if (result.columns.at(column).compare(field, Qt::CaseInsensitive) == 0) {
                text = row.at(column).toString();
                break;
            }
        }
        texts << text;
    }
    return texts;
}

} // namespace letters
