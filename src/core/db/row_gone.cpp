/*
 * Builds the user's message for RowGone: the first sentence is picked by the change kind and has
 * the row's kind filled in, then a second line is picked by Then.
 */
#include "core/db/row_gone.h"

namespace db {

namespace {
QString goneMessage(const QString& thisRow, RowChange change, RowGone::Then then)
{
    QString message
        = (change == RowChange::Edit ? QStringLiteral("لم يعد هذا %1 موجوداً، فلم يحفظ التعديل.")
                                     : QStringLiteral("لم يعد هذا %1 موجوداً، فلم يحذف شيء."))
              .arg(thisRow);
    // ListShownAgain picks the longer second line, which also says the list will be shown again.
    message += then == RowGone::Then::ListShownAgain
        ? QStringLiteral("\nلعل مستخدماً آخر حذفه، وستعرض القائمة كما هي الآن.")
        : QStringLiteral("\nلعل مستخدماً آخر حذفه.");
    return message;
}
}

RowGone::RowGone(const QString& thisRow, RowChange change, Then then)
    : common::Error(goneMessage(thisRow, change, then))
{
}

} // namespace db
