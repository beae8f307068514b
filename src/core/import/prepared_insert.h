#pragma once

// One INSERT prepared once and run for many rows: an import writes tens of
// thousands of rows, and preparing the statement for each costs more than
// writing the row.

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <string_view>

struct sqlite3_stmt;

namespace db {
class Database;
}

namespace imports {

class PreparedInsert
{
public:
    // Throws db::DbError when the statement cannot be prepared. With
    // rowsPerRun above 1, the statement's one "VALUES (…)" group is repeated
    // so that each run adds that many rows, all or none of them.
    PreparedInsert(db::Database& database, const QString& sql, int rowsPerRun = 1);
    ~PreparedInsert();
    PreparedInsert(const PreparedInsert&) = delete;
    PreparedInsert& operator=(const PreparedInsert&) = delete;

    // Binds the values (whole numbers as integers, everything else as text,
    // a null value as NULL) and adds the row; throws db::DbError when the
    // database refuses it.
    void run(const QVariantList& values);

    // For rows that share the values of their last parameters: `values` are
    // bound once to the last parameters of each row, as run() binds them,
    // and stay bound for every runTexts().
    void bindFixed(const QVariantList& values);
    int rowsPerRun() const { return m_rowsPerRun; }
    // For a statement of one row: binds `count` UTF-8 texts to parameters
    // 1..count, as they are, and adds the row; the texts need only outlive
    // the call. Throws db::DbError when the database refuses the row.
    void runTexts(const std::string_view* texts, int count);
    // The same for rowsPerRun() rows at once: rows[r] holds the texts of
    // row r. Nothing is added when the database refuses any of them.
    void runTexts(const std::string_view* const* rows, int count);

private:
    void bind(int parameter, const QVariant& value);
    void step();

    db::Database& m_database;
    sqlite3_stmt* m_statement = nullptr;
    int m_rowsPerRun = 1;
    int m_parametersPerRow = 0;
};

} // namespace imports
