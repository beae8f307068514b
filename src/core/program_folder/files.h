#pragma once

// The file steps of the program folder's tools. Each leaves what it writes on
// the disk (synced) before it returns, never follows a link it was not asked
// to follow, and reports a failure as the sentence the run prints, naming the
// file and the system's reason.

#include <filesystem>
#include <functional>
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
};

// The lock file of the guard of the school's data (data_guard.h), which a
// guarded folder holds: no part of what is copied, compared or counted.
inline constexpr const char* kGuardFile = ".vardelio-data.lock";

// "<path>: <the system's reason>".
std::string failureAt(const fs::path& path, int error);

void syncFile(const fs::path& file);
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
void writeSynced(const fs::path& file, const std::string& text);
// Deletes a file; nothing to do when it is not there.
void removeFile(const fs::path& file);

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
    OwnerOnly, // readable and writable by their owner alone
};

// Copies the folder `from` to `to`, which must not exist: its folders,
// regular files and links, hidden ones included (a guard's lock file left
// out), with their times and the permissions `modes` says. `made` is called
// once `to` is made, before anything is copied into it. Every file and
// folder of the copy is on the disk when it returns.
void copyTree(const fs::path& from, const fs::path& to, Modes modes = Modes::Kept,
    const std::function<void()>& made = {});
// Copies one regular file to `to`, which must not exist, with its mode and
// time; on the disk when it returns.
void copyFile(const fs::path& from, const fs::path& to, Modes modes = Modes::Kept);

// The first difference between two folders (a name only one holds, another
// kind, content or link target, and another mode when `compareModes`), in
// words; nothing when they hold the same. A guard's lock file is no
// difference.
std::optional<std::string> firstDifference(
    const fs::path& a, const fs::path& b, bool compareModes = true);
// Whether two regular files hold the same bytes.
bool sameBytes(const fs::path& a, const fs::path& b);

// Deletes a file or a folder with everything in it, never following a link;
// nothing to do when it is not there.
void removeTree(const fs::path& path);

// Renames in one step, then syncs the folders of both names, so that the new
// name is on the disk when it returns.
void renameSynced(const fs::path& from, const fs::path& to);
// Renames in one step unless something has the name `to` already (false
// then), and syncs as renameSynced does.
bool renameIfFree(const fs::path& from, const fs::path& to);
// Puts the folder `from` in place of the folder `to`, which holds nothing
// but a guard's lock file, so that `to` names a folder at every instant:
// the two are exchanged in one step and the empty one, now named `from`, is
// deleted. Where the disk cannot exchange, `to`'s lock file is deleted and
// `from` renamed onto the empty `to`, also in one step.
void replaceEmptyFolder(const fs::path& from, const fs::path& to);

// A file's SHA-256, in hexadecimal.
std::string sha256Of(const fs::path& file);

// The names in a folder, hidden ones included, without "." and "..".
std::vector<std::string> namesIn(const fs::path& folder);

// Whether a folder holds nothing, or nothing but a guard's lock file.
bool holdsNothing(const fs::path& folder);
// The regular files under a folder, a guard's lock file left out.
int countFiles(const fs::path& folder);
// The bytes the regular files under a folder hold.
std::uintmax_t bytesUnder(const fs::path& folder);
// "3.2 MB", "512 KB", "12 bytes".
std::string sizeInWords(std::uintmax_t bytes);
// The latest time any regular file under a folder was changed.
fs::file_time_type lastChange(const fs::path& folder);
// A file time as the run prints it: "2026-12-14 08:05".
std::string localTime(fs::file_time_type time);

// What lies at `path` itself, a last link not followed: a dangling link
// exists, and a link to a folder is a link, not a folder.
bool somethingAt(const fs::path& path);
bool isLink(const fs::path& path);
bool isFolder(const fs::path& path);
bool isRegularFile(const fs::path& path);

} // namespace program_folder
