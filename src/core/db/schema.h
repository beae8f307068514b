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
