#pragma once

#include <QString>
#include <functional>

namespace platform::desktop {

// The folder of the executable: the program folder.
QString programFolder();

// Whether this process may write its program folder (stands for the
// administrator test of the original platform).
bool canWriteProgramFolder(const QString& folder);

// An ordinary file exists: hidden files (dot-files) count as missing.
bool ordinaryFileExists(const QString& path);
// Any file exists, hidden ones included.
bool anyFileExists(const QString& path);

// Opens a file with the desktop's handler. Tests install a hook that records
// the path instead (return value = what the open reports).
bool openWithHandler(const QString& path);
void setOpenHook(std::function<bool(const QString&)> hook);

} // namespace platform::desktop
