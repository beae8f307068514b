/*
 * Reads and writes the student table for the windows: class and section lists, a writable
 * recordset over one section, identity-number checks and lookups by identity number for letters.
 * Saving and deleting go through storeEntry and deleteEntry, which receive the key column id_nom
 * and this table's label, and, for saves, a check run before the write. The lists and
 * openStudentsOfSection turn a missing class or section into empty text, so a value picked in one
 * list finds its rows in the next. sectionStudents compares the stored text exactly instead.
 */
#include "core/people/students.h"

#include "core/db/database.h"
#include "core/db/recordset.h"
#include "core/people/entry_rules.h"

namespace people {

namespace {
// The label storeEntry and deleteEntry receive for rows of this table.
const QString kThisStudent = QStringLiteral("الطالب");

// Takes column 0 of each row as text; a null value would read as empty text, which the queries'
// ifnull already rules out.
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

void saveStudent(db::Database& database, const db::Recordset& rows, const StudentEntry& entry,
    const std::optional<QString>& idBeforeEdit)
{
    checkIdentityNumber(entry.idNom);
    // An edit is known by the identity number the row held before it; with none, the entry is a
    // new student.
    const bool adding = !idBeforeEdit;
    QList<FieldText> fields { { QStringLiteral("id_nom"), entry.idNom },
        { QStringLiteral("nam"), entry.name }, { QStringLiteral("nationality"), entry.nationality },
        { QStringLiteral("manteka"), entry.region }, { QStringLiteral("madena"), entry.city },
        { QStringLiteral("id_dat"), entry.identityDate },
        { QStringLiteral("id_from"), entry.identityIssuer },
        { QStringLiteral("dat_melad"), entry.birthDate } };
    // Only a new student is given a class and section, so an edit leaves the row in the section
    // its recordset was opened on.
    if (adding)
        fields << FieldText { QStringLiteral("s_class"), entry.studentClass }
               << FieldText { QStringLiteral("s_section"), entry.section };
    storeEntry(
        database, rows, QStringLiteral("id_nom"), adding, kThisStudent,
        [&] {
            // The check storeEntry runs before it writes; identityTaken builds the refusal that is
            // thrown, told apart for an add and an edit.
            if (keyToTest(idBeforeEdit, entry.idNom) && studentIdentityTaken(database, entry.idNom))
                throw identityTaken(entry.idNom, adding);
        },
        fields);
}

void deleteStudent(db::Database& database, const db::Recordset& rows)
{
    deleteEntry(database, rows, QStringLiteral("id_nom"), kThisStudent);
}

bool hasStudents(db::Database& database)
{
    // limit 1 stops at the first row found, so the answer does not grow with the table.
    return !database.query(QStringLiteral("select id_nom from student limit 1")).rows.isEmpty();
}

QList<ListedStudent> sectionStudents(db::Database& database, const QString& studentClass,
    const QString& section, const std::optional<QString>& nationality)
{
    // Unlike the lists above, class and section are compared exactly: a student whose class is
    // null is never listed, even for an empty studentClass, and letter case must match.
    QString sql
        = QStringLiteral("select nam, id_nom from student where s_class = ? and s_section = ?");
    QVariantList params { studentClass, section };
    // The placeholder and its value are added together, so the parameters stay in step with the
    // question marks.
    if (nationality) {
        sql += QStringLiteral(" and nationality = ?");
        params << *nationality;
    }
    sql += QStringLiteral(" order by nam COLLATE ar");
    QList<ListedStudent> students;
    for (const auto& row : database.query(sql, params).rows) {
        if (row.at(0).isNull() || row.at(1).isNull())
            continue;
        students.append({ row.at(0).toString(), row.at(1).toString() });
    }
    return students;
}

std::optional<StudentRecord> findStudent(db::Database& database, const QString& id)
{
    const db::QueryResult result = database.query(
        QStringLiteral("select nam, nam1, nam2, nam3, nam4, id_nom, id_dat, id_from, dat_melad, "
                       "nationality, s_class, s_section, manteka, madena from student "
                       "where id_nom = ?"),
        { id });
    // Only the first matching row is read.
    if (result.rows.isEmpty())
        return std::nullopt;
    const auto& row = result.rows.first();
    // Column numbers follow the select list: 0 is nam, 1 to 4 nam1 to nam4, 5 id_nom and 13
    // madena.
    const auto text = [&row](int column) { return row.at(column).toString(); };
    StudentRecord student;
    student.name = text(0);
    student.nameParts = { text(1), text(2), text(3), text(4) };
    student.idNom = text(5);
    student.identityDate = text(6);
    student.identityIssuer = text(7);
    student.birthDate = text(8);
    student.nationality = text(9);
    student.studentClass = text(10);
    student.section = text(11);
    student.region = text(12);
    student.city = text(13);
    return student;
}

} // namespace people
