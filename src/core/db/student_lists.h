#pragma once

// The lists the windows that pick students by class and section show: the
// classes and sections that the students table holds, as their class and
// section boxes list them (distinct, in Arabic order, without the missing
// (NULL) values), the students of a section and the subjects of the results.
// Where `anyRow` is given it tells whether the query found any row at all,
// the ones without a value included. A database failure throws db::DbError.

#include <QString>
#include <QStringList>

namespace db {

class Database;

QStringList studentClasses(Database& db);
QStringList studentSections(Database& db, const QString& studentClass, bool* anyRow = nullptr);

// The names of the students of a class and section, in Arabic order; a
// student without a name gives an empty text.
QStringList studentNames(Database& db, const QString& studentClass, const QString& section);

// The subjects the stored results name, distinct, in Arabic order, without
// the missing (NULL) values: of every class, or of `studentClass`.
QStringList resultSubjects(Database& db);
QStringList resultSubjects(Database& db, const QString& studentClass, bool* anyRow = nullptr);

} // namespace db
