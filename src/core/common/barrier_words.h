#pragma once

#include "core/common/shared_folder.h"

#include <QString>

namespace common {

// What keeps this account from a file or folder of the school's, in the
// program's words, following a sentence that says what it may not do ("…،
// فالمجلد …"): whose it is and which group's, why the account may not pass
// (not in that group, put in it since it logged in, or its owner took the
// right from itself) and whom to ask, with the command that gives the group
// the right where its owner is to give it; then how a school is shared
// between accounts, with the README's section on it.
QString barrierInWords(const Barrier& barrier);

} // namespace common
