#pragma once

// What the saves and deletes of the teachers, students and reference-list
// rows share: the refusal of an entry, the identity-number rule, the
// uniqueness test's messages, and the writing of the typed fields or the
// delete, each as one transaction that finds the row as it was read.

#include "core/common/error.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace db {
class Database;
class Recordset;
}

namespace people {

// An entry the logic will not save; message() is for the user and field()
// names the field whose box holds what must change.
class EntryRefused : public common::Error
{
public:
    EntryRefused(const QString& message, const QString& field)
        : common::Error(message)
        , m_field(field)
    {
    }
    QString field() const { return m_field; }

private:
    QString m_field;
};

// An identity number is exactly this many digits "0" to "9".
constexpr int kIdentityDigits = 10;
bool isIdentityNumber(const QString& text);

// Throws EntryRefused (field id_nom) with "تحقق من كتابة رقم الهوية" unless
// `id` is an identity number, however the text was typed, pasted or set.
void checkIdentityNumber(const QString& id);

// The refusal of an identity number another row holds: "رقم الهوية :" + id
// + " موجود من قبل" for a new row, with a blank after the colon for an edit.
EntryRefused identityTaken(const QString& id, bool adding);

// Whether a save tests its key for uniqueness: always for a new row (no key
// before), for an edit when the key changed. The database compares text
// without regard to Latin letter case, so a key changed only in case is
// still the row's own.
bool keyToTest(const std::optional<QString>& keyBefore, const QString& key);

struct FieldText
{
    QString field;
    QString text;
};

// Stores an entry as one transaction that holds the write lock from its
// start (db::inTransactionAllOrNothing), so that what it checks holds for
// what it writes and another program's save waits for it:
// - an edit (`adding` false) is of the current row of `rows`, which must
//   still be stored as it was read: found by its rowid and by the value its
//   field `keyField` had then. One that another program deleted meanwhile, or
//   whose key it changed, throws db::RowGone naming `thisRow` ("الطالب");
// - then `check` throws what refuses the entry (EntryRefused);
// - then the fields are written into that row, or into a new row of the
//   table `rows` was opened on when `adding`.
// A refusal or a failure writes nothing; a row another program deleted is
// not made again. `rows` itself is left as read: the window reads it anew.
void storeEntry(db::Database& database, const db::Recordset& rows, const QString& keyField,
    bool adding, const QString& thisRow, const std::function<void()>& check,
    const QList<FieldText>& fields);

// Deletes the current row of `rows` as one such transaction, when it is
// still stored as it was read (its rowid and its `keyField`); else throws
// db::RowGone naming `thisRow` and deletes nothing. The rowid alone is not
// enough: students and teachers have no key column of their own, and the
// rowid of a deleted row is given to the next row added.
void deleteEntry(db::Database& database, const db::Recordset& rows, const QString& keyField,
    const QString& thisRow);

} // namespace people
