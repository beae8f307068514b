#pragma once

#include "core/common/error.h"

#include <QString>

namespace db {

// What a step was to do to a stored row.
enum class RowChange
{
    Edit,
    Delete,
};

// A stored row that a step was to change (update or delete) is no longer
// stored as it was read: another program deleted it meanwhile, or changed
// the key the step finds it by. Nothing was written, and nothing is
// re-created: message() tells the user so in the words of the row's kind,
// the way the users window tells of an account deleted meanwhile.
class RowGone : public common::Error
{
public:
    // What the user is told besides: the list he worked from is shown
    // again as it now stands, or nothing more.
    enum class Then
    {
        ListShownAgain,
        Nothing,
    };
    // `thisRow` names the kind of row with its article, as in "لم يعد هذا
    // الطالب موجوداً": "الطالب", "المعلم", "النموذج".
    RowGone(const QString& thisRow, RowChange change, Then then = Then::ListShownAgain);
};

} // namespace db
