#pragma once

// The names of what a program folder and a build hold, on which a school's
// stored data, the program and its tools depend: each is spelt here alone,
// and everything that reaches such a file or folder, or names it to the
// user, takes it from here.

namespace program_folder {

// A program folder's data folder (or the link that leads to it), and a
// backup's copy of one.
inline constexpr const char* kDataFolderName = "data_folder";
// The school's database, and its logo, in the data folder.
inline constexpr const char* kDatabaseName = "vardelio.db";
inline constexpr const char* kLogoName = "shear.gif";
// The program, and the program folder's backup tool, which makes and puts
// back backups.
inline constexpr const char* kProgramName = "sinbraq";
inline constexpr const char* kBackupTool = "vardelio-backup";
// The backup tool's options that check a backup and put one back.
inline constexpr const char* kCheckOption = "--check";
inline constexpr const char* kRestoreOption = "--restore";
// The build's tools: the maker of a new school's database, and the refresh,
// which brings a program folder up to date from the build it lies in.
inline constexpr const char* kMakerTool = "vardelio-makedb";
inline constexpr const char* kRefreshTool = "vardelio-update-folder";
// The program folder `bash scripts/run.sh` keeps, unless told another, as a
// message names it to the school.
inline constexpr const char* kDefaultProgramFolder = "~/.local/share/vardelio";
// The build's list of the program's own files the refresh copies.
inline constexpr const char* kProgramFilesList = "program_files.txt";
// What the last refresh put in the program folder of the program's own
// templates, and the record an earlier version kept in its place.
inline constexpr const char* kTemplatesRecord = ".program_templates.sha256";
inline constexpr const char* kEarlierTemplatesRecord = ".program_files.sha256";
// The build the last refresh came from, its path on one line: whoever opens
// the school's data looks there for an earlier version's data waiting to be
// moved in.
inline constexpr const char* kRefreshedFrom = ".refreshed-from";

} // namespace program_folder
