#pragma once

#include <QString>
#include <QStringList>

namespace db {

class Database;

// The tables of the program's database and the delivered contents.
namespace schema {

// Names of the rights fields of `users`, in column order (Right_0 … Right_30,
// Right_33, Right_34).
QStringList rightFields();

// The eight tables the program needs.
QStringList requiredTables();

// Creates the eight tables in an empty database.
void createTables(Database& database);

// The index that finds a student by identity number. A bulk import drops it
// and builds it again once the rows are in, which costs less than keeping it
// up to date row by row.
QString studentIndexName();
QString createStudentIndexSql();

struct DeliveredAdmin
{
    QString name;
    QString code;
    QString password;
};

// Fills a new database with the settings row, a few subjects and the first
// administrator (holding every right).
void fillDelivered(Database& database, const DeliveredAdmin& admin);

} // namespace schema
} // namespace db
