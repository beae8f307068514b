#include "import/prepared_insert.h"

#include "db/database.h"

#include <sqlcipher/sqlite3.h>

namespace imports {

namespace {
db::DbError failure(db::Database& database)
{
    return db::DbError(QStringLiteral("تعذر حفظ البيانات في قاعدة البيانات: %1")
                           .arg(QString::fromUtf8(sqlite3_errmsg(database.handle()))));
}
}

PreparedInsert::PreparedInsert(db::Database& database, const QString& sql)
    : m_database(database)
{
    const QByteArray text = sql.toUtf8();
    if (!database.handle()
        || sqlite3_prepare_v2(
               database.handle(), text.constData(), int(text.size()), &m_statement, nullptr)
            != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw failure(database);
    }
}

PreparedInsert::~PreparedInsert()
{
    sqlite3_finalize(m_statement);
}

void PreparedInsert::run(const QVariantList& values)
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        if (v.isNull()) {
            sqlite3_bind_null(m_statement, i + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(m_statement, i + 1, v.toLongLong());
        } else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(
                m_statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    const int rc = sqlite3_step(m_statement);
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        throw failure(m_database);
}

} // namespace imports
