#pragma once

// The school's database file as the program folder's tools see it: made
// aside and put in place in one step, so that data_folder/vardelio.db is a
// whole database or is not there; and what a maker stopped part way left
// behind, told apart from a school's database.

#include "core/program_folder/door/data_guard.h"
#include "core/program_folder/names.h"

#include <string>

namespace program_folder {

// Where the database maker builds a new database before it is put in place:
// ".vardelio.db.making".
inline const std::string kDatabaseBeingMade = std::string(".") + kDatabaseName + ".making";

// Deletes what a stopped maker left in the data folder: its unfinished
// database aside, and a vardelio.db that holds no school data (empty, or
// with no table once its journal is rolled back), which an earlier maker,
// stopped part way, left in place. A vardelio.db with tables, or one that
// does not open with `key`, is the school's and stays. Returns what it
// deleted, in words; nothing when there was nothing to delete.
// The caller holds the data folder's guard.
std::string clearUnfinishedDatabase(
    const fs::path& dataFolder, const std::string& key, const DataGuard& heldGuard);

// Whether a data folder holds the school's database file.
bool holdsDatabase(const fs::path& dataFolder);

} // namespace program_folder
