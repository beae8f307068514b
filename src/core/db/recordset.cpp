/*
 * Holds one query's rows in memory with a cursor, and writes changes back to the table when the
 * query reads a single table. open() rewrites a plain "select * from <table>" so that each row
 * also carries its rowid, which update(), deleteCurrent() and loadRow() use to address the row in
 * the file. Field writes collect in m_pending and are written by update(), which setIndex(),
 * addNew() and close() call through storePending(). After deleteCurrent() the removed row stays
 * current through m_deletedCurrent until the cursor moves, so that moveNext() and movePrevious()
 * step from where it stood.
 */
#include "core/db/recordset.h"
#include "core/common/bidi.h"

#include "core/common/skip_on_failure.h"
#include "core/db/row_gone.h"

#include <QRegularExpression>
#include <algorithm>

namespace db {

namespace {
const QString kRowId = QStringLiteral("__rowid");
}

Recordset::Recordset(QObject* parent)
    : QObject(parent)
{
}

void Recordset::open(Database& database, const QString& sql, const QVariantList& params)
{
    if (m_open)
        throw DbError(QStringLiteral("السجلات مفتوحة بالفعل"));
    // For example, "select * from items where x = ?" captures "items" and " where x = ?", which
    // gives "SELECT rowid AS __rowid, * FROM items where x = ?". Any other text runs unchanged and
    // leaves the table empty, which makes the set read-only.
    static const QRegularExpression tableQuery(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+(\w+)(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString effective = sql;
    QString table;
    const auto match = tableQuery.match(sql);
    if (match.hasMatch()) {
        table = match.captured(1);
        effective = QStringLiteral("SELECT rowid AS %1, * FROM %2%3")
                        .arg(kRowId, table, match.captured(2));
    }
    // The query runs before any member is reset, so a query that throws leaves the set closed and
    // its state untouched.
    QueryResult result = database.query(effective, params);

    m_db = &database;
    m_table = table;
    m_fields.clear();
    m_fieldIndex.clear();
    m_rows.clear();
    m_pending.clear();
    m_adding = false;
    m_deletedCurrent = false;
    // In a writable set, column 0 holds the added rowid; it is kept out of the field list and out
    // of each row's values.
    const int offset = table.isEmpty() ? 0 : 1;
    for (int c = offset; c < result.columns.size(); ++c) {
        // Keys are lower-case so that columnOf() and hasField() match names without regard to
        // case; the value is the column's position in m_fields and in Row::values.
        m_fieldIndex.insert(result.columns.at(c).toLower(), m_fields.size());
        m_fields << result.columns.at(c);
    }
    m_rows.reserve(result.rows.size());
    for (auto& r : result.rows) {
        Row row;
        if (offset) {
            row.rowid = r.at(0).toLongLong();
            r.removeFirst();
        }
        row.values = std::move(r);
        m_rows << std::move(row);
    }
    m_open = true;
    // Starts on the first row, or at BOF (-1) when there are no rows.
    m_index = m_rows.isEmpty() ? -1 : 0;
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Recordset::reopen(Database& database, const QString& sql, const QVariantList& params)
{
    close();
    open(database, sql, params);
}

void Recordset::close()
{
    if (!m_open)
        return;
    // A pending write that fails while closing is dropped with the set.
    common::skipOnFailure([this] { storePending(); });
    m_open = false;
    m_rows.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_index = -1;
    m_pending.clear();
    m_adding = false;
    Q_EMIT rowsChanged();
}

void Recordset::requireOpen() const
{
    if (!m_open)
        throw DbError(QStringLiteral("السجلات غير مفتوحة"));
}

void Recordset::requireCurrent() const
{
    requireOpen();
    // A deleted current row counts as no row, although m_index may still point at a valid slot.
    if (m_deletedCurrent || m_index < 0 || m_index >= m_rows.size())
        throw DbError(QStringLiteral("لا يوجد سجل حالي"));
}

void Recordset::requireWritable() const
{
    if (m_table.isEmpty())
        throw DbError(QStringLiteral("لا يمكن تعديل هذه السجلات"));
}

std::optional<int> Recordset::absolutePosition() const
{
    if (!m_open || m_index < 0 || m_index >= m_rows.size())
        return std::nullopt;
    return m_index + 1;
}

bool Recordset::bof() const
{
    return !m_open || m_rows.isEmpty() || m_index < 0;
}

bool Recordset::eof() const
{
    // After the last row is deleted, m_index equals the new size but the set is not yet at EOF;
    // the next moveNext() brings it there.
    return !m_open || m_rows.isEmpty() || (!m_deletedCurrent && m_index >= m_rows.size());
}

int Recordset::columnOf(const QString& field) const
{
    const auto it = m_fieldIndex.constFind(field.toLower());
    if (it == m_fieldIndex.constEnd())
        throw DbError(QStringLiteral("الحقل غير موجود: %1").arg(common::isolated(field)));
    return it.value();
}

bool Recordset::hasField(const QString& field) const
{
    return m_fieldIndex.contains(field.toLower());
}

QVariant Recordset::value(const QString& field) const
{
    requireCurrent();
    const int column = columnOf(field);
    // An unsaved write shadows the value read from the file, so a read after setValue() sees it.
    const auto pending = m_pending.constFind(column);
    if (pending != m_pending.constEnd())
        return pending.value();
    return m_rows.at(m_index).values.at(column);
}

void Recordset::setValue(const QString& field, const QVariant& value)
{
    requireCurrent();
    requireWritable();
    m_pending.insert(columnOf(field), value);
}

void Recordset::storePending()
{
    if (m_open && (m_adding || !m_pending.isEmpty()))
        update();
}

void Recordset::setIndex(int index)
{
    // A failing store throws before the index moves. update() clears the pending values before it
    // throws RowGone, so a second move succeeds.
    storePending();
    m_deletedCurrent = false;
    m_index = index;
    Q_EMIT currentChanged();
}

void Recordset::moveFirst()
{
    requireOpen();
    setIndex(m_rows.isEmpty() ? -1 : 0);
}

void Recordset::moveLast()
{
    requireOpen();
    setIndex(m_rows.isEmpty() ? -1 : m_rows.size() - 1);
}

void Recordset::moveNext()
{
    requireOpen();
    if (m_deletedCurrent) {
        // The row after a deleted one already stands at the deleted row's index.
        setIndex(std::min<int>(m_index, m_rows.size()));
        return;
    }
    if (m_index >= m_rows.size())
        throw DbError(QStringLiteral("نهاية السجلات"));
    setIndex(m_index + 1);
}

void Recordset::movePrevious()
{
    requireOpen();
    if (m_index < 0 && !m_deletedCurrent)
        throw DbError(QStringLiteral("بداية السجلات"));
    // From a deleted row at index 1 this lands on index 0, the row before it. From BOF it stays at
    // -1 only when a row was deleted there.
    setIndex(std::max(m_index - 1, -1));
}

void Recordset::setAbsolutePosition(int position)
{
    requireOpen();
    if (position < 1 || position > m_rows.size())
        throw DbError(QStringLiteral("موضع غير صحيح"));
    setIndex(position - 1);
}

void Recordset::addNew()
{
    requireOpen();
    requireWritable();
    storePending();
    // Computed after storePending(), which may move nothing but can throw, so that cancelUpdate()
    // finds a real row to return to.
    m_indexBeforeAdd = m_deletedCurrent ? std::min<int>(m_index, m_rows.size()) : m_index;
    Row row;
    row.values.resize(m_fields.size());
    // The new row has a null value in each field and rowid 0 until update() inserts it.
    m_rows << row;
    m_index = m_rows.size() - 1;
    m_deletedCurrent = false;
    m_adding = true;
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

qint64 Recordset::rowId() const
{
    requireCurrent();
    return m_rows.at(m_index).rowid;
}

void Recordset::loadRow(int index)
{
    // Reads the row back, so that values the table set on its own (defaults, rowid columns) show
    // in memory. A row that has gone keeps its old values.
    const auto result = m_db->query(
        QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(m_table), { m_rows[index].rowid });
    if (result.rows.isEmpty())
        return;
    QVector<QVariant>& values = m_rows[index].values;
    for (int c = 0; c < result.columns.size(); ++c) {
        const auto it = m_fieldIndex.constFind(result.columns.at(c).toLower());
        if (it != m_fieldIndex.constEnd())
            values[it.value()] = result.rows.first().at(c);
    }
}

void Recordset::update()
{
    requireCurrent();
    requireWritable();
    QStringList names;
    QVariantList params;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        // names and params come from one pass over m_pending, so the nth name always pairs with
        // the nth value.
        names << QStringLiteral("\"%1\"").arg(m_fields.at(it.key()));
        params << it.value();
    }
    Row& row = m_rows[m_index];
    if (m_adding) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        // With no field written, the insert still makes a row from the table's defaults.
        const QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(m_table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        m_db->exec(sql, params);
        row.rowid = m_db->lastInsertRowId();
        m_adding = false;
    } else if (!names.isEmpty()) {
        QStringList sets;
        for (const auto& n : names)
            sets << n + QStringLiteral(" = ?");
        // Appended last, to fill the WHERE clause's placeholder after the SET values.
        params << row.rowid;
        const int changed = m_db->exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                           .arg(m_table, sets.join(QStringLiteral(", "))),
            params);
        if (changed == 0) {
            // What was written cannot be stored anywhere: it goes, so that
            // moving on does not try again.
            m_pending.clear();
            throw RowGone(QStringLiteral("السجل"), RowChange::Edit, RowGone::Then::Nothing);
        }
    }
    m_pending.clear();
    loadRow(m_index);
    Q_EMIT rowsChanged();
}

void Recordset::cancelUpdate()
{
    requireOpen();
    m_pending.clear();
    if (m_adding) {
        m_adding = false;
        m_rows.removeLast();
        // Back on the row that was current before the add, as after any cancel.
        m_index = m_rows.isEmpty() ? -1 : std::clamp(m_indexBeforeAdd, 0, int(m_rows.size()) - 1);
        Q_EMIT rowsChanged();
        Q_EMIT currentChanged();
    }
}

void Recordset::deleteCurrent()
{
    requireCurrent();
    requireWritable();
    if (m_adding) {
        cancelUpdate();
        return;
    }
    m_pending.clear();
    // When no row was deleted, the row stays in memory and current, and RowGone is thrown.
    if (m_db->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(m_table),
            { m_rows.at(m_index).rowid })
        == 0)
        throw RowGone(QStringLiteral("السجل"), RowChange::Delete, RowGone::Then::Nothing);
    // m_index is left unchanged; moveNext() and movePrevious() work from it.
    m_rows.removeAt(m_index);
    // The deleted row stays current until the cursor moves; the next row now
    // stands at the same index.
    m_deletedCurrent = true;
    Q_EMIT rowsChanged();
}

} // namespace db
