#pragma once

// The launcher of a program folder in the desktop's menu: a desktop entry
// (freedesktop.org Desktop Entry) in the account's applications folder,
// ${XDG_DATA_HOME:-~/.local/share}/applications, that starts the folder's
// program from the folder.

#include <filesystem>
#include <string>

namespace program_folder {

namespace fs = std::filesystem;

// The desktop entry that starts the program of `programFolder` (absolute).
std::string launcherText(const fs::path& programFolder);

// Where the launcher of `programFolder` lies: vardelio.desktop for the
// default program folder, ${XDG_DATA_HOME:-~/.local/share}/vardelio, and a
// name of its own for any other, so that each program folder of the account
// has its launcher and none replaces another's. Throws StepFailed when the
// account has no home folder to put it in.
fs::path launcherFile(const fs::path& programFolder);

// Writes the launcher of `programFolder` whole, in one step, when what it
// holds differs from launcherText(), and then says where it lies: a run that
// changes nothing prints nothing. A launcher that
// cannot be written is said in one line: the program folder is up to date
// without it.
void putLauncher(const fs::path& programFolder);

} // namespace program_folder
