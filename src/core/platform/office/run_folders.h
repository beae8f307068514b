#pragma once

#include <QString>

namespace platform::office {

// The pattern (for QTemporaryDir) of a new private folder of this run under
// the system's temporary folder: "vardelio-<process>-<its start>-<purpose>-…".
// The name tells which run made the folder, so that a later start can remove
// what a run that ended without cleaning up (killed, a power cut) left.
QString runFolderPattern(const QString& purpose);

// Removes the private folders that runs which have ended left in the system's
// temporary folder: only folders named by runFolderPattern(), owned by this
// user, whose process is gone (or whose number now belongs to a process that
// started later); a symbolic link is never followed. Returns how many went.
// The office converters such a run left working in its private office
// profile are ended first, and nothing else of the user's.
int removeEndedRunFolders();

} // namespace platform::office
