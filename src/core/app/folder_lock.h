#pragma once

// Taking a lock file that one process at a time holds (QLockFile): the
// program's on its program folder, and the program folder's tools' own.

#include <QLockFile>

namespace app {

// Takes `lock` when no running process holds it, and holds it for as long as
// `lock` lives. A lock is free once its process has ended, however long it
// held it; so is a lock file that names no process and that no process
// holds: what is left when a process was stopped between making the file and
// writing its name in it (a power cut, a kill). Such a file is taken over
// once it is older than any process takes to write its name. False when a
// running process holds the lock or it cannot be made: `lock.error()` says
// which.
bool takeLock(QLockFile& lock);

} // namespace app
