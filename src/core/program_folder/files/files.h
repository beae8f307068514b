#pragma once

// The file steps of the program folder's tools. Each leaves what it writes on
// the disk (synced) before it returns, never follows a link it was not asked
// to follow, and reports a failure as the sentence the run prints, naming the
// file and the system's reason.

#include "core/common/shared_folder.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace program_folder {

namespace fs = std::filesystem;

// A step that could not be done: the sentence the run prints.
class StepFailed : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    // A step on the file `at` that the system refused.
    StepFailed(const std::string& text, fs::path at)
        : std::runtime_error(text)
        , at(std::move(at))
    {
    }

    // The file or folder the system refused a step on; empty when the
    // failure is not one of the system's.
    fs::path at;
};

// The lock file of the guard of the school's data (data_guard.h), which a
// guarded folder holds: no part of what is copied, compared or counted.
inline constexpr const char* kGuardFile = ".vardelio-data.lock";

// "<path>: <the system's reason>".
std::string failureAt(const fs::path& path, int error);

void syncFile(const fs::path& file);
// A disk that cannot sync a folder (some disks mounted through FUSE answer
// EINVAL) keeps its names with its files: nothing to do there. Any other
// failure, such as an I/O error, is one.
void syncFolder(const fs::path& folder);

// Prints a line of what a tool did, at once: a tool stopped right after it
// has still said it.
void say(const std::string& text);

// Makes `folder` and the folders it lies in that are missing: `folder` with
// `mode`, the others with `parentsMode` (less what the user's mask takes).
// Each new folder is on the disk, in the folder that holds it, when it
// returns.
void makeFolders(const fs::path& folder, mode_t mode, mode_t parentsMode);
// Writes a new file whole and syncs it. Nothing may have its name: a file,
// or a link that would lead the writing elsewhere, is refused.
// The new file gets `mode`, where the disk keeps modes.
void writeSynced(const fs::path& file, const std::string& text, mode_t mode = 0600);
// Deletes a file; nothing to do when it is not there.
void removeFile(const fs::path& file);

// Whether a lock that failed with `error` failed because the disk cannot
// lock files at all (a network disk mounted without locks), as against a
// lock that another process holds.
bool cannotLockFiles(int error);

// Whether a change of a mode, an owner or a time failed with `error` because
// the disk keeps none (a USB stick formatted FAT32, exFAT or NTFS: EPERM
// from the kernel's own driver, ENOSYS or EOPNOTSUPP through FUSE), or
// because the account may not give that owner or group.
bool refusedByDisk(int error);

// A folder locked (flock) for as long as this lives: one holder at a time,
// a second one waits. The folder itself is locked, so no lock file is left
// among its files.
class FolderLock
{
public:
    explicit FolderLock(const fs::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether a process holds a FolderLock on `folder` now; nothing when the
    // disk cannot lock files (a network disk mounted without locks), where
    // a FolderLock locks nothing.
    static std::optional<bool> held(const fs::path& folder);

private:
    int m_fd = -1;
};

// What a copy's permissions are.
enum class Modes
{
    Kept, // the original's
    KeptWherePossible, // the original's, where the disk keeps them (a USB stick may not)
    Shared, // those a folder gives what is made in it (Permissions::sharedAs)
};

// The permissions a copy gets, and its owner and group.
struct Permissions
{
    Permissions(Modes modes = Modes::Kept)
        : modes(modes)
    {
    }
    // Every file and folder of the copy gets the group and the mode that a
    // folder shared as `sharing` gives what is made in it (shared_folder.h),
    // and the owner `owner`; the copy's own top folder gets the mode
    // `topMode`. An owner or a group the account may not give, and a mode
    // the disk cannot keep, are left as the system made them.
    static Permissions sharedAs(const common::FolderSharing& sharing, uid_t owner, mode_t topMode);

    // With Modes::Shared, a copy that is to replace the folder `replaced`,
    // made as `copy`: each file and folder of it is at least as open to its
    // group as the one at the same place in `replaced` was to the same
    // group, so that a school whose folder lets the group in but no longer
    // write keeps its files the group's to write.
    Permissions replacing(const fs::path& replaced, const fs::path& copy) const;

    Modes modes;
    common::FolderSharing sharing;
    uid_t owner = uid_t(-1);
    mode_t topMode = 0;
    fs::path replaced;
    fs::path copy;
};

// The SHA-256 of each regular file of a copy, in hexadecimal, by its path
// under the copy's top folder ("letters/a.dotx").
using Checksums = std::map<std::string, std::string>;

// Copies the folder `from` to `to`, which must not exist: its folders,
// regular files and links, hidden ones included (a guard's lock file left
// out), with their times and the permissions `permissions` says. `made` is
// called once `to` is made, before anything is copied into it. Every file
// and folder of the copy is on the disk when it returns: once it is written,
// one sync of the file system it lies on puts it there (each file's own
// sync on a disk mounted through FUSE). With `checksums`, the SHA-256 of
// each file is taken of the bytes read from it while they are copied, and
// put there; the copy, synced, is then read back once, and a file of it
// that does not give the same checksum (a disk that stored other bytes than
// it was given) fails the copy: "the copy did not match <from> (…)".
void copyTree(const fs::path& from, const fs::path& to, const Permissions& permissions = {},
    const std::function<void()>& made = {}, Checksums* checksums = nullptr);
// Copies one regular file to `to`, which must not exist, with its mode and
// time; on the disk when it returns. With `checksum`, the SHA-256 of the
// bytes copied is put there.
void copyFile(const fs::path& from, const fs::path& to, const Permissions& permissions = {},
    std::string* checksum = nullptr);
// Gives the file or folder `path` the owner, group and mode that a copy made
// with `permissions` gives a file or a folder inside it.
void givePermissions(const fs::path& path, const Permissions& permissions);

// What a folder holds at every depth. Each folder on the way is read once,
// through a descriptor of its own opened in the folder that holds it (never
// through a link), with the kind of each name as the folder lists it: no
// file is looked up on its own unless the disk lists names without their
// kinds. A guard's lock file is none of it.
struct FolderTree
{
    // Its regular files, by their paths under it ("letters/a.dotx"): a
    // folder's own files one after another, then those of the folders in it.
    std::vector<std::string> files;
    // Its folders that hold nothing but folders, at any depth, by their
    // paths under it, each after the folders in it ("" for itself).
    std::vector<std::string> emptyFolders;
    // The first thing met that is neither a regular file nor a folder, by
    // its path under it; whether that is a link.
    std::optional<std::string> odd;
    bool oddIsLink = false;
    // The bytes its regular files hold, when they were measured.
    std::uintmax_t bytes = 0;
};
// Whether a walk measures the files' sizes too.
enum class Sizes
{
    NotMeasured,
    Measured,
};
FolderTree readTree(const fs::path& folder, Sizes sizes = Sizes::NotMeasured);

// Reads each of `files`, paths under `root` (as FolderTree::files gives
// them), each through its folder's descriptor (opened once for the files of
// that folder that follow one another), and gives `each` its path and
// SHA-256 in hexadecimal in turn, until `each` returns false. A file that
// cannot be opened or read throws StepFailed at that file.
void forEachChecksum(const fs::path& root, const std::vector<std::string>& files,
    const std::function<bool(const std::string& file, const std::string& checksum)>& each);

// How much of the files a check against a list of checksums reads.
enum class Reading
{
    Checksums, // each file whole, for its checksum
    NamesOnly, // none: each file listed is there, and no other
};

// The first way the files under `root` differ from `checksums`, in words: a
// file missing or not listed, one whose SHA-256 is another, or something
// that is neither a file nor a folder; nothing when every file listed is
// there with its checksum and there is no other. Each file is read once; a
// guard's lock file is no file of `root`. With Reading::NamesOnly, the names
// alone are compared, and nothing is read.
std::optional<std::string> differenceFromChecksums(
    const fs::path& root, const Checksums& checksums, Reading reading = Reading::Checksums);

// Whether a comparison of two folders tells files of other modes apart.
enum class CompareModes
{
    Yes,
    No, // a copy that took modes of its own (Modes::Shared) is compared
};

// The first difference between two folders (a name only one holds, another
// kind, content or link target, and another mode unless CompareModes::No),
// in words; nothing when they hold the same. A guard's lock file is no
// difference.
std::optional<std::string> firstDifference(
    const fs::path& a, const fs::path& b, CompareModes compareModes = CompareModes::Yes);
// The first difference between two folders in what can be told without
// reading a file: a name only one holds, another kind, size or link target;
// nothing when they hold the same names, kinds, sizes and link targets.
std::optional<std::string> firstDifferenceInShape(const fs::path& a, const fs::path& b);
// Whether two regular files hold the same bytes.
bool sameBytes(const fs::path& a, const fs::path& b);

// Deletes a file or a folder with everything in it, never following a link;
// nothing to do when it is not there.
void removeTree(const fs::path& path);
// The same, then syncs the folder it lay in, so that it is gone from the disk
// when it returns.
void removeTreeSynced(const fs::path& path);

// Renames in one step, then syncs the folders of both names, so that the new
// name is on the disk when it returns.
void renameSynced(const fs::path& from, const fs::path& to);
// Renames in one step unless something has the name `to` already (false
// then), and syncs as renameSynced does.
bool renameIfFree(const fs::path& from, const fs::path& to);
// Puts the folder `from` in place of the folder `to`, which holds nothing
// but a guard's lock file that this process holds and lets go of with
// `letGoOfTo`, so that `to` names a folder at every instant: the two are
// exchanged in one step and the empty one, now named `from`, is deleted
// (removeGuardedTree). Where the disk cannot exchange (a disk mounted
// through FUSE), `to`'s lock file is deleted, let go, and `from` renamed
// onto the empty `to`, also in one step.
void replaceEmptyFolder(
    const fs::path& from, const fs::path& to, const std::function<void()>& letGoOfTo);

// Deletes the folder `folder` with everything in it, whose guard's lock file
// this process holds open, and lets go of that (`letGo`) before the folder
// itself goes: a disk mounted through FUSE (ntfs-3g, exfat-fuse) keeps a
// deleted file that is still open as a hidden one (.fuse_hidden…), and the
// folder that holds it cannot be deleted until it is closed. Everything but
// the lock file goes while the guard is held; then the lock file's name,
// still held, so that no one takes that file after this; then the guard is
// let go and the empty folder deleted, then its folder synced. False when
// another run made a lock file of its own there meanwhile (it found the
// folder, and settles it in turn): the folder is left to it.
bool removeGuardedTree(const fs::path& folder, const std::function<void()>& letGo);

// Whether the disk that holds the folder `probe` lies in keeps what a folder
// holds when it renames the folder: some drivers rename the folder and lose
// what it held (fusefat, a FUSE driver for FAT, does). `probe` is made
// holding a file, synced, renamed, and its file read back under the new
// name; then both names are deleted, as is whatever a run cut off left
// under them. Nothing when the disk kept the file; otherwise the sentence
// "<folder> lies on a disk whose driver loses what a folder holds when it
// renames the folder (<what was lost>)".
std::optional<std::string> lossOnFolderRename(const fs::path& probe);
// The name the probe is renamed to there: "<probe>.renamed".
fs::path renamedProbe(const fs::path& probe);
// Deletes what a check cut off left under either of the probe's names: a
// folder no check holds now, or anything else there. Whoever comes next
// may call it, with or without the data folder's guard: a check holds its
// probe locked for as long as it works. Returns what it deleted.
std::vector<fs::path> leftProbesRemoved(const fs::path& probe);
// What a step that renames the school's data says when the disk would lose
// it: "<nothing>: <the sentence>. <why>. Mount the disk with the system's
// own driver (…) and <retry>.<after>".
struct RenameRefusal
{
    std::string nothing; // "Nothing was changed"
    std::string why; // what the rename would lose
    std::string retry; // what to run once the disk is mounted rightly
    std::string after = {}; // where the data still lies, when that helps
};
// Throws StepFailed, told as `refusal` says, when that probe cannot be made,
// and LosesRenamedFolders when the disk lost it, before a step that renames
// the school's data there.
void refuseLossOnFolderRename(const fs::path& probe, const RenameRefusal& refusal);
// The disk that holds the folder `at` loses what a renamed folder holds:
// nothing was renamed there.
class LosesRenamedFolders : public StepFailed
{
public:
    using StepFailed::StepFailed;
};

// A file's SHA-256, in hexadecimal.
std::string sha256Of(const fs::path& file);

// The names in a folder, hidden ones included, without "." and "..".
std::vector<std::string> namesIn(const fs::path& folder);

// Deletes the folders under `folder` that hold nothing but folders, and
// syncs the folders they lay in.
void removeEmptyFolders(const fs::path& folder);

// Whether a folder holds nothing, or nothing but a guard's lock file.
bool holdsNothing(const fs::path& folder);
// The regular files under a folder, a guard's lock file left out.
int countFiles(const fs::path& folder);
// The bytes the regular files under a folder hold. A folder in it that
// cannot be read, or a file that cannot be looked at, is left out and
// given to `notRead`, and the count goes on.
std::uintmax_t bytesUnder(
    const fs::path& folder, const std::function<void(const fs::path&)>& notRead);
// "3.2 MB", "512 KB", "12 bytes".
std::string sizeInWords(std::uintmax_t bytes);
// The latest time anything under a folder was changed: a regular file
// written, or a name made or deleted in the folder or a folder under it.
fs::file_time_type lastChange(const fs::path& folder);
// A file time as the run prints it: "2026-12-14 08:05".
std::string localTime(fs::file_time_type time);
// Offers `take` the names `start`, `start` + "-2", `start` + "-3" and so on
// in turn, until it takes one (true); returns the name taken.
fs::path firstFreeName(const std::string& start, const std::function<bool(const fs::path&)>& take);
using common::shellQuoted;
// Now, to the minute, as a backup and what a restore sets aside are named:
// "2026-12-14-0805".
std::string nowStamp();

// What lies at `path` itself, a last link not followed: a dangling link
// exists, and a link to a folder is a link, not a folder.
bool somethingAt(const fs::path& path);
bool isLink(const fs::path& path);
bool isFolder(const fs::path& path);
bool isRegularFile(const fs::path& path);

} // namespace program_folder
