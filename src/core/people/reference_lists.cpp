/*
 * Stores and reads the entries of the pick lists in first_data, each list told apart by kind_data.
 * Saves and deletes go through storeEntry and deleteEntry, with info as the key by which the read
 * row is found again. The save tests that info is unique within its list inside the same
 * transaction as the write.
 */
#include "core/people/reference_lists.h"

#include "core/db/database.h"
#include "core/db/recordset.h"
#include "core/people/entry_rules.h"

namespace people {

namespace {
// The name RowGone gives the row in its refusal.
const QString kThisEntry = QStringLiteral("العنصر");
}

void openReferenceList(db::Recordset& rows, db::Database& database, const QString& kind)
{
    rows.reopen(database,
        QStringLiteral("select * from first_data where kind_data = ? order by nom"), { kind });
}

bool referenceEntryTaken(db::Database& database, const QString& kind, const QString& info)
{
    // Only the same list is searched; the same text under another kind_data does not count.
    return !database
                .query(
                    QStringLiteral("select nom from first_data where kind_data = ? and info = ?"),
                    { kind, info })
                .rows.isEmpty();
}

void saveReferenceEntry(db::Database& database, const db::Recordset& rows, const QString& kind,
    const QString& info, const std::optional<QString>& infoBeforeEdit)
{
    // An empty infoBeforeEdit means a new entry; on an edit, info is the key the row must still
    // hold.
    storeEntry(database, rows, QStringLiteral("info"), !infoBeforeEdit, kThisEntry,
        [&] {
            // Tested only when the entry is new or changed beyond letter case; the refusal names
            // the list, then " : ", then the entry.
            if (keyToTest(infoBeforeEdit, info) && referenceEntryTaken(database, kind, info))
                throw EntryRefused(
                    kind + QStringLiteral(" : ") + info + QStringLiteral(" موجودة من قبل"),
                    QStringLiteral("info"));
        },
        { { QStringLiteral("kind_data"), kind }, { QStringLiteral("info"), info } });
}

void deleteReferenceEntry(db::Database& database, const db::Recordset& rows)
{
    deleteEntry(database, rows, QStringLiteral("info"), kThisEntry);
}

QStringList referenceEntries(db::Database& database, const QString& kind, EntryOrder order)
{
    // ByText sorts the texts with the "ar" collation; AsEntered sorts by nom.
    const QString sql = order == EntryOrder::ByText
        ? QStringLiteral("select info from first_data where kind_data = ? order by info COLLATE ar")
        : QStringLiteral("select info from first_data where kind_data = ? order by nom");
    QStringList entries;
    for (const auto& row : database.query(sql, { kind }).rows) {
        const QString info = row.at(0).toString();
        // Empty entries are skipped, and a Null info reads as empty, so a pick list never shows a
        // blank line.
        if (!info.isEmpty())
            entries << info;
    }
    return entries;
}

} // namespace people
