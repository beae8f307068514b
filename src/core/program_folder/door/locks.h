#pragma once

// The locks of a program folder: the program's own, which a program started
// from the folder holds for as long as it runs, and its tools' own. Each is
// a lock file held as the guard of the school's data is (data_guard.h), and
// says who holds it: whoever finds one held is told what is at work there.

#include "core/program_folder/door/data_guard.h"

#include <optional>

namespace program_folder {

// The lock of the program started from `folder` (vardelio.lock), which the
// tools that carry or copy the school's data take too, so that no program
// starts from there meanwhile. Nothing when another holds it, who in
// `holder`.
std::optional<DataGuard> takeProgramLock(
    const fs::path& folder, Work work, GuardHolder* holder = nullptr);

// The lock of the tools that bring a program folder up to date, back it up
// or put a backup back (.vardelio-update.lock): one at a time. A second one
// says what it waits for and waits.
DataGuard takeToolLock(const fs::path& folder, Work work);

// The program folder's lock files, by name.
inline constexpr const char* kProgramLockFile = "vardelio.lock";
inline constexpr const char* kToolLockFile = ".vardelio-update.lock";

} // namespace program_folder
