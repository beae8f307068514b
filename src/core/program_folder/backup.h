#pragma once

// Backups of a program folder's school data, checking one, and putting one
// back. A backup is a new folder of its own, vardelio-backup-<date>-<time>,
// that holds an exact copy of the data folder and SHA256SUMS, the checksum
// of each of its files (folders that hold no file, and the guard's lock
// file, are left out): it never goes into the data folder, the program
// folder or an earlier backup, and a second one made in the same minute gets
// a folder of its own. Each step is whole or nothing: a backup takes its
// name only once its copy, read back, has given each file the checksum of
// the bytes read from the data folder while it was copied (the data is read
// once, the copy once); putting one back leaves the data folder as it was or
// as the backup holds it, the data it held before kept beside it, and the
// restored folder shared as the one it replaced. A destination or a source
// that keeps no modes or owners (a USB stick formatted FAT32, exFAT or NTFS)
// is no hindrance. Both work under the guard of the school's data
// (data_guard.h) and the program folder's own locks: no program opens the
// data meanwhile, from any program folder.

#include "core/program_folder/door/data_place.h"
#include "core/program_folder/files/files.h"

#include <string>
#include <vector>

namespace program_folder {

// A backup's folder, made at `stamp` (nowStamp()): "vardelio-backup-<stamp>",
// named for the tool that makes it.
std::string backupFolderName(const std::string& stamp);
// A date and a time as the tools name them to the user, in place of a stamp.
inline constexpr const char* kStampInWords = "<date>-<time>";

// Makes a backup of `folder`'s data in a new folder under `destination`;
// returns the backup's folder. The backup of a data folder that a group
// shares, or whose school its group reads (it may no longer write there),
// is that group's to read and never to write (its folders 2750, its files
// 0640, with the data folder's group, where the destination keeps modes),
// so that every account that works on the data checks and puts it back and
// none changes it; any other backup is its maker's alone (mode 0700).
fs::path makeBackup(const fs::path& folder, const fs::path& destination);

// What a check of a backup found.
struct BackupCheck
{
    // What is wrong with it, in words; empty when it is whole.
    std::string problem;
    // Its list of checksums, by each file's path under its data_folder.
    Checksums listed;

    bool whole() const { return problem.empty(); }
};

// Checks that `backup` is whole: it holds every file its checksums list,
// with its checksum, and nothing else (no other file, no folder without a
// file, no link). Throws StepFailed when there is no folder `backup`, or
// this account may not read it (naming whose it is): no backup is told
// whole or not then.
BackupCheck checkBackup(const fs::path& backup);

struct Restored
{
    // The data folder that now holds the backup.
    fs::path data;
    // What the data folder held before (empty when there was none, or
    // nothing changed).
    fs::path aside;
    // The data folder held exactly what the backup holds: nothing changed.
    bool unchanged = false;
    // Why the data folder could not be read when it was compared with the
    // backup (a failing disk: "<file>: Input/output error"); empty when it
    // could. Such a data folder is taken as different, and set aside.
    std::string unreadable;
    // The copies earlier restores kept beside the data folder, this one's
    // included, and the room they take.
    int copiesAside = 0;
    std::uintmax_t bytesAside = 0;
    // Each place in those copies this account could not read (a folder of
    // another account's), left out of `bytesAside`, with the copy it lies
    // in; none when it read them all.
    struct NotMeasured
    {
        fs::path copy;
        fs::path at;
    };
    std::vector<NotMeasured> notMeasured;
    // The account whose the data folder was, when it is now this account's
    // (only an administrator gives a folder to another account); uid_t(-1)
    // when its owner is kept. Whether its group may write in it.
    uid_t formerOwner = uid_t(-1);
    bool groupMayWrite = false;
};

// Puts `backup` back as `folder`'s data. The restored data folder gets the
// owner (where this account may give it), group and mode of the data folder
// it replaces, and everything in it the group and the modes that folder
// gives what is made in it (shared_folder.h), widened to the group's rights
// on the file or folder it replaces, so that no file is left less open to
// the group; with no data folder, those the folder it lies in gives.
Restored restoreBackup(const fs::path& backup, const fs::path& folder);

} // namespace program_folder
