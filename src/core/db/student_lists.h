#pragma once

// The lists the windows that pick students by class and section show: the
// classes and sections that the students table holds, as their class and
// section boxes list them (distinct, in Arabic order, without the missing
// (NULL) values), the students of a section and the subjects of the results.
// A database failure throws db::DbError.

#include <QString>
#include <QStringList>

namespace db {

class Database;

QStringList studentClasses(Database& db);
QStringList studentSections(Database& db, const QString& studentClass);

// The names of the students of a class and section, in Arabic order; a
// student without a name gives an empty text.
QStringList studentNames(Database& db, const QString& studentClass, const QString& section);

// The subjects the stored results name, distinct, in Arabic order, without
// the missing (NULL) values.
QStringList resultSubjects(Database& db);

} // namespace db
