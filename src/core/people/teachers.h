#pragma once

// The teachers table: the teachers window's rows and the names a letter
// window lists. A database failure throws db::DbError.

#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class Database;
class Recordset;
}

namespace people {

// Opens `rows` on every teacher in Arabic order of name. The rows can be written.
void openTeachers(db::Recordset& rows, db::Database& database);

// Whether a teacher holds the identity number.
bool teacherIdentityTaken(db::Database& database, const QString& id);

// A teacher as the teachers window's boxes hold it.
struct TeacherEntry
{
    QString idNom;
    QString name; // nam
};

// Saves `entry`: a new teacher when `idBeforeEdit` is empty, else into the
// current row of `rows` (opened by openTeachers), whose identity number was
// `idBeforeEdit`. Refused, nothing written: an identity number that is not
// ten digits (people::EntryRefused); a row another program deleted since it
// was read, or gave another identity number (db::RowGone); an identity
// number another teacher holds, tested only when it is new or changed
// (people::EntryRefused). The test and the write are one transaction
// holding the write lock. `rows` is left as read.
void saveTeacher(db::Database& database, const db::Recordset& rows, const TeacherEntry& entry,
    const std::optional<QString>& idBeforeEdit);

// Deletes the current row of `rows` (opened by openTeachers), when it is
// still stored as read; else throws db::RowGone and deletes nothing.
void deleteTeacher(db::Database& database, const db::Recordset& rows);

// The names of the teachers in their order; rows without a name are left out.
QStringList teacherNames(db::Database& database);

} // namespace people
