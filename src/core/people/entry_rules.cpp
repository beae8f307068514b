#include "core/people/entry_rules.h"

#include "core/common/skip_on_failure.h"
#include "core/db/recordset.h"

namespace people {

bool isIdentityNumber(const QString& text)
{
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

void writeEntry(db::Recordset& rows, bool adding, const QList<FieldText>& fields)
{
    try {
        if (adding)
            rows.addNew();
        for (const FieldText& f : fields)
            rows.setValue(f.field, f.text);
        rows.update();
    } catch (const common::Error&) {
        common::skipOnFailure([&rows] { rows.cancelUpdate(); });
        throw;
    }
}

} // namespace people
