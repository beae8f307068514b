#pragma once

// The locks the program folder's tools hold while they work, so that neither
// the program nor another tool changes what they copy, compare or move.

#include "core/program_folder/files.h"

#include <QLockFile>
#include <memory>

namespace program_folder {

// The lock a program started from `folder` holds for as long as it runs
// (vardelio.lock), taken so that no program starts from there until it is
// let go: such a program says it is open already and ends. Nothing when a
// running program holds it.
std::unique_ptr<QLockFile> takeProgramLock(const fs::path& folder);

// The lock of the tools that bring a program folder up to date, back it up
// or put a backup back (.vardelio-update.lock): one at a time. A second one
// says what it waits for and waits.
std::unique_ptr<QLockFile> takeToolLock(const fs::path& folder);

} // namespace program_folder
