#pragma once

#include "core/users/rights.h"

namespace users {

// The one rights door of the windows: when the logged-in user lacks `right`,
// shows `refusal` in a plain OK box and returns false.
bool checkRight(const db::Session& session, Right right, const QString& refusal);

} // namespace users
