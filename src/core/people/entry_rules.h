#pragma once

// What the saves of the teachers, students and reference-list rows share:
// the refusal of an entry, the identity-number rule, the uniqueness test's
// messages and the writing of the typed fields into the row.

#include "core/common/error.h"

#include <QList>
#include <QString>

#include <optional>

namespace db {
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

// Writes the fields into `rows` and stores them: into a new row when
// `adding`, else into the current row. A database failure throws
// db::DbError and leaves nothing half-written in `rows`.
void writeEntry(db::Recordset& rows, bool adding, const QList<FieldText>& fields);

} // namespace people
