/*
 * Keeps the identity-number rules and the save and delete of a row the window has read. storeEntry
 * and deleteEntry both take the recordset's current row as a ReadRow before the transaction
 * starts. Inside it, they find that row again by its rowid and the key it had then, so a row
 * another program deleted or re-keyed gives RowGone and is neither made again nor mistaken for
 * another row. storeEntry runs, in this order, the still-stored test, the caller's check, then an
 * INSERT or an UPDATE, all in one inTransactionAllOrNothing call.
 */
#include "core/people/entry_rules.h"

#include "core/db/database.h"
#include "core/db/recordset.h"
#include "core/db/row_gone.h"

namespace people {

namespace {

// The row an edit or a delete is about, as the window read it.
struct ReadRow
{
    QString table;
    // The rowid as read; by itself it may by now belong to a row added later.
    qint64 rowid = 0;
    QString keyField;
    QVariant key; // a key the row had none of stays Null
};

// Taken before the transaction, so it holds what the window showed, not what is stored now.
ReadRow readRow(const db::Recordset& rows, const QString& keyField)
{
    return { rows.table(), rows.rowId(), keyField, rows.value(keyField) };
}

// The condition that finds the row as read, and its values.
QString sameRow(const ReadRow& row)
{
    // "IS" rather than "=" so that a Null key still matches a row whose key is still Null; with
    // "=", Null against Null is never true and the row would look gone.
    return QStringLiteral("rowid = ? AND \"%1\" IS ?").arg(row.keyField);
}

QVariantList sameRowValues(const ReadRow& row)
{
    // In the order of the two placeholders of sameRow: the rowid, then the key.
    return { row.rowid, row.key };
}

// A count of zero, or no answer row, means the row was deleted or its key changed since it was
// read.
void checkStillStored(db::Database& database, const ReadRow& row, const QString& thisRow)
{
    const auto found = database.query(
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(row.table, sameRow(row)),
        sameRowValues(row));
    if (found.rows.isEmpty() || found.rows.first().first().toInt() == 0)
        throw db::RowGone(thisRow, db::RowChange::Edit);
}

} // namespace

bool isIdentityNumber(const QString& text)
{
    // The length is tested first, so "123" fails at once; then each character must lie between
    // ASCII "0" and "9", so Arabic-Indic digits are refused.
    if (text.size() != kIdentityDigits)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

void checkIdentityNumber(const QString& id)
{
    if (!isIdentityNumber(id))
        throw EntryRefused(QStringLiteral("تحقق من كتابة رقم الهوية"), QStringLiteral("id_nom"));
}

EntryRefused identityTaken(const QString& id, bool adding)
{
    return EntryRefused((adding ? QStringLiteral("رقم الهوية :") : QStringLiteral("رقم الهوية : "))
            + id + QStringLiteral(" موجود من قبل"),
        QStringLiteral("id_nom"));
}

bool keyToTest(const std::optional<QString>& keyBefore, const QString& key)
{
    return !keyBefore || keyBefore->compare(key, Qt::CaseInsensitive) != 0;
}

void storeEntry(db::Database& database, const db::Recordset& rows, const QString& keyField,
    bool adding, const QString& thisRow, const std::function<void()>& check,
    const QList<FieldText>& fields)
{
    // An addition takes no row; an edit takes the current row of `rows` now, outside the
    // transaction.
    const std::optional<ReadRow> edited
        = adding ? std::nullopt : std::optional<ReadRow>(readRow(rows, keyField));
    QStringList names;
    QVariantList values;
    for (const FieldText& f : fields) {
        // The names are double-quoted as identifiers, and the texts go in as bound values in the
        // same order.
        names << QStringLiteral("\"%1\"").arg(f.field);
        values << f.text;
    }
    db::inTransactionAllOrNothing(database, [&] {
        // Asked first: the other rules are not asked about a row that is no
        // longer there.
        if (edited)
            checkStillStored(database, *edited, thisRow);
        // Inside the transaction, so a uniqueness test the caller makes still holds for the write
        // that follows.
        check();
        // An addition puts one "?" per field ("VALUES (?, ?)" for two) and stops. An edit joins
        // the names with " = ?, " and ends with " = ?", giving "\"a\" = ?, \"b\" = ?", and binds
        // the texts before the rowid and key. No row changed throws RowGone.
        if (!edited) {
            database.exec(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(rows.table(), names.join(QStringLiteral(", ")),
                        QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                values);
            return;
        }
        // The write lock held since the check keeps the row as found.
        if (database.exec(
                QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                    .arg(edited->table, names.join(QStringLiteral(" = ?, ")), sameRow(*edited)),
                values + sameRowValues(*edited))
            == 0)
            throw db::RowGone(thisRow, db::RowChange::Edit);
    });
}

void deleteEntry(db::Database& database, const db::Recordset& rows, const QString& keyField,
    const QString& thisRow)
{
    const ReadRow row = readRow(rows, keyField);
    db::inTransactionAllOrNothing(database, [&] {
        // The same rowid-and-key match guards the delete; no row deleted means the row went or was
        // re-keyed, and RowGone says so as a delete.
        if (database.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(row.table, sameRow(row)),
                sameRowValues(row))
            == 0)
            throw db::RowGone(thisRow, db::RowChange::Delete);
    });
}

} // namespace people
