#pragma once

#include "core/program_folder/door/school_data.h"

#include <QString>
#include <optional>

namespace app {

// The school's data opened for the program, wherever it lies: the guard that
// keeps every other program and tool off it (from this program folder or any
// other that reaches the same data) taken for as long as the returned value
// lives, and what an interrupted backup, restore or maker left settled first,
// as every tool settles it. When the data is busy (another program, a
// backup, a move …), cannot be reached or cannot be guarded, says so to the
// user and returns nothing; what the settling did that the user must know
// (a restore finished or not done) is told too.
std::optional<program_folder::SchoolData> guardSchoolData(const QString& programFolder);

// What the user is told of a problem with the school's data or its guard.
QString dataProblemMessage(const program_folder::DataProblem& problem);

// What the user is told of a step the disk would lose the school's data in
// (a disk opened through fusefat): nothing was done, and how to mount it.
QString renameLossMessage(const program_folder::LosesRenamedFolders& refused);

// What the user is told of what the settling did; empty when nothing that
// concerns the user.
QString settledMessage(const program_folder::SchoolData& data);

// What the user is told of a program or tool that holds the school's data or
// the program folder, as its lock file names it.
QString workAtMessage(const program_folder::GuardHolder& holder);

} // namespace app
