#pragma once

#include <sys/types.h>

#include "core/common/error.h"
#include "core/common/skip_on_failure.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVector>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// Why the database could not be used. Busy, ReadOnly, DiskFull and
// CannotOpen may pass (another program finishes, the user frees space or
// changes a permission); the others need the file or the key mended.
enum class DbFailure
{
    Other,
    Missing,
    Busy,
    Damaged,
    ReadOnly,
    ReadOnlyFolder,
    DiskFull,
    CannotOpen,
    WrongKey,
    Replaced,
    Incomplete,
};

// A database failure, carrying a message that can be shown to the user.
class DbError : public common::Error
{
public:
    explicit DbError(const QString& message, DbFailure failure = DbFailure::Other)
        : common::Error(message)
        , m_failure(failure)
    {
    }
    DbFailure failure() const { return m_failure; }

private:
    DbFailure m_failure;
};

// Whether the failure may pass without mending the file or the key, so that
// trying again makes sense.
bool mayPass(DbFailure failure);

// The message shown for each kind of failure (Other and Incomplete have none
// of their own).
QString failureMessage(DbFailure failure);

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

    // Whether open() may make the file: a new database is made by the maker
    // and the tests alone; the program opens the school's, which must be
    // there.
    enum class Opening
    {
        Existing,
        CreatingIfMissing,
    };

    // Opens (and, with Opening::CreatingIfMissing, creates) the file with
    // `key`. Waits for another program's write to end before checking the
    // key. Throws DbError, telling apart a missing, busy, damaged or
    // read-only file (or folder), a full disk, a file that cannot be opened
    // and a wrong key.
    void open(const QString& path, const QString& key, Opening opening = Opening::Existing);

    // The size of the encrypted pages of a new database. Files written
    // before in the engine's 1 KiB pages open as they are; a repair rewrites
    // them in this size.
    static constexpr int pageSize = 4096;
    static constexpr int oldPageSize = 1024;
    // The page size of the open file.
    int filePageSize() const;

    // How long a statement waits for another connection's lock before it
    // reports the database busy.
    static int busyTimeoutMs();
    static void setBusyTimeoutMs(int ms);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    // Whether the open database is the file `path` names now (its device
    // and inode): not when the file was renamed away and another put in its
    // place since it was opened, nor when that happened while it opened.
    bool isFileAt(const QString& path) const;

    QueryResult query(const QString& sql, const QVariantList& params = {});
    // Runs a statement that returns no rows; returns the number of changed rows.
    int exec(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertRowId() const;

    void begin();
    // Starts a transaction that holds the write lock from its first
    // statement (BEGIN IMMEDIATE): what it reads before it writes stays as
    // read until it ends, and another connection that wants to write waits
    // for it (busyTimeoutMs) instead of failing as the database is locked.
    void beginWriting();
    void commit();
    void rollback();
    bool inTransaction() const;

    bool hasTable(const QString& table);

    sqlite3* handle() const { return m_db; }
    // The failure the engine's result `code` stands for, as open() and the
    // statements report it.
    DbError error(int code) const;

private:
    friend class Statement;
    [[noreturn]] void fail(int code) const;
    // Sets the page size and reads the schema, which checks the key.
    int checkKey(int bytesPerPage);
    sqlite3* m_db = nullptr;
    QString m_path;
    // The device and inode of the file opened; zero when it could not be
    // told (the name led to another file while it opened).
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// One statement prepared once and run as often as needed, each time with its
// own bound values. Its rows are read one at a time where they lie, without
// being copied into a result first: for reading many rows, or writing many
// with the same statement.
class Statement
{
public:
    // Prepares `sql`; throws DbError when it cannot be prepared.
    Statement(Database& database, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Starts the statement over with `params` bound, before the first next().
    void bind(const QVariantList& params = {});
    // Moves to the next row; false once there is none. Throws DbError.
    bool next();
    // Runs the statement with `params` to its end; returns the number of changed rows.
    int run(const QVariantList& params = {});

    int columnCount() const;
    QString columnName(int col) const;
    // The current row's values; a NULL reads as a null QString.
    bool isNull(int col) const;
    QString text(int col) const;
    // The text's UTF-8 bytes, valid until the next step.
    QByteArrayView utf8(int col) const;
    qint64 integer(int col) const;
    QVariant value(int col) const;

private:
    Database& m_database;
    sqlite3_stmt* m_stmt = nullptr;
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

// Runs `fn` inside one transaction: commits when it returns; when it throws,
// or the commit fails, nothing it wrote is kept. The write lock is taken as
// the transaction starts (beginWriting), so the checks `fn` makes before it
// writes hold for what it writes, and a second writer's step waits for this
// one: two connections that had both read first would see one of them
// refused at once with "database is locked", the engine giving a reader that
// wants to write no wait while another holds the lock.
template <typename Fn> void inTransactionAllOrNothing(Database& database, Fn&& fn)
{
    database.beginWriting();
    try {
        fn();
        database.commit();
    } catch (...) {
        // A failed commit may leave the transaction open; the step's own
        // error is the one to report.
        if (database.inTransaction())
            common::skipOnFailure([&] { database.rollback(); });
        throw;
    }
}

} // namespace db
