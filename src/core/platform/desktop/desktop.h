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

// The one door through which the program opens a file with the desktop's
// handler (documents, help files). Tests install a hook that records the path
// instead (return value = what the open reports); an empty hook restores the
// desktop's handler.
bool openWithHandler(const QString& path);
void setOpenHook(std::function<bool(const QString&)> hook);

} // namespace platform::desktop
