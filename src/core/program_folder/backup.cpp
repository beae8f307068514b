#include "core/program_folder/backup.h"

#include "core/app/config.h"
#include "core/common/shared_folder.h"
#include "core/program_folder/door/database_files.h"
#include "core/program_folder/door/link_in_data.h"
#include "core/program_folder/door/locks.h"
#include "core/program_folder/door/school_data.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace program_folder {

namespace {

// What the name of every backup's folder starts with.
const std::string kBackupName = backupFolderName("");
// A backup's folder while it is made: ".<its name>-<process>.partial".
const std::string kUnfinishedBackupName = "." + kBackupName;
const std::string kUnfinishedBackupEnd = ".partial";

// Whether `path` is a backup, finished or not: it holds a list of checksums
// and a data folder, or has a backup's name.
bool isBackup(const fs::path& path)
{
    const std::string name = path.filename().string();
    return isBackupFolder(path) || name.starts_with(kBackupName)
        || (name.starts_with(kUnfinishedBackupName) && name.ends_with(kUnfinishedBackupEnd));
}

// The backup `place` lies in, or is; nothing when it lies in none.
std::optional<fs::path> backupHolding(const fs::path& place)
{
    for (fs::path at = place; !at.empty(); at = at.parent_path()) {
        if (isBackup(at))
            return at;
        if (at == at.parent_path())
            break;
    }
    return std::nullopt;
}

// Whether the group of the data folder `data` reads the school: it may enter
// the folder and read it, and read its database. Such a school's backups
// are the group's to read, though the group may no longer write the folder.
bool groupReadsTheSchool(const fs::path& data)
{
    struct stat folder, database;
    return ::stat(data.c_str(), &folder) == 0
        && (folder.st_mode & (S_IRGRP | S_IXGRP)) == (S_IRGRP | S_IXGRP)
        && ::stat((data / kDatabaseName).c_str(), &database) == 0
        && database.st_gid == folder.st_gid && (database.st_mode & S_IRGRP) != 0;
}

// Whether the process that a leftover backup's name gives still runs here.
bool processRuns(const std::string& name)
{
    const size_t end = name.size() - kUnfinishedBackupEnd.size();
    const size_t start = name.rfind('-', end);
    if (start == std::string::npos)
        return false;
    const pid_t pid = pid_t(std::atol(name.substr(start + 1, end - start - 1).c_str()));
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// The program folder locked against the program and the other tools, and
// the school's data opened for `work`: refused while the program is open
// from the folder or from any other on the same data.
struct Held
{
    std::optional<DataGuard> tools;
    std::optional<DataGuard> program;
    SchoolData data;
};

Held holdFolder(const fs::path& folder, Work work, const std::string& why)
{
    Held held;
    GuardHolder holder;
    // Taking the locks changes nothing of the school's: a step the system
    // refuses there (a failing disk) is told as such.
    try {
        held.tools = takeToolLock(folder, work);
        held.program = takeProgramLock(folder, work, &holder);
    } catch (const StepFailed& failure) {
        if (failure.at.empty())
            throw;
        throw StepFailed(
            std::string(work == Work::Backup ? "Nothing was backed up: " : "Nothing was changed: ")
                + failure.what() + ".",
            failure.at);
    }
    if (!held.program)
        throw StepFailed(
            (holder.known && holder.work != Work::Program ? holder.described() + " is working on "
                        + folder.string() + ": run this again when it has ended, "
                                                          : "The program is open from "
                        + folder.string() + ": close it and run this again, ")
            + why);
    try {
        held.data = openSchoolData(
            folder, { { work, fs::absolute(folder) } }, app::databaseKey().toStdString());
    } catch (const DataProblem& problem) {
        if (problem.kind == DataProblem::Busy && problem.holder.work == Work::Program)
            throw StepFailed("The program is open on the school's data in "
                + problem.folder.string() + " from the program folder "
                + (problem.holder.programFolder.empty() ? std::string("of another account")
                                                        : problem.holder.programFolder)
                + " (" + problem.holder.process() + "): " + problem.holder.closing()
                + " and run this again, " + why);
        throw;
    }
    sayWhatWasSettled(held.data);
    return held;
}

// Sets the data folder aside under the first free name
// D.before-restore-<date>-<time>[-n], first recording that name beside it
// with the checksums of the backup's copy `copied` that is to take its
// place: a restore cut off after this step, when the data folder was made
// again meanwhile, is told from one that set nothing aside, and the data
// folder it leaves is confirmed to hold that copy (school_data.h).
fs::path setAside(const DataPlace& place, const Checksums& copied)
{
    return firstFreeName(
        place.folder.string() + kBeforeRestoreMark + nowStamp(), [&](const fs::path& aside) {
            if (somethingAt(aside))
                return false;
            writeRestoreRecord(place, aside.filename().string(), copied);
            return renameIfFree(place.folder, aside);
        });
}

// A backup's list of checksums, as it was read.
ChecksumList readChecksums(const fs::path& backup)
{
    const fs::path list = backup / kChecksums;
    std::error_code error;
    if (isLink(list))
        return { .files = {},
            .problem = list.string() + " is a link (to " + fs::read_symlink(list, error).string()
                + "), not the backup's own list of checksums" };
    std::ifstream in(list);
    if (!isRegularFile(list) || !in)
        return { .files = {},
            .problem = backup.string() + " holds no list of checksums (" + kChecksums + ")" };
    ChecksumList read = readChecksumLines(in);
    if (read.ok() && read.files.empty())
        read.problem = list.string()
            + " is empty: it lists no file of the school's data, not even its database";
    return read;
}

[[noreturn]] void mayNotRead(const fs::path& backup, const common::Barrier& barrier)
{
    throw StepFailed("This account (" + common::accountName(::geteuid())
        + ") may not read the backup " + backup.string() + ": " + barrier.described()
        + ". A backup of a data folder shared through a group is the group's to read; one made "
          "before the data was shared is its maker's alone: check it or put it back as that "
          "account, or have it given to the group (see \"Sharing one school between "
          "accounts\" in the README).");
}

// Throws when there is no folder `backup`, or this account may not read its
// list of checksums or enter its data_folder: whether it is whole cannot be
// told then.
void checkReadable(const fs::path& backup)
{
    struct stat info;
    if (::stat(backup.c_str(), &info) != 0) {
        const int error = errno;
        if (const auto barrier = common::barrierOnWayTo(backup))
            mayNotRead(backup, *barrier);
        throw StepFailed("There is no folder " + backup.string()
            + (error == ENOENT || error == ENOTDIR ? std::string()
                                                   : " (" + std::string(std::strerror(error)) + ")")
            + ": name the folder of a backup (" + backupFolderName(kStampInWords)
            + "), on a stick or disk that is connected.");
    }
    if (!S_ISDIR(info.st_mode))
        throw StepFailed(backup.string() + " is not a folder: a backup is a folder, "
            + backupFolderName(kStampInWords) + ".");
    if (auto barrier = common::barrierOnWayTo(backup / kDataFolderName))
        mayNotRead(backup, *barrier);
    for (const fs::path& readable : { backup, backup / kChecksums }) {
        if (auto barrier = common::barrierAt(readable, common::Barrier::Read))
            mayNotRead(backup, *barrier);
    }
}

// Throws that this account may not read the backup when `failure`, a
// step on a file of `backup`, failed for that reason.
void refuseUnreadable(const fs::path& backup, const StepFailed& failure)
{
    const fs::path inBackup = failure.at.lexically_relative(backup);
    if (failure.at.empty() || inBackup.empty() || *inBackup.begin() == "..")
        return;
    if (auto barrier = common::barrierAt(failure.at, common::Barrier::Read))
        mayNotRead(backup, *barrier);
}

// What the file `file` of a backup whose data folder is `data` holds when
// it does not give its checksum, in words.
std::string notMatching(const fs::path& data, const std::string& file)
{
    return (data / file).string() + " does not match its checksum: it changed or was damaged";
}

// How the data folder of `backup` differs from its list `listed`, in words:
// the first file missing, not listed, or not matching its checksum (with
// Reading::NamesOnly, none is read), anything that is not a file or a
// folder, or a folder that holds no file; empty when it holds just what its
// list says.
std::string differenceFromItsList(const fs::path& backup, const Checksums& listed, Reading reading)
{
    const fs::path data = backup / kDataFolderName;
    if (!listed.contains(kDatabaseName))
        return "the backup holds no database (" + std::string(kDataFolderName) + "/" + kDatabaseName
            + ")";
    const FolderTree tree = readTree(data);
    if (tree.odd)
        return (data / *tree.odd).string()
            + (tree.oddIsLink ? " is a link" : " is neither a file nor a folder")
            + ", which no backup holds";
    for (const std::string& file : tree.files) {
        if (!listed.contains(file))
            return (data / file).string() + " is not in its list of checksums";
    }
    for (const std::string& folder : tree.emptyFolders) {
        if (!folder.empty())
            return (data / folder).string()
                + " is not in its list of checksums (a folder that holds no file)";
    }
    if (tree.files.size() != listed.size()) {
        const std::set<std::string> there(tree.files.begin(), tree.files.end());
        for (const auto& [file, sum] : listed) {
            if (!there.contains(file))
                return (data / file).string() + " is missing";
        }
    }
    if (reading == Reading::NamesOnly)
        return {};
    std::string problem;
    try {
        forEachChecksum(data, tree.files, [&](const std::string& file, const std::string& sum) {
            if (listed.at(file) == sum)
                return true;
            problem = notMatching(data, file);
            return false;
        });
    } catch (const StepFailed& failure) {
        refuseUnreadable(backup, failure);
        throw;
    }
    return problem;
}

// The check of a backup; with Reading::NamesOnly, as a restore checks it
// before it copies the files, taking their checksums then.
BackupCheck checkBackup(const fs::path& backup, Reading reading)
{
    checkReadable(backup);
    const fs::path data = backup / kDataFolderName;
    if (!isFolder(data))
        return { .problem = backup.string() + " holds no " + kDataFolderName, .listed = {} };
    ChecksumList list = readChecksums(backup);
    BackupCheck check { .problem = list.problem, .listed = std::move(list.files) };
    if (check.whole())
        check.problem = differenceFromItsList(backup, check.listed, reading);
    return check;
}

// The first file whose checksum in `copied`, taken of a backup's data folder
// `data` while it was copied, is not the one its list gives, in words.
std::optional<std::string> differenceFromList(
    const fs::path& data, const Checksums& copied, const Checksums& listed)
{
    for (const auto& [file, sum] : listed) {
        const auto found = copied.find(file);
        if (found == copied.end())
            return (data / file).string() + " is missing";
        if (found->second != sum)
            return notMatching(data, file);
    }
    for (const auto& [file, sum] : copied) {
        if (!listed.contains(file))
            return (data / file).string() + " is not in its list of checksums";
    }
    return std::nullopt;
}

// A step's failure told as one that changed nothing: "Nothing was changed:
// <the failure>.", with one stop at its end.
[[noreturn]] void nothingWasChanged(const StepFailed& failure)
{
    std::string why = failure.what();
    if (why.ends_with('.'))
        why.pop_back();
    throw StepFailed("Nothing was changed: " + why + ".");
}

// What a small file holds; empty when it cannot be read.
std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the data folder `data` holds exactly what `backup` lists in
// `listed`. Names and sizes are compared first: a data folder that differs
// there is not read at all. One that cannot be read (a failing disk) does
// not hold the backup: the system's reason is put in `unreadable`, and the
// backup is put back over it, which only renames it.
bool holdsTheBackup(
    const fs::path& backup, const fs::path& data, const Checksums& listed, std::string& unreadable)
{
    try {
        return !firstDifferenceInShape(backup / kDataFolderName, data)
            && !differenceFromChecksums(data, listed);
    } catch (const StepFailed& failure) {
        const fs::path inData = failure.at.lexically_relative(data);
        if (!failure.at.empty() && !inData.empty() && *inData.begin() != "..") {
            unreadable = failure.what();
            return false;
        }
        nothingWasChanged(failure);
    }
}

// What a restore that failed after its copy was whole left, told from what
// lies beside the data folder, with what is left to do; `why` is the
// failure. What it leaves that changes nothing (its copy, the record of
// what it was to set aside) is deleted where the disk lets it.
std::string leftUnfinished(const DataPlace& place, std::string why)
{
    if (why.ends_with('.'))
        why.pop_back();
    const fs::path data = place.folder;
    // The backup's copy, where it is not yet in place.
    const fs::path copy = isFolder(place.restored()) ? place.restored()
        : isFolder(place.restoring())                ? place.restoring()
                                                     : fs::path();
    const std::optional<RestoreRecord> record = readRestoreRecord(place);
    const fs::path aside = record ? record->aside : fs::path();
    const auto dropped = [](const fs::path& path) {
        try {
            removeTree(path);
            return true;
        } catch (const StepFailed&) {
            return !somethingAt(path);
        }
    };
    // The command that asks the disk to write what it holds of that folder,
    // and says whether it could.
    const std::string sync = "sync -f " + shellQuoted(data.parent_path());
    if (!copy.empty() && aside.empty()) {
        std::string text = "Nothing was changed: " + why + ".";
        if (!dropped(copy) || !dropped(place.restoreRecord()))
            text += " The backup's copy left in " + copy.string()
                + " is deleted by the next run of the program or of a tool.";
        return text + " Put the backup back again once " + sync + " ends without an error.";
    }
    if (!copy.empty())
        return "The school's data folder " + data.string() + " was set aside as " + aside.string()
            + ", and the backup's copy waits in " + copy.string() + " to take its place: " + why
            + ". Nothing is lost: once " + sync
            + " ends without an error, the next run of the program or of this tool puts the "
              "backup in place.";
    dropped(place.restoreRecord());
    return "The backup was put back: " + data.string() + " holds it"
        + (aside.empty() ? std::string() : ", and what it held lies in " + aside.string())
        + ". But the disk did not confirm that it wrote this change (" + why
        + "), and a power cut before it does may undo it. Run " + sync
        + ": once it ends without an error, the change is on the disk. If it fails too, the disk "
          "is failing: make a backup onto a USB stick now and have the disk seen to.";
}

// The folder the backups go in, `destination` with its links followed:
// refused unless it is a folder this account may write in, saying why (its
// owner and rights, a disk not connected).
fs::path backupPlace(const fs::path& destination)
{
    std::error_code error;
    const fs::path place = fs::canonical(destination, error);
    if (error)
        throw StepFailed("Nothing was backed up: there is no folder " + destination.string()
            + ". Connect the disk or USB stick and name a folder on it.");
    if (!isFolder(place))
        throw StepFailed("Nothing was backed up: " + destination.string()
            + " is not a folder. Name a folder on the disk or USB stick.");
    if (::access(place.c_str(), W_OK | X_OK) != 0) {
        const int cause = errno;
        // Another account's folder that keeps everyone else out is no place
        // of this account's: it names another, or asks that account.
        if (const auto barrier = common::barrierAt(place, common::Barrier::Write))
            throw StepFailed("Nothing was backed up: this account (" + GuardHolder::thisAccount()
                + ") may not write in " + destination.string() + ": " + barrier->described() + ". "
                + (barrier->ownersOwn() || barrier->groupMay
                        ? barrier->remedy()
                        : "Name a folder this account may write in (one of its own on the "
                          "stick), or ask the account "
                            + common::accountName(barrier->owner)
                            + ", its owner, to let it write there."));
        throw StepFailed("Nothing was backed up: " + failureAt(place, cause)
            + ". Name a folder on a disk this account may write.");
    }
    return place;
}

// Refuses a destination where a backup would break something: inside the
// data folder (it would copy itself into itself), inside the program folder
// (the same disk as the data: no backup at all), inside an earlier backup
// (which would then no longer be whole).
void refuseDestination(const fs::path& place, const fs::path& destination, const DataPlace& data)
{
    const Nesting inData = nestingOf(place, data.folder);
    if (inData == Nesting::Same || inData == Nesting::FirstInsideSecond)
        throw StepFailed("Nothing was backed up: " + destination.string()
            + " lies inside the school's data folder " + data.folder.string()
            + ", and a backup cannot hold itself. Name a folder on a USB stick or another disk.");
    const Nesting inFolder = nestingOf(place, data.programFolder);
    if (inFolder == Nesting::Same || inFolder == Nesting::FirstInsideSecond)
        throw StepFailed("Nothing was backed up: " + destination.string()
            + " lies inside the program folder " + data.programFolder.string()
            + ", on the same disk as the data: that is not a backup. Name a folder on a USB "
              "stick or another disk.");
    if (const auto backup = backupHolding(place))
        throw StepFailed("Nothing was backed up: " + destination.string()
            + " lies inside the backup " + backup->string()
            + ", which would then no longer be whole. Name the folder that holds the backups "
              "(such as "
            + backup->parent_path().string() + ").");
}

// Refuses a file whose path in a backup (data_folder/<file>) is longer than
// the system opens by its name (PATH_MAX): `sha256sum -c`, run in the
// backup, could never read it, though this tool, which reaches each file
// through its folder, would.
void refuseTooLongForTheList(const fs::path& data, const std::vector<std::string>& files)
{
    const size_t longest = PATH_MAX - 1;
    for (const std::string& file : files) {
        if (std::strlen(kDataFolderName) + 1 + file.size() <= longest)
            continue;
        throw StepFailed("Nothing was backed up: the path of " + (data / file).string()
            + " in a backup (" + kDataFolderName + "/…) is longer than sha256sum -c can open ("
            + std::to_string(longest) + " bytes), so the backup could never be checked that "
            + "way. Move the file into a folder nearer the top of " + data.string()
            + ", or give the folders on its way shorter names, then back up again.");
    }
}

// Refuses `odd`, in the data folder `data`, which no backup holds as the
// school's data: a link (the backup would hold the link and not what it
// leads to), or something neither a file nor a folder; says what to do.
[[noreturn]] void refuseOdd(const fs::path& odd, const fs::path& data)
{
    const std::string what = isLink(odd)
        ? " is a link (to " + fs::read_symlink(odd).string()
            + "): a backup would hold the link and not what it leads to. Put a copy of what it "
              "leads to in its place ("
            + linkReplacedByCopy(odd, data) + "), or move it out of the data folder,"
        : " is neither a file nor a folder. Move it out of the data folder,";
    throw StepFailed("Nothing was backed up: " + odd.string() + what + " then back up again.");
}

// Refuses a data folder without the school's database, or that holds what
// no backup can hold or list; returns the bytes the school's data holds,
// which the backup needs room for.
std::uintmax_t refuseWhatNoBackupHolds(const fs::path& data)
{
    if (!holdsDatabase(data))
        throw StepFailed(
            "Nothing was backed up: " + data.string() + " holds no database of the school.");
    const FolderTree tree = readTree(data, Sizes::Measured);
    if (tree.odd)
        refuseOdd(data / *tree.odd, data);
    refuseTooLongForTheList(data, tree.files);
    return tree.bytes;
}

// Deletes the backups that a cut-off run left unfinished in `place`: never
// named as a backup, and not another run's at work.
void deleteCutOffBackups(const fs::path& place)
{
    for (const std::string& name : namesIn(place)) {
        const fs::path leftover = place / name;
        if (!name.starts_with(kUnfinishedBackupName) || !name.ends_with(kUnfinishedBackupEnd)
            || !isFolder(leftover))
            continue;
        const std::optional<bool> inUse = FolderLock::held(leftover);
        if (inUse.value_or(processRuns(name)))
            continue;
        removeTree(leftover);
        say("Deleted " + leftover.string() + ", a backup that was cut off before it was whole.");
    }
}

// A file of the data folder `data` this account may not read, told with
// whose it is and what lets every account of the school read it: the group
// of a shared data folder and its rights, given by its owner.
std::optional<std::string> unreadableInData(const fs::path& at, const fs::path& data)
{
    const auto barrier = common::barrierAt(at, common::Barrier::Read);
    if (!barrier)
        return std::nullopt;
    const common::FolderSharing sharing = common::sharingOf(data);
    std::string text = "this account (" + GuardHolder::thisAccount() + ") may not read "
        + at.string() + ": " + barrier->described() + ". ";
    if (!sharing.shared || barrier->ownersOwn())
        return text + barrier->remedy();
    const std::string quoted = shellQuoted(at);
    return text + "Everything in a shared data folder is the school's group's, like the rest of "
        + data.string() + ": ask the account " + common::accountName(barrier->owner)
        + ", its owner, to give it to the group (chgrp -R "
        + shellQuoted(common::groupName(sharing.group)) + " " + quoted + " && chmod -R g+rwX "
        + quoted
        + "), or an administrator; see \"Sharing one school between accounts\" in the "
          "README";
}

// A backup just given its name, looked at under it: a disk whose driver
// loses what a folder holds when it renames the folder (fusefat, a FUSE
// driver for FAT, does) would leave a folder named as a backup that is none.
void refuseLostOnRename(const fs::path& backup, const Checksums& copied)
{
    std::optional<std::string> lost;
    if (!isRegularFile(backup / kChecksums))
        lost = (backup / kChecksums).string() + " is missing";
    else
        lost = differenceFromChecksums(backup / kDataFolderName, copied, Reading::NamesOnly);
    if (lost)
        throw StepFailed(backup.string() + " lost what it held when it was given that name ("
            + *lost
            + "): the disk's driver cannot rename a folder whole. Mount the stick with the "
              "system's own driver (plug it in again, and let the desktop mount it) and back up "
              "again");
}

// Writes the backup of `data` into a new folder in `place`: copied under a
// name no backup has, read back, then given its name, and looked at under
// it. A backup of data a group shares, or whose school its group reads, is
// the group's to read and never to write (folders 2750, files 0640, where
// the disk keeps modes): every account that works on the data checks and
// puts back the others' backups, and none changes them. Any other backup is
// its maker's alone.
// The room left on the disk that holds `folder`, for this account; nothing
// when the disk does not tell.
std::optional<std::uintmax_t> roomAt(const fs::path& folder)
{
    struct statvfs disk;
    if (::statvfs(folder.c_str(), &disk) != 0)
        return std::nullopt;
    return std::uintmax_t(disk.f_bavail) * disk.f_frsize;
}

const char* const kMakeRoom
    = "Make room on the stick (or use another) and back up again. The data is unchanged.";

// Refuses a destination whose disk has less room than the school's data
// takes (`needed`), before anything is written there.
void refuseTooLittleRoom(const fs::path& place, std::uintmax_t needed)
{
    const auto room = roomAt(place);
    if (room && *room < needed)
        throw StepFailed("Nothing was backed up: the disk that holds " + place.string()
            + " has room for " + sizeInWords(*room) + ", and the school's data takes "
            + sizeInWords(needed) + ". " + kMakeRoom);
}

// A write that failed on a disk then left without the room for what was
// still to be copied, which some drivers tell as another error (fusefat
// answers "Operation not permitted" on a full FAT stick): the disk filled
// up. Told before the unfinished copy is deleted, which frees its room.
std::optional<std::string> filledUp(
    const fs::path& place, std::uintmax_t needed, const fs::path& unfinished)
{
    // What a disk leaves unused at the end of each file's last block, and a
    // folder's own, besides the bytes.
    constexpr std::uintmax_t kSlack = 64 << 10;
    const std::uintmax_t written = bytesUnder(unfinished, [](const fs::path&) {});
    const auto room = roomAt(place);
    if (!room || written >= needed || *room >= needed - written + kSlack)
        return std::nullopt;
    return "Nothing was backed up: the disk that holds " + place.string()
        + " filled up while the backup was written (" + sizeInWords(*room) + " left, "
        + sizeInWords(needed - written) + " of the school's data still to copy). " + kMakeRoom;
}

fs::path writeBackup(const fs::path& data, const fs::path& place, std::uintmax_t needed)
{
    const std::string stamp = nowStamp();
    const fs::path unfinished = place
        / (kUnfinishedBackupName + stamp + "-" + std::to_string(::getpid()) + kUnfinishedBackupEnd);
    if (::mkdir(unfinished.c_str(), 0700) != 0)
        throw StepFailed("Nothing was backed up: " + failureAt(unfinished, errno));
    // For the group: its folder the group's, setgid, so that whatever is
    // made in it takes the group.
    common::FolderSharing sharing = common::sharingOf(data);
    const bool forTheGroup = (sharing.shared || groupReadsTheSchool(data))
        && ::chown(unfinished.c_str(), uid_t(-1), sharing.group) == 0
        && ::chmod(unfinished.c_str(), 02750) == 0;
    sharing.shared = false;
    sharing.groupReadsOnly = true;
    const Permissions permissions = forTheGroup
        ? Permissions::sharedAs(sharing, uid_t(-1), sharing.folderMode())
        : Permissions(Modes::KeptWherePossible);
    fs::path backup;
    try {
        syncFolder(place);
        // Held while the backup is made: another backup to the same place
        // does not take it for one a cut-off run left.
        const FolderLock inUse(unfinished);
        // Each file is read once from the data folder, its checksum taken
        // of the bytes copied; the copy is read back once, and must give the
        // same checksums, which are then the backup's list.
        Checksums copied;
        copyTree(data, unfinished / kDataFolderName, permissions, {}, &copied);
        removeEmptyFolders(unfinished / kDataFolderName);
        const std::string sums = checksumLines(copied);
        // The group's to read from the start, so that a power cut never
        // leaves it its maker's alone.
        writeSynced(unfinished / kChecksums, sums, forTheGroup ? 0640 : 0600);
        syncFolder(unfinished);
        if (readAll(unfinished / kChecksums) != sums)
            throw StepFailed((unfinished / kChecksums).string()
                + " did not hold what was written to it when it was read back");
        backup = firstFreeName((place / backupFolderName(stamp)).string(),
            [&](const fs::path& name) { return renameIfFree(unfinished, name); });
        refuseLostOnRename(backup, copied);
    } catch (const StepFailed& failure) {
        const auto unreadable
            = failure.at.empty() ? std::nullopt : unreadableInData(failure.at, data);
        const auto full = unreadable ? std::nullopt : filledUp(place, needed, unfinished);
        std::error_code ignored;
        fs::remove_all(unfinished, ignored);
        if (!backup.empty())
            fs::remove_all(backup, ignored);
        if (full)
            throw StepFailed(*full);
        throw StepFailed("Nothing was backed up: " + unreadable.value_or(failure.what())
            + ". The data is unchanged.");
    }
    return backup;
}

// The note that a backup on the data's own disk is lost with it.
void noteSameDisk(const fs::path& place, const fs::path& data)
{
    struct stat onDisk, ofData;
    if (::stat(place.c_str(), &onDisk) == 0 && ::stat(data.c_str(), &ofData) == 0
        && onDisk.st_dev == ofData.st_dev)
        say("Note: " + place.string()
            + " is on the same disk as the school's data: a disk that fails takes both. Keep "
              "backups on a USB stick or another disk too.");
}

// The backup `backup` checked to be whole before it is put back, by the
// names of its files alone: their checksums are taken while they are
// copied, and compared with its list then, before anything is replaced.
Checksums backupToPutBack(const fs::path& backup)
{
    BackupCheck check;
    try {
        check = checkBackup(backup, Reading::NamesOnly);
    } catch (const StepFailed& failure) {
        throw StepFailed("Nothing was changed: " + std::string(failure.what()));
    }
    if (!check.whole())
        throw StepFailed("Nothing was changed: " + backup.string() + " is not a whole backup ("
            + check.problem + ").");
    return check.listed;
}

// Refuses a backup and a data folder that lie one in the other: putting the
// backup back would set it aside with the data folder.
void refuseNesting(const fs::path& backup, const fs::path& data)
{
    switch (nestingOf(backup, data)) {
    case Nesting::Apart:
        return;
    case Nesting::Same:
    case Nesting::SecondInsideFirst:
        throw StepFailed("Nothing was changed: the school's data folder " + data.string()
            + " lies inside the backup " + backup.string()
            + ": putting the backup back would set the backup itself aside. Make " + kDataFolderName
            + " a folder of its own again, and keep the backup apart from it.");
    case Nesting::FirstInsideSecond:
        throw StepFailed("Nothing was changed: the backup " + backup.string()
            + " lies inside the school's data folder " + data.string()
            + ", which putting it back sets aside. Copy the backup to another folder (a USB "
              "stick) and put it back from there.");
    }
}

// Refuses a folder the data folder lies in where this account may not
// write: a restore makes its copy there, beside the data folder.
void refuseUnwritableParent(const fs::path& data)
{
    if (::access(data.parent_path().c_str(), W_OK | X_OK) == 0)
        return;
    const int error = errno;
    const std::string why
        = ". Putting a backup back makes its copy beside the data folder, in that folder";
    if (const auto barrier = common::barrierAt(data.parent_path(), common::Barrier::Write))
        throw StepFailed("Nothing was changed: this account (" + GuardHolder::thisAccount()
            + ") may not write in the folder the school's data lies in: " + barrier->described()
            + why + ". " + barrier->remedy());
    throw StepFailed("Nothing was changed: " + failureAt(data.parent_path(), error) + why + ".");
}

// The owner, group and mode of what the restore replaces: the data folder,
// or without one the folder it is made in.
struct Replaced
{
    fs::path folder;
    struct stat info;
};

Replaced replacedBy(const DataPlace& place)
{
    Replaced replaced { .folder = place.exists() ? place.folder : place.folder.parent_path(),
        .info = {} };
    if (::stat(replaced.folder.c_str(), &replaced.info) != 0)
        throw StepFailed("Nothing was changed: " + failureAt(replaced.folder, errno) + ".");
    return replaced;
}

// The restored data folder is shared as the one it replaces: its owner,
// group and mode, and for everything in it what that folder gives what is
// made in it, so that the accounts that shared the data still do; each file
// and folder moreover as open to the group as the one it replaces (a folder
// whose group may read but no longer write still holds files the group
// writes). Without a data folder, the folder it is made in says.
Permissions restoredPermissions(const DataPlace& place, const Replaced& replaced)
{
    const common::FolderSharing sharing = common::sharingOf(replaced.folder);
    if (!place.exists())
        return Permissions::sharedAs(sharing, uid_t(-1), sharing.folderMode());
    return Permissions::sharedAs(sharing, replaced.info.st_uid, replaced.info.st_mode & 07777)
        .replacing(place.folder, place.restoring());
}

// Copies the backup beside the data folder as its .restoring copy, guarded
// from the moment it is made, then names it .restored once it is whole: the
// copy, read back, held what was read from the backup, and that is what the
// backup's list says it holds. Its lock file becomes the data folder's,
// shared as the data is. Returns the copy's checksums; on failure the copy
// is deleted and nothing was changed.
Checksums copyBackupBeside(const fs::path& backup, const DataPlace& place,
    const Permissions& permissions, const Checksums& listed, std::optional<DataGuard>& copyGuard)
{
    const fs::path copying = place.restoring();
    Checksums copied;
    try {
        copyTree(
            backup / kDataFolderName, copying, permissions,
            [&] {
                copyGuard = DataGuard::tryTake(copying, { Work::Restore, place.programFolder });
                givePermissions(copying / kGuardFile, permissions);
            },
            &copied);
        if (const auto problem = differenceFromList(backup / kDataFolderName, copied, listed))
            throw StepFailed(backup.string() + " is not a whole backup (" + *problem + ")");
    } catch (const StepFailed& failure) {
        // Its guard let go before the folder goes (removeGuardedTree).
        if (copyGuard)
            removeGuardedTree(copying, [&] { copyGuard.reset(); });
        else
            removeTree(copying);
        // A file of the backup this account may not read is met only here:
        // each is read once, while it is copied.
        try {
            refuseUnreadable(backup, failure);
        } catch (const StepFailed& refusal) {
            nothingWasChanged(refusal);
        }
        nothingWasChanged(failure);
    }
    return copied;
}

// Puts the backup's whole copy in the data folder's place: names it
// .restored, sets the data folder aside (recording where, and what the copy
// holds), renames the copy into its place, and looks at it there. Each step
// renames in the folder the data folder lies in and syncs that folder; one
// that fails there (a disk that answers a sync with an I/O error) is told
// by what it left: nothing changed, the data set aside with the backup's
// copy waiting, or the backup in place without the disk's word that it is
// written. Returns what the data folder held, set aside; empty when there
// was none.
fs::path putCopyInPlace(const fs::path& backup, const DataPlace& place, const Checksums& copied)
{
    const fs::path data = place.folder;
    fs::path aside;
    bool inPlace = false;
    try {
        renameSynced(place.restoring(), place.restored());
        if (somethingAt(data))
            aside = setAside(place, copied);
        inPlace = renameIfFree(place.restored(), data);
    } catch (const StepFailed& failure) {
        throw StepFailed(leftUnfinished(place, failure.what()), failure.at);
    }
    const std::string asideWords = aside.empty() ? std::string("no other folder") : aside.string();
    if (!inPlace)
        throw StepFailed(data.string() + " was made again while the backup was being put back; "
            + "the backup's copy waits in " + place.restored().string() + " and what the data "
            + "folder held lies in " + asideWords + ". Close every program and run this again.");
    // Looked at under its name, as a backup is: a driver that did not do the
    // rename it reported done, or lost what the renamed folder holds, which
    // the probe did not show, leaves a data folder without the school's
    // data. The record stays, so that every run says where the data lies
    // until the school has put it back.
    const std::string mountAgain = " Mount the disk with the system's own driver and run this "
                                   "again: it says how to put the data back.";
    if (!isFolder(data))
        throw StepFailed("The disk said " + place.restored().string() + " was renamed to "
            + data.string() + ", but " + data.string()
            + " is not there: its driver did not do the rename it reported done. Nothing is lost: "
              "what the data folder held lies in "
            + asideWords
            + (isFolder(place.restored()) ? ", the backup's copy in " + place.restored().string()
                                          : std::string())
            + ", and the backup " + backup.string()
            + " is unchanged. Mount the disk with the system's own driver and run this again: it "
              "puts the backup's copy in place, or says where the data lies.");
    if (const auto lost = differenceFromChecksums(data, copied, Reading::NamesOnly))
        throw StepFailed(data.string() + " lost what it held when it was given that name (" + *lost
            + "): the disk's driver cannot rename a folder whole. What the data folder held lies "
              "in "
            + asideWords + ", and the backup " + backup.string() + " is unchanged." + mountAgain);
    // The record of what was set aside has served: the restore is finished.
    try {
        removeTreeSynced(place.restoreRecord());
    } catch (const StepFailed& failure) {
        throw StepFailed(leftUnfinished(place, failure.what()), failure.at);
    }
    return aside;
}

// The bytes the regular files under `copy` hold, without what lies in a
// folder this account may not read (another account's), each of which is
// put in `notRead` with `copy`, the copy it lies in.
std::uintmax_t bytesReadableUnder(const fs::path& copy, std::vector<Restored::NotMeasured>& notRead)
{
    return bytesUnder(copy, [&](const fs::path& at) { notRead.push_back({ copy, at }); });
}

// The copies earlier restores kept beside the data folder, this one's
// included, and the room they take, each counted without a folder in it
// this account may not read.
void countCopiesAside(const DataPlace& place, Restored& restored)
{
    for (const fs::path& copy : place.setAsideByRestores()) {
        ++restored.copiesAside;
        restored.bytesAside += bytesReadableUnder(copy, restored.notMeasured);
    }
}

} // namespace

std::string backupFolderName(const std::string& stamp)
{
    return std::string(kBackupTool) + "-" + stamp;
}

fs::path makeBackup(const fs::path& folder, const fs::path& destination)
{
    const fs::path place = backupPlace(destination);
    const Held held = holdFolder(
        folder, Work::Backup, "so that the backup holds the school's data as it stands.");
    const fs::path data = held.data.place.folder;
    refuseDestination(place, destination, held.data.place);
    const std::uintmax_t needed = refuseWhatNoBackupHolds(data);
    deleteCutOffBackups(place);
    refuseTooLittleRoom(place, needed);
    const fs::path backup = writeBackup(data, place, needed);
    noteSameDisk(place, data);
    return backup;
}

BackupCheck checkBackup(const fs::path& backup)
{
    return checkBackup(backup, Reading::Checksums);
}

Restored restoreBackup(const fs::path& backup, const fs::path& folder)
{
    const Checksums listed = backupToPutBack(backup);
    const Held held = holdFolder(folder, Work::Restore, "so that the backup can be put back.");
    const DataPlace& place = held.data.place;
    Restored restored;
    restored.data = place.folder;
    refuseNesting(backup, place.folder);
    if (place.exists()) {
        refuseMountPoint(place, "Nothing was changed", "put the backup back then");
        if (holdsTheBackup(backup, place.folder, listed, restored.unreadable)) {
            restored.unchanged = true;
            return restored;
        }
    }
    refuseUnwritableParent(place.folder);
    // Putting a backup back renames its copy and the data folder beside it: on
    // a disk whose driver loses what a renamed folder holds, both would come
    // out empty. A probe of its own is renamed there first.
    refuseLossOnFolderRename(place.renameProbe(),
        { .nothing = "Nothing was changed",
            .why = "Putting a backup back renames the data folder there, which would lose the "
                   "school's data",
            .retry = "put the backup back then" });
    const Replaced replaced = replacedBy(place);
    // Held while the copy is filled, compared and put in place: whoever
    // finds it waits for this run.
    std::optional<DataGuard> copyGuard;
    const Checksums copied
        = copyBackupBeside(backup, place, restoredPermissions(place, replaced), listed, copyGuard);
    restored.aside = putCopyInPlace(backup, place, copied);
    // Only an administrator gives a folder to another account: the data
    // folder of another account's is now this one's.
    struct stat ofRestored;
    if (replaced.folder == place.folder && ::stat(place.folder.c_str(), &ofRestored) == 0
        && ofRestored.st_uid != replaced.info.st_uid) {
        restored.formerOwner = replaced.info.st_uid;
        restored.groupMayWrite = (ofRestored.st_mode & S_IWGRP) != 0;
    }
    countCopiesAside(place, restored);
    return restored;
}

} // namespace program_folder
