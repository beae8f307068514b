#pragma once

// Backups of a program folder's data_folder, checking one, and putting one
// back. A backup is a new folder of its own, vardelio-backup-<date>-<time>,
// that holds an exact copy of data_folder and SHA256SUMS, the checksum of each
// of its files: it never goes into an earlier backup, and a second one made
// in the same minute gets a folder of its own. Each step is whole or nothing:
// a backup takes its name only once it has been compared byte for byte with
// the data folder, and putting one back leaves the data folder as it was or
// as the backup holds it, the data it held before kept beside it. The program
// cannot start while either runs.

#include "program_folder/files.h"

#include <string>

namespace program_folder {

// A backup's list of checksums, in the form `sha256sum -c` reads.
inline constexpr const char* kChecksums = "SHA256SUMS";

// Makes a backup of `folder`'s data folder in a new folder under
// `destination`; returns the backup's folder.
fs::path makeBackup(const fs::path& folder, const fs::path& destination);

// Nothing when `backup` holds a whole backup (every file its checksums
// list, with its checksum, and nothing else); what is wrong otherwise.
std::optional<std::string> checkBackup(const fs::path& backup);

// Puts `backup` back as `folder`'s data folder; returns the folder that
// now holds what the data folder held before (empty when there was none).
fs::path restoreBackup(const fs::path& backup, const fs::path& folder);

// Finishes or undoes a putting back that was cut off; says what it did.
// Each tool that works on the program folder calls it first.
void settleCutOffRestore(const fs::path& folder);

} // namespace program_folder
