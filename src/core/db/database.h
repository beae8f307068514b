#pragma once

#include "common/error.h"
#include "common/skip_on_failure.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <stdexcept>

struct sqlite3;

namespace db {

// A database failure, carrying a message that can be shown to the user.
class DbError : public common::Error
{
public:
    using common::Error::Error;
};

struct QueryResult
{
    QStringList columns;
    QVector<QVector<QVariant>> rows;
};

// One SQLCipher connection. Opened with its key; every value reaches the
// database as a bound parameter. Text ordering uses the "ar" collation
// (ICU Arabic) registered on every connection.
class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (and, when `create` is true, creates) the file with `key`.
    // Throws DbError when the file is missing, the key is wrong or the file
    // is not a database.
    void open(const QString& path, const QString& key, bool create = false);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    QueryResult query(const QString& sql, const QVariantList& params = {});
    // Runs a statement that returns no rows; returns the number of changed rows.
    int exec(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertRowId() const;

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    bool hasTable(const QString& table);

    sqlite3* handle() const { return m_db; }

private:
    QString lastError() const;
    sqlite3* m_db = nullptr;
    QString m_path;
};

// Runs `fn` inside one transaction: commits when it returns, also when it
// throws (so rows written before a reported failure are kept), then rethrows.
template <typename Fn> void inTransactionKeepingRows(Database& database, Fn&& fn)
{
    database.begin();
    try {
        fn();
    } catch (...) {
        // The step's own error is the one to report: a commit that fails
        // after it does not replace it.
        common::skipOnFailure([&] { database.commit(); });
        throw;
    }
    database.commit();
}

} // namespace db
