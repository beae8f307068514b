#include "core/program_folder/door/data_place.h"

#include "core/program_folder/door/data_guard.h"
#include "core/program_folder/door/database_files.h"
#include "core/program_folder/door/locks.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace program_folder {

namespace {

using Identity = std::pair<dev_t, ino_t>;

// The folders a path lies in, itself first, each by its device and inode,
// as far up as they exist; links followed.
std::vector<Identity> chainOf(const fs::path& path)
{
    std::error_code error;
    fs::path at = fs::weakly_canonical(fs::absolute(path), error);
    if (error)
        at = fs::absolute(path).lexically_normal();
    std::vector<Identity> chain;
    for (;;) {
        struct stat info;
        if (::stat(at.c_str(), &info) == 0)
            chain.emplace_back(info.st_dev, info.st_ino);
        else
            chain.emplace_back(0, 0);
        if (at == at.parent_path())
            break;
        at = at.parent_path();
    }
    return chain;
}

// Whether `inner`'s chain reaches `outer`'s first folder.
bool reaches(const std::vector<Identity>& inner, const std::vector<Identity>& outer)
{
    const Identity top = outer.front();
    if (top == Identity(0, 0))
        return false;
    for (const Identity& at : inner) {
        if (at == top)
            return true;
    }
    return false;
}

// "/disk/school/" names the folder "/disk/school": a link written with a
// trailing slash leads to the same folder, whose name is its last part.
fs::path withoutTrailingSlash(fs::path path)
{
    while (path.has_parent_path() && path.filename().empty() && path != path.root_path())
        path = path.parent_path();
    return path;
}

// Where the link `link` leads, through every link on the way, as far as a
// name that is no link: the folder, or where a missing one would be (a link
// at the end of a chain whose target is gone). Each link leads from the
// folder it lies in; folders on the way are resolved. Empty when the chain
// does not end (a loop) or cannot be read.
fs::path endOfLinks(fs::path link)
{
    // As many links as the system itself follows on one path.
    for (int followed = 0; followed < 40; ++followed) {
        std::error_code error;
        const fs::path target = fs::read_symlink(link, error);
        if (error)
            return {};
        fs::path next = withoutTrailingSlash(
            (target.is_absolute() ? target : link.parent_path() / target).lexically_normal());
        const fs::path folder = fs::weakly_canonical(next.parent_path(), error);
        if (error)
            return {};
        next = folder / next.filename();
        if (!isLink(next))
            return next;
        link = next;
    }
    return {};
}

} // namespace

fs::path DataPlace::beside(const std::string& mark) const
{
    return folder.parent_path() / ("." + folder.filename().string() + mark);
}

void throwUnreachable(const DataPlace& place)
{
    std::error_code error;
    const fs::path target = fs::read_symlink(place.named, error);
    const fs::path first
        = (target.is_absolute() ? target : place.named.parent_path() / target).lexically_normal();
    // Through every link of a chain: the folder the last one leads to is the
    // one that cannot be reached, and named.
    const fs::path end = endOfLinks(place.named);
    const fs::path reached = end.empty() ? first : end;
    std::string way = place.named.string() + " is a link to " + target.string();
    if (!end.empty() && end != withoutTrailingSlash(first))
        way += ", which leads on to " + end.string();
    if (const auto barrier = common::barrierOnWayTo(reached); barrier && !barrier->ownersOwn()) {
        DataProblem problem(DataProblem::MayNotEnter, place.named,
            way + ", which this account (" + GuardHolder::thisAccount() + ") may not reach: "
                + barrier->described() + ". " + common::kSharingAdvice + " Then run this again.",
            reached);
        problem.holder.account = common::accountName(barrier->owner);
        problem.barrier = barrier;
        throw problem;
    }
    // The folder it would lie in is there: the disk is not connected (its
    // mount point is left empty), or the folder was moved, renamed or
    // deleted. Copies earlier restores
    // set aside beside it are named, but none is offered in its place: no
    // restore's record says one holds the school's latest data (a school
    // renamed away by hand leaves an older copy just so).
    if (!end.empty() && isFolder(end.parent_path())) {
        DataPlace missing = place;
        missing.folder = end;
        const std::vector<fs::path> copies = missing.setAsideByRestores();
        std::string text = way + ", which is not there in " + end.parent_path().string()
            + ": connect the disk it lies on, if it is not connected; if it is, the folder was "
              "moved, renamed or deleted.";
        if (!copies.empty()) {
            text += " Copies earlier restores set aside lie beside it, though no restore's "
                    "record names one as the school's latest data:";
            for (const fs::path& copy : copies)
                text += "\n  " + copy.string();
            text += "\nIf the school's data was not moved elsewhere, the newest of them holds "
                    "what the school had before a restore: look into it before putting it in "
                    "place.\n";
        } else {
            text += " ";
        }
        text += "Put the school's data back at " + end.string()
            + ", or mend the link, then run this again.";
        DataProblem problem(DataProblem::Missing, place.named, text, reached);
        problem.unrecordedCopies = copies;
        throw problem;
    }
    throw DataProblem(DataProblem::Unreachable, place.named,
        way
            + (end.empty() ? ", a chain of links that never ends"
                           : ", which is not a folder that can be reached")
            + ": connect the disk it lies on or mend the link, then run this again.",
        reached);
}

bool isBackupFolder(const fs::path& folder)
{
    return isRegularFile(folder / kChecksums) && isFolder(folder / kDataFolderName);
}

std::vector<fs::path> DataPlace::setAsideByRestores() const
{
    std::vector<fs::path> copies;
    const fs::path parent = folder.parent_path();
    const std::string start = folder.filename().string() + kBeforeRestoreMark;
    for (const std::string& name : namesIn(parent)) {
        if (name.starts_with(start) && isFolder(parent / name))
            copies.push_back(parent / name);
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

DataPlace locateData(const fs::path& programFolder)
{
    DataPlace place;
    place.programFolder = fs::absolute(programFolder).lexically_normal();
    if (place.programFolder.filename().empty())
        place.programFolder = place.programFolder.parent_path();
    place.named = place.programFolder / kDataFolderName;
    place.linked = isLink(place.named);
    std::error_code error;
    if (place.linked) {
        if (fs::read_symlink(place.named, error).empty() && error)
            throw StepFailed(failureAt(place.named, error.value()));
        // Through a chain of links (data_folder -> /srv/current ->
        // /srv/school) as through one: the data lies where the last leads.
        place.folder = endOfLinks(place.named);
        if (place.folder.empty())
            throwUnreachable(place);
        // A folder missing where a backup was being put back in its place,
        // or data moved in (the step was cut off), or where a restore set it
        // aside: the settling finishes it, or says what became of it and
        // where the data lies.
        const bool beingReplaced = isFolder(place.restored()) || isFolder(place.restoring())
            || isFolder(place.moving()) || somethingAt(place.restoreRecord());
        if (!isFolder(place.folder) && !(beingReplaced && !somethingAt(place.folder)))
            throwUnreachable(place);
        place.folder = withoutTrailingSlash(fs::weakly_canonical(place.folder, error));
        if (error)
            throwUnreachable(place);
        return place;
    }
    if (somethingAt(place.named) && !isFolder(place.named))
        throw DataProblem(DataProblem::NotAFolder, place.named,
            place.named.string()
                + " is neither a folder nor a link to one: the school's data cannot lie there. "
                  "Move it aside (rename it) and run this again.");
    // The program folder itself may be reached through links.
    place.folder = fs::weakly_canonical(place.named, error);
    if (error)
        place.folder = place.named;
    return place;
}

Nesting nestingOf(const fs::path& first, const fs::path& second)
{
    const std::vector<Identity> one = chainOf(first);
    const std::vector<Identity> two = chainOf(second);
    if (one.front() != Identity(0, 0) && one.front() == two.front())
        return Nesting::Same;
    if (reaches(one, two))
        return Nesting::FirstInsideSecond;
    if (reaches(two, one))
        return Nesting::SecondInsideFirst;
    return Nesting::Apart;
}

namespace {

// The folders of the system: none of them holds the school's data, and
// nothing inside those that the system fills does either.
const char* const kSystemFolders[] = { "/", "/bin", "/boot", "/dev", "/etc", "/home", "/lib",
    "/lib32", "/lib64", "/libx32", "/media", "/mnt", "/opt", "/proc", "/root", "/run", "/sbin",
    "/srv", "/sys", "/tmp", "/usr", "/var" };
const char* const kSystemTrees[] = { "/bin", "/boot", "/dev", "/etc", "/lib", "/lib32", "/lib64",
    "/libx32", "/proc", "/sbin", "/sys", "/usr" };

// What only a program folder holds: the program, its tools, the list of its
// own files, its lock, its data folder.
const char* const kProgramFolderMarks[] = { kProgramName, kBackupTool, kMakerTool, kTemplatesRecord,
    kProgramFilesList, kProgramLockFile, kDataFolderName };
// What only a school's data folder holds: its database, its guard.
const char* const kSchoolDataMarks[] = { kDatabaseName, kGuardFile };
// The folders the computer empties when it starts (/dev/shm lies in /dev,
// which is refused).
const char* const kEmptiedAtStart[] = { "/tmp", "/run" };

// The home folders of the accounts of this computer, and this process's.
std::vector<fs::path> homeFolders()
{
    std::vector<fs::path> homes;
    if (const char* home = std::getenv("HOME"); home && *home)
        homes.emplace_back(home);
    ::setpwent();
    while (const passwd* user = ::getpwent()) {
        if (user->pw_dir && *user->pw_dir)
            homes.emplace_back(user->pw_dir);
    }
    ::endpwent();
    return homes;
}

// The nearest folder at or above `path` that exists.
fs::path existingPart(fs::path path)
{
    while (!somethingAt(path) && path.has_parent_path() && path != path.parent_path())
        path = path.parent_path();
    return path;
}

// Whether the file `file` holds a line that starts with `start`, read as far
// as `most` bytes.
bool holdsLineStarting(const fs::path& file, std::string_view start, std::size_t most)
{
    if (!isRegularFile(file))
        return false;
    std::ifstream in(file);
    std::string line;
    std::size_t read = 0;
    while (read < most && std::getline(in, line)) {
        read += line.size() + 1;
        const std::size_t text = line.find_first_not_of(" \t");
        if (text != std::string::npos && line.compare(text, start.size(), start) == 0)
            return true;
    }
    return false;
}

// Whether `folder` is this program's source folder: its CMakeLists.txt
// makes the project and it holds the script that starts the program. A
// folder that is merely kept in git (a home folder with its settings) is
// not one.
bool isProgramSource(const fs::path& folder)
{
    return isRegularFile(folder / "scripts" / "run.sh")
        && holdsLineStarting(folder / "CMakeLists.txt", "project(vardelio", 64 << 10);
}

// Whether `folder` is a build of this program: CMake's cache of this
// project, or a cache beside the list of the program's files the build
// writes. A stray CMakeCache.txt is not one.
bool isProgramBuild(const fs::path& folder)
{
    const fs::path cache = folder / "CMakeCache.txt";
    return isRegularFile(cache)
        && (somethingAt(folder / kProgramFilesList)
            || holdsLineStarting(cache, "CMAKE_PROJECT_NAME:STATIC=vardelio", 16 << 20));
}

bool holdsAny(const std::set<std::string>& names, const auto& marks)
{
    for (const char* mark : marks) {
        if (names.contains(mark))
            return true;
    }
    return false;
}

// The names in the folder `folder` (opened without following a link), and
// those of them that are folders; false when it cannot be read.
bool readFolder(
    const fs::path& folder, std::set<std::string>& names, std::vector<std::string>& folders)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        names.insert(name);
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info;
            isDir = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISDIR(info.st_mode);
        }
        if (isDir)
            folders.push_back(name);
    }
    ::closedir(dir);
    return true;
}

// What lies in `folder` that is no part of a school's data, looked for
// level by level (the nearest first), links never followed, stopping at the
// first find. A folder in it that this account may not read may hold
// another school: refused unless `unreadable` passes it over. The data
// folder's own guard file is not counted against the bound: a folder at the
// bound is the same folder once the program has opened it.
std::optional<NeverData> foreignContent(const fs::path& folder, Unreadable unreadable)
{
    std::deque<fs::path> waiting { folder };
    long entries = 0;
    while (!waiting.empty()) {
        const fs::path at = std::move(waiting.front());
        waiting.pop_front();
        std::set<std::string> names;
        std::vector<std::string> folders;
        if (!readFolder(at, names, folders)) {
            // A disk's own lost+found, where data_folder is a link to the top
            // of a disk, is the system's and never holds a school.
            const bool systemsOwn = at.parent_path() == folder && at.filename() == "lost+found";
            if (unreadable == Unreadable::Refused && at != folder && !systemsOwn
                && common::barrierAt(at, common::Barrier::Read))
                return NeverData { NeverData::HoldsUnreadable, at };
            continue;
        }
        entries += long(names.size()) - (at == folder && names.contains(kGuardFile) ? 1 : 0);
        if (at == folder) {
            for (const char* mark : kProgramFolderMarks) {
                if (names.contains(mark))
                    return NeverData { NeverData::ProgramFiles, folder / mark };
            }
        } else {
            if (names.contains("CMakeCache.txt") && isProgramBuild(at))
                return NeverData { NeverData::HoldsBuild, at };
            if (names.contains("CMakeLists.txt") && isProgramSource(at))
                return NeverData { NeverData::HoldsCheckout, at };
            // A backup holds a copy of a data folder, as a program folder
            // does its own: it is told as what it is.
            if (names.contains(kChecksums) && isBackupFolder(at))
                return NeverData { NeverData::HoldsBackup, at };
            if (holdsAny(names, kProgramFolderMarks))
                return NeverData { NeverData::HoldsProgramFolder, at };
            if (holdsAny(names, kSchoolDataMarks))
                return NeverData { NeverData::HoldsSchoolData, at };
        }
        if (entries > NeverData::kMostEntries)
            return NeverData { NeverData::TooFull, folder };
        for (const std::string& name : folders)
            waiting.push_back(at / name);
    }
    return std::nullopt;
}

} // namespace

std::string NeverData::described(const fs::path& folder) const
{
    const bool itself = at == folder;
    switch (kind) {
    case SystemFolder:
        return at == "/" ? "is the root folder /"
                         : "is a system folder" + (itself ? std::string() : " " + at.string());
    case InSystemFolder:
        return "lies in the system's folder " + at.string();
    case HomeFolder:
        return "is a home folder" + (itself ? std::string() : " " + at.string());
    case HoldsHomeFolder:
        return "holds the home folder " + at.string();
    case InCheckout:
        return (itself ? std::string("is the program's source folder")
                       : "lies inside the program's source folder " + at.string())
            + ": cleaning or deleting that folder would delete the school's data with it";
    case InBuild:
        return (itself ? std::string("is a build of the program")
                       : "lies inside the build " + at.string())
            + ": deleting the build would delete the school's data with it";
    case HoldsCheckout:
        return "holds the program's source folder " + at.string();
    case HoldsBuild:
        return "holds the build " + at.string();
    case ProgramFiles:
        return "holds " + at.string() + ", which belongs to a program folder";
    case HoldsProgramFolder:
        return itself ? "is the program folder " + at.string() + " itself"
                      : "holds the program folder " + at.string();
    case HoldsSchoolData:
        return "holds " + at.string() + ", the data folder of a school";
    case TooFull:
        return "holds more than " + std::to_string(kMostEntries)
            + " files and folders, far more than any school's data";
    case InBackup:
        return (itself ? std::string("is a backup") : "lies in the backup " + at.string())
            + ", a copy of a school's data that " + kBackupTool
            + " made: the program never works in a backup, which would then no longer be that "
              "copy";
    case HoldsBackup:
        return "holds the backup " + at.string() + ", a copy of a school's data that " + kBackupTool
            + " made";
    case HoldsUnreadable: {
        std::string text = "holds the folder " + at.string() + ", which this account ("
            + GuardHolder::thisAccount()
            + ") may not read, so whether it holds another school's data cannot be told";
        if (const auto barrier = common::barrierAt(at, common::Barrier::Read))
            text += " (" + barrier->described() + ")";
        return text;
    }
    }
    return {};
}

bool NeverData::holdsSomething() const
{
    switch (kind) {
    case HoldsHomeFolder:
    case HoldsCheckout:
    case HoldsBuild:
    case ProgramFiles:
    case HoldsProgramFolder:
    case HoldsSchoolData:
    case TooFull:
    case HoldsUnreadable:
    case HoldsBackup:
        return true;
    default:
        return false;
    }
}

std::optional<fs::path> NeverData::programsDataFolder(const DataPlace& place) const
{
    const fs::path program = kind == ProgramFiles ? place.folder
        : kind == HoldsProgramFolder              ? at
                                                  : fs::path();
    if (program.empty() || program == place.programFolder || !isFolder(program / kDataFolderName))
        return std::nullopt;
    return program / kDataFolderName;
}

namespace {

// Where a backup found in the data folder is moved out to: beside the data
// folder, on the same disk, where this account may write there (in the
// program folder, unless data_folder is a link), else in the program
// folder, which is this account's own; a name nothing has yet. A data
// folder that is itself a backup (copied in by hand) is named for the
// backup and where it lay.
fs::path outOfData(const DataPlace& place, const fs::path& backup)
{
    const fs::path beside = place.folder.parent_path();
    const fs::path into = ::access(beside.c_str(), W_OK | X_OK) == 0 ? beside : place.programFolder;
    const std::string name = backup == place.folder
        ? std::string(kBackupTool) + "-from-" + kDataFolderName
        : backup.filename().string();
    return firstFreeName(
        (into / name).string(), [](const fs::path& free) { return !somethingAt(free); });
}

// The backups in the data folder: the one the look found, and every other
// one among the data folder's own entries.
std::vector<fs::path> backupsIn(const DataPlace& place, const fs::path& found)
{
    std::vector<fs::path> backups { found };
    if (!isFolder(place.folder))
        return backups;
    for (const std::string& name : namesIn(place.folder)) {
        const fs::path entry = place.folder / name;
        if (entry != found && isBackupFolder(entry))
            backups.push_back(entry);
    }
    return backups;
}

// Of the backups, the one copied into the data folder last: copying or
// moving a folder there sets the time its inode changed, which no copy keeps
// from the original.
fs::path copiedInLast(const std::vector<fs::path>& backups)
{
    fs::path last = backups.front();
    struct timespec latest = {};
    for (const fs::path& backup : backups) {
        struct stat info;
        if (::lstat(backup.c_str(), &info) != 0)
            continue;
        if (std::tie(info.st_ctim.tv_sec, info.st_ctim.tv_nsec)
            > std::tie(latest.tv_sec, latest.tv_nsec)) {
            latest = info.st_ctim;
            last = backup;
        }
    }
    return last;
}

// Puts `backup` back as the school's data with this program folder's own
// backup tool: a backup is put back, never linked into or worked in.
std::string restoreWithOwnTool(const DataPlace& place, const fs::path& backup)
{
    return shellQuoted(place.programFolder / kBackupTool) + " " + kRestoreOption + " "
        + shellQuoted(backup);
}

// The commands, each on a line of its own, set in from the sentence.
std::string commandLines(const std::vector<std::string>& commands)
{
    std::string lines;
    for (const std::string& command : commands)
        lines += "\n  " + command;
    return lines;
}

// "Nothing was done: " and which folder was refused, ready for the rule:
// "the school's data folder D " or "D leads to F, which ".
std::string refusedFolder(const DataPlace& place)
{
    if (place.linked)
        return "Nothing was done: " + place.named.string() + " leads to " + place.folder.string()
            + ", which ";
    return "Nothing was done: the school's data folder " + place.named.string()
        + (place.folder == place.named ? std::string() : " (" + place.folder.string() + ")") + " ";
}

const char* const kOwnFolder = "a folder that holds nothing but the school's data";
const char* const kRunAgain = "Then run this again.";
const char* const kAlone = "A data folder holds the school's data alone";

// What the school is told when the program folder has no backup tool yet.
std::string refreshFirstInWords()
{
    return std::string("This program folder does not hold its backup tool yet: run the refresh "
                       "first (bash scripts/run.sh in the program's source folder), which puts "
                       "the program's own files there, ")
        + kBackupTool
        + " among them, without touching the school's data, and then says what to run.";
}

// Backups moved out of the data folder, and the one put back.
std::string backupsOutInWords(const NeverData::Remedy& remedy, const DataPlace& place)
{
    if (remedy.refreshFirst)
        return refreshFirstInWords();
    if (remedy.moved == place.folder)
        return "Move the backup out of the program folder's data folder, and put it back with "
               "this program folder's backup tool, which copies it into a data folder of the "
               "school's own and leaves the backup as it is:"
            + commandLines(remedy.commands) + commandLines({ remedy.restore }) + "\n" + kRunAgain;
    const bool several = remedy.backups.size() > 1;
    return kAlone + std::string(", and a backup belongs on a USB stick or another disk: move ")
        + (several ? "them" : "it") + " out of the data folder:" + commandLines(remedy.commands)
        + "\n" + kRunAgain + "\nTo make the school's data what the backup "
        + (several ? "copied in last, " + remedy.moved.filename().string() + ", " : std::string())
        + "holds, put it back with this program folder's backup tool, which copies it into the "
          "data folder and leaves the backup as it is:"
        + commandLines({ remedy.restore });
}

// A program folder that lies where the school's data cannot.
std::string ownProgramFolderInWords(const NeverData& why, const DataPlace& place)
{
    const std::string keep = "Keep the program folder " + place.programFolder.string();
    const std::string where
        = std::string("bash scripts/run.sh keeps it in ") + kDefaultProgramFolder;
    if (why.kind == NeverData::InBackup)
        return keep + " out of the backup, in a folder of your own (" + where
            + "), and put the backup back with that program folder's backup tool (" + kBackupTool
            + " " + kRestoreOption
            + ", see \"Backing up and putting a backup back\" in the README).";
    return keep + " in a folder of your own (" + where
        + "; VARDELIO_PROGRAM_FOLDER names another), then run this again.";
}

// A data_folder link led elsewhere.
std::string linkInWords(
    const NeverData& why, const NeverData::Remedy& remedy, const DataPlace& place)
{
    if (remedy.step == NeverData::Remedy::LinkToSchoolData)
        return (why.kind == NeverData::HoldsSchoolData
                       ? "If " + remedy.linkTo.string()
                           + " is the school's data, make the link lead to it:"
                       : std::string("If the school's data is that program folder's, make the "
                                     "link lead to its data folder:"))
            + commandLines(remedy.commands) + "\nOtherwise make " + place.named.string()
            + " a link to " + kOwnFolder + ". " + kRunAgain;
    std::string text = "The school's data needs a folder of its own: make " + place.named.string()
        + " a link to " + kOwnFolder;
    if (remedy.refreshFirst)
        return text + ". " + refreshFirstInWords();
    if (remedy.commands.empty())
        text += ".";
    else
        text += std::string(", or, for ")
            + (why.kind == NeverData::InBackup ? "the school's data" : "a new school")
            + " in the program folder itself, delete the link (only the link goes):"
            + commandLines(remedy.commands);
    text += std::string("\n") + kRunAgain;
    if (!remedy.restore.empty())
        text += "\nTo make the school's data what the backup holds, put it back with this program "
                "folder's backup tool, which copies it into the data folder and leaves the backup "
                "as it is:"
            + commandLines({ remedy.restore });
    return text;
}

// The remedy in the tools' words.
std::string remedyInWords(
    const NeverData& why, const NeverData::Remedy& remedy, const DataPlace& place)
{
    using Remedy = NeverData::Remedy;
    switch (remedy.step) {
    case Remedy::MoveOut:
        return kAlone + std::string(": move ")
            + (why.kind == NeverData::TooFull ? std::string("what is not the school's")
                                              : remedy.moved.string())
            + " out of it, then run this again.";
    case Remedy::AskOwnerToMoveOut:
        return kAlone + std::string(": have ") + remedy.moved.string() + " moved out of it by "
            + (remedy.owner.empty() ? std::string("an administrator")
                                    : "its owner, the account " + remedy.owner)
            + ", then run this again (see \"Sharing one school between accounts\" in the "
              "README).";
    case Remedy::MoveBackupOut:
        return backupsOutInWords(remedy, place);
    case Remedy::OwnProgramFolder:
        return ownProgramFolderInWords(why, place);
    case Remedy::LinkToSchoolData:
    case Remedy::LinkElsewhere:
        return linkInWords(why, remedy, place);
    }
    return {};
}

// A backup in the data folder, or the data folder itself a backup copied in,
// goes out of it first: the restore sets the data folder aside, and never
// works from inside what it sets aside. Each backup found there is moved
// out; the one copied in last is put back.
NeverData::Remedy backupsMovedOut(const DataPlace& place, const fs::path& found)
{
    NeverData::Remedy remedy { .step = NeverData::Remedy::MoveBackupOut };
    remedy.backups = found == place.folder ? std::vector { found } : backupsIn(place, found);
    remedy.moved = copiedInLast(remedy.backups);
    for (const fs::path& backup : remedy.backups) {
        const fs::path out = outOfData(place, backup);
        remedy.commands.push_back("mv -T " + shellQuoted(backup) + " " + shellQuoted(out));
        if (backup == remedy.moved)
            remedy.restore = restoreWithOwnTool(place, out);
    }
    return remedy;
}

// The link is made to lead to a folder of the school's data alone, or
// deleted (only the link goes) where the data is then the program folder's
// own: a new school, or the backup put back there. A school the link leads
// to is kept where it is.
NeverData::Remedy linkedElsewhere(const NeverData& why, const DataPlace& place)
{
    NeverData::Remedy remedy { .step = NeverData::Remedy::LinkElsewhere, .moved = why.at };
    if (why.kind == NeverData::InBackup || !holdsDatabase(place.folder))
        remedy.commands = { "rm " + shellQuoted(place.named) };
    if (why.kind == NeverData::InBackup)
        remedy.restore = restoreWithOwnTool(place, why.at);
    return remedy;
}

// A restore the program folder's backup tool cannot do yet, for want of
// the tool: only the refresh is asked for, which puts it there. None of
// the other commands is given, since without the restore after them they
// would leave the program folder without the school's data.
NeverData::Remedy refreshedFirst(NeverData::Remedy remedy, const DataPlace& place)
{
    if (remedy.restore.empty() || isRegularFile(place.programFolder / kBackupTool))
        return remedy;
    remedy.refreshFirst = true;
    remedy.commands.clear();
    remedy.restore.clear();
    return remedy;
}

} // namespace

NeverData::Remedy NeverData::remedy(const DataPlace& place) const
{
    Remedy remedy { .step = Remedy::MoveOut, .moved = at };
    if (kind == HoldsUnreadable) {
        remedy.step = Remedy::AskOwnerToMoveOut;
        if (const auto barrier = common::barrierAt(at, common::Barrier::Read))
            remedy.owner = common::accountName(barrier->owner);
        return remedy;
    }
    if (kind == HoldsBackup || (kind == InBackup && at == place.folder && !place.linked))
        return refreshedFirst(backupsMovedOut(place, at), place);
    if (!place.linked) {
        if (!holdsSomething())
            remedy.step = Remedy::OwnProgramFolder;
        return remedy;
    }
    const auto programsData = programsDataFolder(place);
    if (kind == HoldsSchoolData || programsData) {
        remedy.step = Remedy::LinkToSchoolData;
        remedy.linkTo = kind == HoldsSchoolData ? at : *programsData;
        remedy.commands
            = { "ln -sfn " + shellQuoted(remedy.linkTo) + " " + shellQuoted(place.named) };
        return remedy;
    }
    return refreshedFirst(linkedElsewhere(*this, place), place);
}

std::string NeverData::refusal(const DataPlace& place) const
{
    return refusedFolder(place) + described(place.folder) + ". "
        + remedyInWords(*this, remedy(place), place);
}

std::optional<NeverData> whyNeverData(
    const DataPlace& place, const KnownFolders& known, Unreadable unreadable)
{
    const fs::path folder = place.folder;
    // The program folder itself, or a folder it lies in: told first, as
    // the nearest cause.
    const Nesting program = nestingOf(place.programFolder, folder);
    if (program == Nesting::Same || program == Nesting::FirstInsideSecond)
        return NeverData { NeverData::HoldsProgramFolder, place.programFolder };
    for (const char* system : kSystemFolders) {
        if (nestingOf(folder, system) == Nesting::Same)
            return NeverData { NeverData::SystemFolder, system };
    }
    for (const char* system : kSystemTrees) {
        if (nestingOf(folder, system) == Nesting::FirstInsideSecond)
            return NeverData { NeverData::InSystemFolder, system };
    }
    for (const fs::path& home : homeFolders()) {
        if (!isFolder(home))
            continue;
        switch (nestingOf(folder, home)) {
        case Nesting::Same:
            return NeverData { NeverData::HomeFolder, home };
        case Nesting::SecondInsideFirst:
            return NeverData { NeverData::HoldsHomeFolder, home };
        default:
            break;
        }
    }
    for (const auto& [where, inside, holds] :
        { std::tuple { known.checkout, NeverData::InCheckout, NeverData::HoldsCheckout },
            std::tuple { known.build, NeverData::InBuild, NeverData::HoldsBuild } }) {
        if (where.empty())
            continue;
        switch (nestingOf(folder, where)) {
        case Nesting::Same:
        case Nesting::FirstInsideSecond:
            return NeverData { inside, where };
        case Nesting::SecondInsideFirst:
            return NeverData { holds, where };
        case Nesting::Apart:
            break;
        }
    }
    for (fs::path at = existingPart(folder);; at = at.parent_path()) {
        if (isBackupFolder(at))
            return NeverData { NeverData::InBackup, at };
        if (isProgramSource(at))
            return NeverData { NeverData::InCheckout, at };
        if (isProgramBuild(at))
            return NeverData { NeverData::InBuild, at };
        if (at == at.parent_path())
            break;
    }
    if (isFolder(folder))
        return foreignContent(folder, unreadable);
    return std::nullopt;
}

LetThrough refuseNeverData(const DataPlace& place, const KnownFolders& known, Unreadable unreadable)
{
    LetThrough through { .folder = place.folder, .unreadable = unreadable };
    struct stat info;
    through.walked = ::lstat(place.folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (through.walked) {
        through.device = info.st_dev;
        through.inode = info.st_ino;
    }
    if (const auto why = whyNeverData(place, known, unreadable))
        throw NeverDataProblem(place, *why);
    return through;
}

bool LetThrough::covers(const DataPlace& place, Unreadable wanted) const
{
    struct stat info;
    return walked && place.folder == folder
        && (unreadable == Unreadable::Refused || wanted == Unreadable::PassedOver)
        && ::lstat(place.folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_dev == device && info.st_ino == inode;
}

std::optional<fs::path> emptiedAtStart(const DataPlace& place)
{
    for (const char* emptied : kEmptiedAtStart) {
        const Nesting nesting = nestingOf(place.folder, emptied);
        if (nesting == Nesting::Same || nesting == Nesting::FirstInsideSecond)
            return fs::path(emptied);
    }
    return std::nullopt;
}

std::optional<std::string> emptiedAtStartWarning(const DataPlace& place)
{
    const auto emptied = emptiedAtStart(place);
    if (!emptied)
        return std::nullopt;
    return "Warning: the school's data in " + place.folder.string() + " lies in "
        + emptied->string()
        + ", which the computer empties when it starts: the data would be lost. Keep it in a "
          "folder that lasts (move it there and make "
        + place.named.string() + " a link to it), and keep a backup.";
}

void refuseAnotherAccountsFolder(const fs::path& folder)
{
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || info.st_uid == ::geteuid())
        return;
    const std::string owner = common::accountName(info.st_uid);
    throw StepFailed("The program folder " + folder.string() + " belongs to the account " + owner
        + ": each user of this computer runs the program from a folder of their own. Run this "
          "as the account "
        + owner + ", or name a folder of your own (VARDELIO_PROGRAM_FOLDER).");
}

bool isMountPoint(const fs::path& folder)
{
    struct statx info;
    if (::statx(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info) == 0
        && (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // A kernel that does not tell: a folder on another device than the
    // folder it lies in.
    struct stat self, parent;
    return ::lstat(folder.c_str(), &self) == 0 && ::stat(folder.parent_path().c_str(), &parent) == 0
        && self.st_dev != parent.st_dev;
}

void refuseMountPoint(
    const DataPlace& place, const std::string& nothingDone, const std::string& then)
{
    if (!isMountPoint(place.folder))
        return;
    const std::string head = nothingDone + ": the school's data folder " + place.folder.string()
        + " is a mount point (a disk of its own), which cannot be set aside or have data put in "
          "its place in one step. Keep the data in a folder on that disk instead: close the "
          "program, ";
    // data_folder itself: the disk must be mounted elsewhere before the name
    // can become a link.
    if (!place.linked)
        throw StepFailed(head
            + "have whoever looks after the computer mount the disk elsewhere rather than on "
            + place.named.string()
            + " (such as /mnt/school-disk, where /etc/fstab mounts it at every start), make a "
              "folder on it such as /mnt/school-disk/school, move the school's data into that "
              "folder, and make "
            + place.named.string()
            + " a link to it (see \"Data on another disk\" in the README); then " + then + ".");
    throw StepFailed(head + "make a folder such as " + shellQuoted(place.folder / "school")
        + ", move what the disk holds of the school's into it, make " + place.named.string()
        + " a link to it, and " + then + ".");
}

} // namespace program_folder
