#pragma once

#include "core/program_folder/door/data_guard.h"

#include <QString>
#include <optional>

namespace app {

// One program per program folder: a second program on the same database would
// go on writing to a file that the first one's repair has replaced.
//
// Takes the lock file "vardelio.lock" in the program folder and holds it for
// as long as the returned object lives; the file is deleted when it is let
// go. A lock file left behind by a program that ended without letting it go
// (a crash, a power cut) is held by no one and taken over. When the program
// or one of the tools that carry the school's data holds it, or it cannot be
// made, says so to the user, from what the lock file says of its holder, and
// returns nothing.
std::optional<program_folder::DataGuard> lockProgramFolder(const QString& programFolder);

// The lock file of a program folder.
QString instanceLockPath(const QString& programFolder);

// What the user is told when the program is already open on the folder.
QString alreadyOpenMessage();

} // namespace app
