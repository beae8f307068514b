#pragma once

// The teachers table: the teachers window's rows and the names a letter
// window lists. A database failure throws db::DbError.

#include <QString>
#include <QStringList>

namespace db {
class Database;
class Recordset;
}

namespace people {

// Opens `rows` on every teacher in Arabic order of name. The rows can be written.
void openTeachers(db::Recordset& rows, db::Database& database);

// Whether a teacher holds the identity number.
bool teacherIdentityTaken(db::Database& database, const QString& id);

// The names of the teachers in their order; rows without a name are left out.
QStringList teacherNames(db::Database& database);

} // namespace people
