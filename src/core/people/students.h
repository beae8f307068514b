#pragma once

// The rows of the students window: its class and section lists, the students
// of one class and section, and whether an identity number is taken. A
// database failure throws db::DbError.

#include <QString>
#include <QStringList>

namespace db {
class Database;
class Recordset;
}

namespace people {

// The classes of the stored students, distinct, in Arabic order. A student
// without a class (empty text or no value at all) stands in the empty class,
// listed like any other; classes that differ only in Latin letter case are one.
QStringList classesIncludingEmpty(db::Database& database);
// The sections of `studentClass` the same way (the empty class takes the
// students without one).
QStringList sectionsIncludingEmpty(db::Database& database, const QString& studentClass);

// Opens `rows` on the students of a class and section, matched as the two
// lists above match them, in Arabic order of name. The rows can be written.
void openStudentsOfSection(db::Recordset& rows, db::Database& database, const QString& studentClass,
    const QString& section);

// Whether a student of any class holds the identity number.
bool studentIdentityTaken(db::Database& database, const QString& id);

// Whether any student is stored.
bool hasStudents(db::Database& database);

} // namespace people
