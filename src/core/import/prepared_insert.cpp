/*
 * Prepares one INSERT, widened to several VALUES groups when asked, and runs it again and again.
 * run() binds QVariants as copies, while runTexts() binds borrowed UTF-8 views after bindFixed()
 * has set the shared trailing parameters once. Each step resets the statement right after, and
 * every refusal becomes a db::DbError built by failure().
 */
#include "core/import/prepared_insert.h"

#include "core/db/database.h"

#include <sqlcipher/sqlite3.h>

namespace imports {

namespace {
db::DbError failure(db::Database& database, int code)
{
    // The database's own error is kept when it sorts the code into a known failure; an
    // unclassified code gets the fixed message below instead.
    db::DbError error = database.error(code);
    if (error.failure() != db::DbFailure::Other)
        return error;
    return db::DbError(QStringLiteral("تعذر حفظ البيانات في قاعدة البيانات"));
}
}

namespace {
// The statement with its last "(…)" group, the row after VALUES, repeated.
QString repeatedRows(const QString& sql, int rows)
{
    // Everything from the last "(" to the end counts as the row, so the VALUES group must come
    // last and hold no nested parentheses. For "… VALUES (?, ?)" and rows 3, the result ends "(?,
    // ?), (?, ?), (?, ?)".
    const qsizetype start = sql.lastIndexOf(QLatin1Char('('));
    if (rows <= 1 || start < 0)
        return sql;
    const QString row = sql.mid(start);
    QString repeated = sql;
    for (int i = 1; i < rows; ++i)
        repeated += QLatin1String(", ") + row;
    return repeated;
}
}

PreparedInsert::PreparedInsert(db::Database& database, const QString& sql, int rowsPerRun)
    : m_database(database)
    , m_rowsPerRun(rowsPerRun < 1 ? 1 : rowsPerRun)
{
    const QByteArray text = repeatedRows(sql, m_rowsPerRun).toUtf8();
    const int prepared = database.handle() ? sqlite3_prepare_v2(database.handle(), text.constData(),
                             int(text.size()), &m_statement, nullptr)
                                           : SQLITE_MISUSE;
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw failure(database, prepared);
    }
    // Each repeated group holds the same placeholders, so the total divides evenly: 12 parameters
    // over 2 rows gives 6 per row.
    m_parametersPerRow = sqlite3_bind_parameter_count(m_statement) / m_rowsPerRun;
}

PreparedInsert::~PreparedInsert()
{
    sqlite3_finalize(m_statement);
}

void PreparedInsert::bind(int parameter, const QVariant& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(m_statement, parameter);
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        // Only Int and LongLong bind as integers; doubles, booleans and every other type go
        // through toString() as text, and SQLITE_TRANSIENT makes SQLite copy the bytes of the
        // local array.
        sqlite3_bind_int64(m_statement, parameter, value.toLongLong());
    } else {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(
            m_statement, parameter, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

void PreparedInsert::step()
{
    const int rc = sqlite3_step(m_statement);
    // The statement is reset on success and on failure alike, so it is ready for the next row even
    // after one is refused.
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        throw failure(m_database, rc);
}

void PreparedInsert::run(const QVariantList& values)
{
    sqlite3_reset(m_statement);
    // Clearing the bindings makes parameters beyond values.size() NULL rather than left over from
    // an earlier row; it also drops whatever bindFixed() bound.
    sqlite3_clear_bindings(m_statement);
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    step();
}

void PreparedInsert::bindFixed(const QVariantList& values)
{
    for (int row = 0; row < m_rowsPerRun; ++row) {
        // The values go to the end of each row's group: with 6 parameters per row and 2 values,
        // row 0 gets parameters 5–6 and row 1 gets 11–12.
        const int firstParameter = (row + 1) * m_parametersPerRow - int(values.size()) + 1;
        for (int i = 0; i < values.size(); ++i)
            bind(firstParameter + i, values.at(i));
    }
}

void PreparedInsert::runTexts(const std::string_view* texts, int count)
{
    Q_ASSERT(m_rowsPerRun == 1);
    runTexts(&texts, count);
}

void PreparedInsert::runTexts(const std::string_view* const* rows, int count)
{
    // Bound without a copy: the statement is reset before the texts can go,
    // and every row binds these parameters afresh. A null pointer would bind
    // NULL, so empty text is bound from "" and stays text.
    for (int row = 0; row < m_rowsPerRun; ++row) {
        const std::string_view* texts = rows[row];
        // Row r's group starts after r full groups. Parameters after `count` keep the values
        // bindFixed() left there.
        const int first = row * m_parametersPerRow + 1;
        for (int i = 0; i < count; ++i)
            sqlite3_bind_text(m_statement, first + i, texts[i].empty() ? "" : texts[i].data(),
                int(texts[i].size()), SQLITE_STATIC);
    }
    step();
}

} // namespace imports
