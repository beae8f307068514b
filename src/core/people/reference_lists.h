#pragma once

// The four pick lists kept in first_data, one entry `info` per row under the
// list's name `kind_data` ("جهات التعريف", "المخالفات", "جهات التحويل",
// "السفر"). A database failure throws db::DbError.

#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class Database;
class Recordset;
}

namespace people {

// Opens `rows` on the entries of the list `kind` in entry order, so that a
// new entry comes last. The rows can be written.
void openReferenceList(db::Recordset& rows, db::Database& database, const QString& kind);

// Whether the list `kind` already holds `info`; the same text may stand in
// another list.
bool referenceEntryTaken(db::Database& database, const QString& kind, const QString& info);

// Saves `info` into the list `kind`: a new entry when `infoBeforeEdit` is
// empty, else into the current row of `rows` (opened by openReferenceList on
// `kind`), whose entry was `infoBeforeEdit`. Refused, nothing written: a row
// another program deleted since it was read, or changed (db::RowGone); an
// entry the list holds already, tested only when it is new or changed
// (people::EntryRefused). The test and the write are one transaction
// holding the write lock. `rows` is left as read.
void saveReferenceEntry(db::Database& database, const db::Recordset& rows, const QString& kind,
    const QString& info, const std::optional<QString>& infoBeforeEdit);

// Deletes the current row of `rows` (opened by openReferenceList), when it
// is still stored as read; else throws db::RowGone and deletes nothing.
void deleteReferenceEntry(db::Database& database, const db::Recordset& rows);

enum class EntryOrder
{
    AsEntered, // the order in which the entries were added (nom)
    ByText, // the order of their texts
};

// The non-empty entries (info) of the list `kind`, as the pick lists of the
// letter windows show them.
QStringList referenceEntries(db::Database& database, const QString& kind, EntryOrder order);

} // namespace people
