#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace app {

// One program per program folder: a second program on the same database would
// go on writing to a file that the first one's repair has replaced.
//
// Takes the lock file "vardelio.lock" in the program folder and holds it for
// as long as the returned object lives. A lock left behind by a program that
// ended without releasing it (a crash, a power cut) is taken over. When
// another program holds it, or it cannot be made, says so to the user and
// returns nothing.
std::unique_ptr<QLockFile> lockProgramFolder(const QString& programFolder);

// The lock file of a program folder.
QString instanceLockPath(const QString& programFolder);

// What the user is told when the program is already open on the folder.
QString alreadyOpenMessage();

} // namespace app
