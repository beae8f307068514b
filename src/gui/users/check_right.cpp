/*
 * Lets a window test a user right: hasRight decides, and a refusal is told in a plain OK box.
 */
#include "gui/users/check_right.h"

#include "gui/ui/message.h"

namespace users {

bool checkRight(const db::Session& session, Right right, const QString& refusal)
{
    if (hasRight(session, right))
        return true;
    ui::msg(refusal, ui::MsgStyle::PlainOk);
    return false;
}

} // namespace users
