#pragma once
// Another program's write to the same database file, made at a chosen moment
// of a step run on the watched connection: when that connection first
// prepares a write (insert, update or delete) to a table, that is after the
// step's checks have read the rows and before it stores; or when it first
// prepares the start of a transaction. Whether the write got through is kept:
// a step that holds the write lock keeps it out (the other program, given a
// short wait, fails as the database is busy).

#include "core/db/database.h"

#include <QByteArray>
#include <functional>
#include <sqlcipher/sqlite3.h>

namespace testing {

class WriteInBetween
{
public:
    // The moment: the first write to `table`; with an empty `table`, the
    // first BEGIN.
    WriteInBetween(db::Database& watched, const QByteArray& table, std::function<void()> write)
        : m_watched(watched)
        , m_table(table)
        , m_write(std::move(write))
    {
        sqlite3_set_authorizer(m_watched.handle(), &WriteInBetween::authorize, this);
    }
    ~WriteInBetween() { sqlite3_set_authorizer(m_watched.handle(), nullptr, nullptr); }
    WriteInBetween(const WriteInBetween&) = delete;
    WriteInBetween& operator=(const WriteInBetween&) = delete;

    bool tried() const { return m_tried; }
    bool wrote() const { return m_wrote; }
    // The other program's failure, when it failed.
    QString failure() const { return m_failure; }

private:
    static int authorize(
        void* self, int action, const char* argument, const char*, const char*, const char*)
    {
        auto* between = static_cast<WriteInBetween*>(self);
        const bool writes
            = action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE;
        const bool moment = between->m_table.isEmpty()
            ? action == SQLITE_TRANSACTION && qstrcmp(argument, "BEGIN") == 0
            : writes && argument && between->m_table == argument;
        if (moment && !between->m_tried) {
            between->m_tried = true;
            try {
                between->m_write();
                between->m_wrote = true;
            } catch (const common::Error& e) {
                // Nothing may leave through the engine's own frames.
                between->m_failure = e.message();
            }
        }
        return SQLITE_OK;
    }

    db::Database& m_watched;
    QByteArray m_table;
    std::function<void()> m_write;
    bool m_tried = false;
    bool m_wrote = false;
    QString m_failure;
};

} // namespace testing
