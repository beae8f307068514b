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

// Saves `entry` into `rows` (opened by openTeachers): a new teacher when
// `idBeforeEdit` is empty, else the current row, whose identity number was
// `idBeforeEdit`. Refused with people::EntryRefused, nothing written: an
// identity number that is not ten digits, then one another teacher holds
// (tested only when it is new or changed).
void saveTeacher(db::Database& database, db::Recordset& rows, const TeacherEntry& entry,
    const std::optional<QString>& idBeforeEdit);

// The names of the teachers in their order; rows without a name are left out.
QStringList teacherNames(db::Database& database);

} // namespace people
