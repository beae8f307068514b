#include "db/database.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <sqlcipher/sqlite3.h>
#include <unicode/coll.h>
#include <unicode/unistr.h>

namespace db {
namespace {

// ICU collator for Arabic ordering of lists: classes, sections, subjects, names.
int arabicCompare(void* arg, int lenA, const void* a, int lenB, const void* b)
{
    auto* collator = static_cast<icu::Collator*>(arg);
    UErrorCode status = U_ZERO_ERROR;
    const auto result = collator->compareUTF8(icu::StringPiece(static_cast<const char*>(a), lenA),
        icu::StringPiece(static_cast<const char*>(b), lenB), status);
    if (U_FAILURE(status))
        return 0;
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

void destroyCollator(void* arg)
{
    delete static_cast<icu::Collator*>(arg);
}

void bindAll(sqlite3_stmt* stmt, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        const int index = i + 1;
        if (v.isNull() || !v.isValid()) {
            sqlite3_bind_null(stmt, index);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            sqlite3_bind_blob(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT);
            break;
        }
        }
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, col)),
            sqlite3_column_bytes(stmt, col)));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                sqlite3_column_bytes(stmt, col)));
    }
}

struct StmtDeleter
{
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

} // namespace

Database::~Database()
{
    close();
}

QString Database::lastError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no connection");
}

void Database::open(const QString& path, const QString& key, bool create)
{
    close();
    if (!create && !QFileInfo(path).isFile())
        // The path is isolated left to right so that its slashes stay in place
        // inside the right-to-left message.
        throw DbError(QStringLiteral("ملف قاعدة البيانات غير موجود:\n%1")
                          .arg(QChar(0x2066) + QDir::toNativeSeparators(path) + QChar(0x2069)));
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr) != SQLITE_OK) {
        const QString err = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString();
        sqlite3_close(handle);
        throw DbError(QStringLiteral("تعذر فتح قاعدة البيانات: %1").arg(err));
    }
    const QByteArray keyBytes = key.toUtf8();
    sqlite3_key(handle, keyBytes.constData(), keyBytes.size());
    m_db = handle;
    m_path = path;
    // The key is only checked when the file is first read.
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        close();
        throw DbError(QStringLiteral(
            "تعذر فتح قاعدة البيانات: كلمة مرور قاعدة البيانات غير صحيحة أو الملف تالف"));
    }
    sqlite3_busy_timeout(m_db, 5000);
    UErrorCode status = U_ZERO_ERROR;
    auto* collator = icu::Collator::createInstance(icu::Locale("ar"), status);
    if (U_SUCCESS(status)) {
        collator->setStrength(icu::Collator::TERTIARY);
        sqlite3_create_collation_v2(
            m_db, "ar", SQLITE_UTF8, collator, arabicCompare, destroyCollator);
    } else {
        delete collator;
    }
}

void Database::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

QueryResult Database::query(const QString& sql, const QVariantList& params)
{
    if (!m_db)
        throw DbError(QStringLiteral("قاعدة البيانات غير مفتوحة"));
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), text.size(), &raw, nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("خطأ في قاعدة البيانات: %1").arg(lastError()));
    Stmt stmt(raw);
    bindAll(raw, params);
    QueryResult result;
    const int cols = sqlite3_column_count(raw);
    for (int c = 0; c < cols; ++c)
        result.columns << QString::fromUtf8(sqlite3_column_name(raw, c));
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_ROW) {
            QVector<QVariant> row;
            row.reserve(cols);
            for (int c = 0; c < cols; ++c)
                row << columnValue(raw, c);
            result.rows << std::move(row);
        } else if (rc == SQLITE_DONE) {
            break;
        } else {
            throw DbError(QStringLiteral("خطأ في قاعدة البيانات: %1").arg(lastError()));
        }
    }
    return result;
}

int Database::exec(const QString& sql, const QVariantList& params)
{
    query(sql, params);
    return sqlite3_changes(m_db);
}

qint64 Database::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void Database::begin()
{
    exec(QStringLiteral("BEGIN"));
}
void Database::commit()
{
    exec(QStringLiteral("COMMIT"));
}
void Database::rollback()
{
    exec(QStringLiteral("ROLLBACK"));
}
bool Database::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

bool Database::hasTable(const QString& table)
{
    return !query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? "
                                 "COLLATE NOCASE"),
        { table })
                .rows.isEmpty();
}

} // namespace db
