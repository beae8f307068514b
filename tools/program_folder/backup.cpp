/*
 * Makes, checks and puts back backups of the school's data folder, each a folder holding a copy
 * named data_folder and a list of SHA-256 checksums over its files. Making and restoring both take
 * the tool lock and the program lock on the program folder first, and then settle a restore an
 * earlier run left cut off, so no other run works on the same folders meanwhile. Each builds its
 * result under a hidden name, compares it with its source, and only then renames it into place, so
 * a run stopped midway leaves a hidden leftover that the next run deletes or finishes. checkBackup
 * checks a backup before it is restored, and also checks each new backup before it gets its final
 * name.
 */
#include "program_folder/backup.h"

#include "program_folder/database_files.h"
#include "program_folder/locks.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace program_folder {

namespace {

const char* const kBackupName = "vardelio-backup-";
const char* const kUnfinishedBackupEnd = ".partial";

// "2026-12-14-0805": to the minute, as a user names a backup.
std::string nowStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    ::localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M", &parts);
    return text;
}

// Where a restore copies a backup, and where the copy waits, whole, to take
// the data folder's place: beside the data folder.
fs::path restoringCopy(const fs::path& data)
{
    return data.parent_path() / ("." + data.filename().string() + ".restoring");
}

fs::path restoredCopy(const fs::path& data)
{
    return data.parent_path() / ("." + data.filename().string() + ".restored");
}

// Every regular file under `root`, by its path under it.
void filesUnder(const fs::path& root, const fs::path& under, std::vector<std::string>& files)
{
    for (const std::string& name : namesIn(root / under)) {
        const fs::path path = under / name;
        if (isFolder(root / path))
            filesUnder(root, path, files);
        else
            files.push_back(path.string());
    }
}

// Renames `from` to the first free name of `start` + `end`, `start` + "-2" +
// `end` and so on; returns the name taken.
fs::path renameToFreeName(const fs::path& from, const std::string& start, const std::string& end)
{
    // n counts up until renameIfFree takes a name: a second backup made in the same minute as the
    // first gets the stamp followed by "-2".
    for (int n = 1;; ++n) {
        const fs::path to = start + (n == 1 ? std::string() : "-" + std::to_string(n)) + end;
        if (renameIfFree(from, to))
            return to;
    }
}

// Locks the program folder against the program and the other tools; throws
// when the program is open.
struct FolderLocks
{
    std::unique_ptr<QLockFile> tools;
    std::unique_ptr<QLockFile> program;
};

// A null program lock is taken to mean the program has the folder open; the tool lock stays held,
// through the returned struct, until the caller's locks go out of scope.
FolderLocks lockFolder(const fs::path& folder, const std::string& why)
{
    FolderLocks locks;
    locks.tools = takeToolLock(folder);
    locks.program = takeProgramLock(folder);
    if (!locks.program)
        throw StepFailed("The program is open from " + folder.string()
            + ": close it and run this again, " + why);
    return locks;
}

} // namespace

fs::path makeBackup(const fs::path& folder, const fs::path& destination)
{
    std::error_code error;
    const fs::path place = fs::canonical(destination, error);
    // The destination is resolved through links and must be a folder this process may both write
    // in and enter, which creating the unfinished folder inside it needs.
    if (error || !isFolder(place) || ::access(place.c_str(), W_OK | X_OK) != 0)
        throw StepFailed("Nothing was backed up: " + destination.string()
            + " is not a folder you may write. Connect the disk or USB stick and name a folder "
              "on it.");
    const FolderLocks locks
        = lockFolder(folder, "so that the backup holds the school's data as it stands.");
    // Runs only once the locks are held, so a .restoring or .restored copy seen here was left by a
    // run that was cut off, not by one still working.
    settleCutOffRestore(folder);
    const fs::path data = schoolDataFolder(folder);
    if (!holdsDatabase(data))
        throw StepFailed(
            "Nothing was backed up: " + data.string() + " holds no database of the school.");
    // Backups that a cut-off run left unfinished: never named as a backup.
    for (const std::string& name : namesIn(place)) {
        // The name must start with a dot and the backup prefix and end in .partial, and no live
        // run may hold its lock; only such folders are deleted.
        if (name.starts_with(std::string(".") + kBackupName) && name.ends_with(kUnfinishedBackupEnd)
            && isFolder(place / name) && !FolderLock::held(place / name)) {
            removeTree(place / name);
            say("Deleted " + (place / name).string()
                + ", a backup that was cut off before it was whole.");
        }
    }
    const std::string stamp = nowStamp();
    // The process id keeps apart two runs that start in the same minute, and the leading dot keeps
    // the folder out of plain listings until it is renamed.
    const fs::path unfinished = place
        / ("." + std::string(kBackupName) + stamp + "-" + std::to_string(::getpid())
            + kUnfinishedBackupEnd);
    if (::mkdir(unfinished.c_str(), 0700) != 0)
        throw StepFailed("Nothing was backed up: " + failureAt(unfinished, errno));
    // Held while the backup is made: another backup to the same place does
    // not take it for one a cut-off run left.
    const FolderLock inUse(unfinished);
    try {
        copyTree(data, unfinished / "data_folder", Modes::KeptWherePossible);
        // The copy is compared with the live data before any checksum is written, so the checksums
        // describe data already found to match.
        if (const auto difference = firstDifference(data, unfinished / "data_folder", false))
            throw StepFailed("the copy did not match the data folder (" + *difference + ")");
        std::vector<std::string> files;
        filesUnder(unfinished, "data_folder", files);
        std::string sums;
        // Each line is the 64-character hash, two spaces, then the path under the backup, which is
        // the line format checkBackup parses.
        for (const std::string& file : files)
            sums += sha256Of(unfinished / file) + "  " + file + "\n";
        writeSynced(unfinished / kChecksums, sums);
        syncFolder(unfinished);
        // Reading the finished backup back through checkBackup proves the written list and the
        // copied files agree before the backup gets a visible name.
        if (const auto problem = checkBackup(unfinished))
            throw StepFailed(*problem);
    } catch (const StepFailed& failure) {
        // Any failed step deletes the unfinished folder, so only a whole backup ever carries the
        // final name.
        removeTree(unfinished);
        throw StepFailed(
            "Nothing was backed up: " + std::string(failure.what()) + ". The data is unchanged.");
    }
    return renameToFreeName(unfinished, (place / kBackupName).string() + stamp, "");
}

std::optional<std::string> checkBackup(const fs::path& backup)
{
    const fs::path data = backup / "data_folder";
    if (!isFolder(data))
        return backup.string() + " holds no data_folder";
    std::ifstream in(backup / kChecksums);
    if (!in)
        return backup.string() + " holds no list of checksums (" + kChecksums + ")";
    std::map<std::string, std::string> listed;
    std::string line;
    while (std::getline(in, line)) {
        // A line must be a 64-character sum, two spaces, and a name of at least one character: 64
        // + 2 + 1 = 67 characters at the least.
        if (line.size() < 67 || line.compare(64, 2, "  ") != 0)
            return std::string(kChecksums) + " holds a line that is no checksum: " + line;
        const std::string file = line.substr(66);
        const fs::path path(file);
        // A listed path counts only if it is relative, starts with data_folder and holds no ".."
        // part, so reading it cannot touch files outside the backup.
        bool inside = !path.is_absolute() && path.begin()->string() == "data_folder";
        for (const auto& part : path)
            inside = inside && part != "..";
        if (!inside)
            return std::string(kChecksums) + " names a file outside the backup: " + file;
        listed[file] = line.substr(0, 64);
    }
    if (!listed.contains("data_folder/vardelio.db"))
        return "the backup holds no database (data_folder/vardelio.db)";
    std::vector<std::string> files;
    filesUnder(backup, "data_folder", files);
    // Listed files and files on disk are checked both ways: an extra file fails here, and a listed
    // file that is gone fails below.
    for (const std::string& file : files) {
        if (!listed.contains(file))
            return (backup / file).string() + " is not in its list of checksums";
    }
    for (const auto& [file, sum] : listed) {
        if (!isRegularFile(backup / file))
            return (backup / file).string() + " is missing";
        if (sha256Of(backup / file) != sum)
            return (backup / file).string()
                + " does not match its checksum: it changed or was damaged";
    }
    return std::nullopt;
}

fs::path restoreBackup(const fs::path& backup, const fs::path& folder)
{
    if (const auto problem = checkBackup(backup))
        throw StepFailed("Nothing was changed: " + backup.string() + " is not a whole backup ("
            + *problem + ").");
    const FolderLocks locks = lockFolder(folder, "so that the backup can be put back.");
    settleCutOffRestore(folder);
    const fs::path data = schoolDataFolder(folder);
    const fs::path copying = restoringCopy(data);
    const fs::path copied = restoredCopy(data);
    // The school's records are for its staff alone, whatever the disk the
    // backup lay on kept of their permissions.
    copyTree(backup / "data_folder", copying, Modes::OwnerOnly);
    if (const auto difference = firstDifference(backup / "data_folder", copying, false)) {
        removeTree(copying);
        throw StepFailed("Nothing was changed: the copy of " + backup.string()
            + " did not match it (" + *difference + ").");
    }
    // Renaming .restoring to .restored marks the copy as whole, which is what settleCutOffRestore
    // relies on to choose between deleting a leftover and finishing with it.
    renameSynced(copying, copied);
    fs::path aside;
    // An empty returned path tells the caller there was no data folder to set aside.
    if (somethingAt(data))
        aside = renameToFreeName(data, data.string() + ".before-restore-" + nowStamp(), "");
    renameSynced(copied, data);
    return aside;
}

void settleCutOffRestore(const fs::path& folder)
{
    const fs::path data = whereDataFolderLeads(folder);
    const fs::path copying = restoringCopy(data);
    const fs::path copied = restoredCopy(data);
    // A .restoring copy was cut off before it was known to be whole, so it is always deleted.
    if (somethingAt(copying)) {
        removeTree(copying);
        syncFolder(copying.parent_path());
        say("Deleted " + copying.string()
            + ", an unfinished copy of a backup left by putting it back, which was cut off "
              "before it changed anything.");
    }
    if (!somethingAt(copied))
        return;
    // If the data folder is still there, the cut-off run never moved it aside, so the whole copy
    // is dropped and the data stays as it was.
    if (somethingAt(data)) {
        removeTree(copied);
        syncFolder(copied.parent_path());
        say("Deleted " + copied.string()
            + ", a copy of a backup left by putting it back, which was cut off before it "
              "changed anything: "
            + data.string() + " is as it was. Put the backup back again if you still want it.");
        return;
    }
    // With no data folder, the cut-off run had already moved it aside, so the whole copy takes its
    // place.
    renameSynced(copied, data);
    say("Finished putting back a backup, which was cut off: " + data.string()
        + " now holds it, and what it held before lies beside it (" + data.filename().string()
        + ".before-restore-…).");
}

} // namespace program_folder
