#pragma once

// One INSERT prepared once and run for many rows: an import writes tens of
// thousands of rows, and preparing the statement for each costs more than
// writing the row.

#include <QString>
#include <QVariantList>

struct sqlite3_stmt;

namespace db {
class Database;
}

namespace imports {

class PreparedInsert
{
public:
    // Throws db::DbError when the statement cannot be prepared.
    PreparedInsert(db::Database& database, const QString& sql);
    ~PreparedInsert();
    PreparedInsert(const PreparedInsert&) = delete;
    PreparedInsert& operator=(const PreparedInsert&) = delete;

    // Binds the values (whole numbers as integers, everything else as text,
    // a null value as NULL) and adds the row; throws db::DbError when the
    // database refuses it.
    void run(const QVariantList& values);

private:
    db::Database& m_database;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace imports
