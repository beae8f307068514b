#pragma once

// The school's data of an earlier version, which kept it in its build's
// data_folder, waits there until the refresh moves it to where the program
// folder's data belongs. Until then no new school may stand in its place:
// the maker makes none, and the program, the backup and the restore each
// say where the data waits and give the run of the refresh that moves it,
// rather than take the empty place for the school.

#include "core/program_folder/door/data_place.h"

#include <optional>
#include <string>

namespace program_folder {

// The build the program folder was last refreshed from, as the refresh
// recorded it (kRefreshedFrom); nothing when it recorded none.
std::optional<fs::path> buildOfProgramFolder(const fs::path& programFolder);
// Records `build` as the one the program folder is refreshed from.
void recordBuildOfProgramFolder(const fs::path& programFolder, const fs::path& build);

// Throws DataProblem WaitsInBuild to `work` (any but the refresh's, which
// moves the data) while such data waits, from `build` or, when it is empty,
// from the build the program folder's record names.
void refuseWhileDataWaits(const DataPlace& place, const fs::path& build, Work work);

} // namespace program_folder
