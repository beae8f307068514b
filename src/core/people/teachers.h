#pragma once

// The rows of the teachers window. A database failure throws db::DbError.

#include <QString>

namespace db {
class Database;
class Recordset;
}

namespace people {

// Opens `rows` on every teacher in Arabic order of name. The rows can be written.
void openTeachers(db::Recordset& rows, db::Database& database);

// Whether a teacher holds the identity number.
bool teacherIdentityTaken(db::Database& database, const QString& id);

} // namespace people
