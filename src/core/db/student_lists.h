#pragma once

// The classes and sections that the students table holds, as the windows'
// class and section boxes list them: distinct, in Arabic order, without the
// missing (NULL) values. A database failure throws db::DbError.

#include <QString>
#include <QStringList>

namespace db {

class Database;

QStringList studentClasses(Database& db);
QStringList studentSections(Database& db, const QString& studentClass);

} // namespace db
