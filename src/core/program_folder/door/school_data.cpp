#include "core/program_folder/door/school_data.h"

#include "core/common/shared_folder.h"
#include "core/program_folder/door/database_files.h"
#include "core/program_folder/door/waiting_data.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string_view>

namespace program_folder {

namespace {

[[noreturn]] void busy(const fs::path& folder, const GuardHolder& holder)
{
    throw DataProblem(DataProblem::Busy, folder,
        holder.described() + " is working on the school's data in " + folder.string()
            + ": nothing was done. Run this again when it has ended"
            + (holder.known && holder.work == Work::Program ? " (close the program)" : "") + ".",
        {}, holder);
}

// The first file where a data folder differs from what a restore put there.
struct Difference
{
    RestoreLeftovers::Difference how;
    fs::path at;
};

// The guard of `folder` taken as `access` says; nothing when the folder has
// gone meanwhile (another holder renamed it).
std::optional<DataGuard> guardAs(const fs::path& folder, const Access& access)
{
    try {
        GuardHolder holder;
        std::optional<DataGuard> guard = access.waitForTools
            ? DataGuard::take(folder, access.self, access.whenProgramHolds, &holder)
            : DataGuard::tryTake(folder, access.self, &holder);
        if (!guard)
            busy(folder, holder);
        return guard;
    } catch (const DataProblem& problem) {
        if (problem.kind == DataProblem::Gone)
            return std::nullopt;
        throw;
    }
}

// Deletes a data folder this run made, which holds nothing but a lock file.
void dropMadeFolder(const fs::path& folder)
{
    if (!holdsNothing(folder))
        return;
    removeTreeSynced(folder);
}

// A rename that fails rather than moving `from` into `to` when `to` is a
// folder that holds something.
std::string moveCommand(const fs::path& from, const fs::path& to)
{
    return "mv -T " + shellQuoted(from) + " " + shellQuoted(to);
}

// A free name beside `folder` to move it aside as: "<folder><mark><date>-<time>".
fs::path freeNameBeside(const fs::path& folder, const std::string& mark)
{
    return firstFreeName(folder.string() + mark + nowStamp(),
        [](const fs::path& name) { return !somethingAt(name); });
}

// The name the data folder in the way is moved aside as, by what it holds.
const char* asideMark(RestoreLeftovers::DataFolder dataFolder)
{
    switch (dataFolder) {
    case RestoreLeftovers::NotTheBackup:
        return ".incomplete-";
    case RestoreLeftovers::WithDatabase:
        return ".made-again-";
    default:
        return ".empty-";
    }
}

// A restore cut off with the school's data beside the data folder, which
// holds no database of its own, was made again since, or does not hold
// what the restore put there (`difference` says how): which copy holds the
// school is for the school to say, and nothing is done, least of all a new
// school made. Only the copy the restore's record names is offered as what
// the school had; without a record, the backup's copy alone.
RestoreLeftovers restoreLeftovers(const DataPlace& place,
    const std::optional<RestoreRecord>& record, const std::optional<Difference>& difference)
{
    const fs::path& data = place.folder;
    RestoreLeftovers left;
    left.dataFolder = !place.exists() ? RestoreLeftovers::Missing
        : difference                  ? RestoreLeftovers::NotTheBackup
        : holdsDatabase(data)         ? RestoreLeftovers::WithDatabase
                                      : RestoreLeftovers::WithoutDatabase;
    if (difference) {
        left.difference = difference->how;
        left.differsAt = difference->at;
        left.putBackAgain = true;
    }
    std::vector<std::string> clearWay;
    if (place.exists())
        clearWay.push_back(moveCommand(data, freeNameBeside(data, asideMark(left.dataFolder))));
    const auto addCopy = [&](RestoreLeftovers::Copy put) {
        put.commands.push_back(moveCommand(put.folder, data));
        left.copies.push_back(std::move(put));
    };
    if (record)
        addCopy({ .isBackup = false, .folder = record->aside, .commands = clearWay });
    const fs::path restored = place.restored();
    if (isFolder(restored)) {
        addCopy({ .isBackup = true, .folder = restored, .commands = clearWay });
        if (left.dataFolder == RestoreLeftovers::WithDatabase)
            left.dropBackupCommand = "rm -r " + shellQuoted(restored)
                + (somethingAt(place.restoreRecord()) ? " " + shellQuoted(place.restoreRecord())
                                                      : std::string());
    }
    if (place.linked)
        left.link = place.named;
    return left;
}

// What the data folder is, in the tools' words: "is not there", …
std::string dataFolderInWords(const RestoreLeftovers& left)
{
    switch (left.dataFolder) {
    case RestoreLeftovers::Missing:
        return " is not there";
    case RestoreLeftovers::WithoutDatabase:
        return " holds no database";
    case RestoreLeftovers::WithDatabase:
        return " was made again since, with a database of its own";
    case RestoreLeftovers::NotTheBackup:
        return " does not hold what the restore put there (" + left.differsAt.string()
            + (left.difference == RestoreLeftovers::FileMissing ? " is missing"
                    : left.difference == RestoreLeftovers::FileChanged
                    ? " does not match its checksum"
                    : " was not put there")
            + ")";
    }
    return {};
}

// The copies and the commands that put each in place, in the tools' words.
std::string copiesInWords(const RestoreLeftovers& left, const fs::path& data)
{
    std::string text
        = ". No new school is made while the school's data lies set aside. It lies in:";
    for (const RestoreLeftovers::Copy& copy : left.copies)
        text += "\n  " + copy.folder.string()
            + (copy.isBackup ? ": the backup's data, whole, which the restore was putting in place"
                             : ": what the data folder held before a restore set it aside, "
                               "what the school had");
    for (const RestoreLeftovers::Copy& copy : left.copies) {
        text += copy.isBackup ? "\nTo put the backup's data in place, from "
                              : "\nTo put back what the school had, from ";
        text += copy.folder.string() + ", run:";
        for (const std::string& command : copy.commands)
            text += "\n  " + command;
    }
    if (!left.dropBackupCommand.empty())
        text += "\nTo keep what " + data.string() + " holds now, delete the backup's copy:\n  "
            + left.dropBackupCommand;
    return text;
}

// The restore cut off, in the tools' words: a sentence for each part of
// what was decided, as the program's Arabic has one.
std::string restoreCutOffInWords(const RestoreLeftovers& left, const fs::path& data)
{
    std::string text = "Nothing was done: putting a backup back "
        + std::string(left.putBackAgain ? "did not finish" : "was cut off") + ", and "
        + data.string() + dataFolderInWords(left) + copiesInWords(left, data);
    if (left.putBackAgain)
        text += "\nThe backup itself is unchanged: once what the school had is back, put it back "
                "again, from a disk mounted with the system's own driver.";
    if (!left.link.empty())
        text += "\nDo not delete or change the link " + left.link.string()
            + ": it says where the school's data belongs, and without it a new, empty school "
              "would be made in the program folder. The commands put the data where it leads.";
    return text + "\nThen run this again.";
}

DataProblem restoreCutOff(const DataPlace& place, const std::optional<RestoreRecord>& record,
    const std::optional<Difference>& difference = std::nullopt)
{
    RestoreLeftovers left = restoreLeftovers(place, record, difference);
    DataProblem problem(DataProblem::RestoreCutOff, place.folder,
        restoreCutOffInWords(left, place.folder),
        left.copies.empty() || left.copies.front().isBackup ? fs::path()
                                                            : left.copies.front().folder);
    problem.restore = std::move(left);
    return problem;
}

// Whether the data folder, whose guard is held, holds a database of its
// own, once what a stopped maker left there is cleared: that is no
// school's.
bool holdsOwnDatabase(SchoolData& data, const std::string& key)
{
    const std::string cleared = clearUnfinishedDatabase(data.place.folder, key, *data.guard);
    if (!cleared.empty())
        data.settled.push_back({ Settled::UnfinishedDatabaseDeleted, data.place.folder, cleared });
    return holdsDatabase(data.place.folder);
}

// The regular files and whatever else lies under `root`/`under`, folders
// left out, by their path under `root`; the guard's lock file is none.
void entriesUnder(const fs::path& root, const fs::path& under, std::vector<fs::path>& found)
{
    for (const std::string& name : namesIn(root / under)) {
        if (under.empty() && name == kGuardFile)
            continue;
        if (isFolder(root / under / name))
            entriesUnder(root, under / name, found);
        else
            found.push_back(under / name);
    }
}

// Whether the data folder holds what a restore put in its place, as the
// restore's record lists it: the first file missing (a driver that lost
// one), there and not put there, or with another checksum; nothing when it
// holds each file with its checksum and no other, or the record lists none.
// The folder itself is there.
std::optional<Difference> notAsRestored(
    const DataPlace& place, const std::optional<RestoreRecord>& record)
{
    if (!record || !record->restoring)
        return std::nullopt;
    const fs::path& data = place.folder;
    const Checksums& listed = *record->restoring;
    for (const auto& [file, sum] : listed) {
        if (!isRegularFile(data / file))
            return Difference { RestoreLeftovers::FileMissing, data / file };
    }
    std::vector<fs::path> found;
    entriesUnder(data, {}, found);
    for (const fs::path& file : found) {
        if (!listed.contains(file.generic_string()))
            return Difference { RestoreLeftovers::FileAdded, data / file };
    }
    for (const auto& [file, sum] : listed) {
        if (sha256Of(data / file) != sum)
            return Difference { RestoreLeftovers::FileChanged, data / file };
    }
    return std::nullopt;
}

// Clears a leftover's name that holds no folder (a file, a link planted
// there): nothing of ours, and in the way of the step that uses the name.
bool clearedStray(const fs::path& path, std::vector<Settled>& settled)
{
    if (!somethingAt(path) || isFolder(path))
        return false;
    removeTreeSynced(path);
    settled.push_back({ Settled::StrayLeftoverDeleted, path, {} });
    return true;
}

// The probe folder of a restore or a move cut off while it checked the disk,
// under either of its names: deleted by whoever comes next, whether or not
// the data folder is there (an earlier version's data waiting in its build
// leaves none), unless a check at work holds it.
bool clearedRenameProbe(SchoolData& data)
{
    const std::vector<fs::path> removed = leftProbesRemoved(data.place.renameProbe());
    for (const fs::path& left : removed)
        data.settled.push_back({ Settled::RenameProbeDeleted, left, {} });
    return !removed.empty();
}

// A backup's copy a restore was still filling: the restore changed nothing.
bool droppedUnfinishedCopy(SchoolData& data, const Access& access)
{
    const fs::path restoring = data.place.restoring();
    auto guard = guardAs(restoring, access);
    if (!guard || !isFolder(restoring))
        return true;
    if (removeGuardedTree(restoring, [&] { guard.reset(); }))
        data.settled.push_back({ Settled::UnfinishedRestoreCopyDeleted, restoring, {} });
    return true;
}

// Before the backup's copy is renamed into the data folder's place: on a
// disk whose driver loses what a renamed folder holds (a stick cut off
// mid-restore, opened again through fusefat) the data folder would come out
// empty. A probe of its own is renamed there first.
void refuseLossBeforeFinishing(const DataPlace& place, const std::optional<RestoreRecord>& record)
{
    refuseLossOnFolderRename(place.renameProbe(),
        { .nothing = "Nothing was done",
            .why = "Finishing a restore that was cut off renames the backup's copy "
                + place.restored().string() + " to " + place.folder.string()
                + ", which would lose the school's data",
            .retry = "run this again",
            .after = record ? " What the data folder held lies in " + record->aside.string() + "."
                            : std::string() });
}

// The backup's copy just put in the data folder's place: confirmed there,
// as the record lists it, before the record goes and the restore counts as
// finished.
void confirmFinished(SchoolData& data, const std::optional<RestoreRecord>& record)
{
    const DataPlace& place = data.place;
    // A rename the disk reported done and did not do leaves it missing.
    if (!place.exists())
        throw restoreCutOff(place, record);
    if (const auto difference = notAsRestored(place, record))
        throw restoreCutOff(place, record, difference);
    removeTreeSynced(place.restoreRecord());
    data.settled.push_back({ Settled::RestoreFinished, place.folder, {} });
}

// The backup's copy, whole and compared, beside the data folder: put in its
// place when the restore set the data folder aside (it is missing, or was
// made again empty), dropped when the data folder is as it was, told
// otherwise. Once in place, it is confirmed to be what the record lists
// before the record goes.
bool settledRestoredCopy(SchoolData& data, const Access& access, const std::string& key)
{
    const DataPlace& place = data.place;
    const fs::path restored = place.restored();
    auto guard = guardAs(restored, access);
    if (!guard || !isFolder(restored))
        return true;
    // What the restore set aside, when it got so far.
    const std::optional<RestoreRecord> record = readRestoreRecord(place);
    const bool setAside = record.has_value();
    if (!place.exists() || (data.guard && setAside && holdsNothing(place.folder)))
        refuseLossBeforeFinishing(place, record);
    if (!place.exists()) {
        // The data folder was set aside: the copy takes its place, and its
        // guard, which it carries, is the data folder's from now on.
        if (!renameIfFree(restored, place.folder))
            return true;
        data.guard = std::move(guard);
    } else if (!data.guard) {
        return false;
    } else if (setAside && holdsNothing(place.folder)) {
        // The data was set aside and an empty folder made in its place since
        // (a mkdir, an earlier version): the copy takes its place all the
        // same, in one step.
        replaceEmptyFolder(restored, place.folder, [&] { data.guard.reset(); });
        data.guard = std::move(guard);
    } else if (setAside || !holdsOwnDatabase(data, key)) {
        // A folder made again over the data set aside, or one without the
        // school's database beside the backup's copy: deleting the copy
        // could leave the school with nothing.
        throw restoreCutOff(place, record);
    } else {
        if (removeGuardedTree(restored, [&] { guard.reset(); })) {
            removeTree(place.restoreRecord());
            data.settled.push_back({ Settled::RestoredCopyDropped, restored, {} });
        }
        return true;
    }
    confirmFinished(data, record);
    return true;
}

// The restore's record with no copy beside it: the restore finished, or its
// copy was deleted since. The data set aside stays named until it is back,
// and the record goes only once the data folder is confirmed to hold what
// the restore put there.
bool settledRecord(SchoolData& data, const std::string& key)
{
    const DataPlace& place = data.place;
    if (const std::optional<RestoreRecord> record = readRestoreRecord(place)) {
        if (!place.exists())
            throw restoreCutOff(place, record);
        if (!data.guard)
            return false;
        if (!holdsOwnDatabase(data, key))
            throw restoreCutOff(place, record);
        if (const auto difference = notAsRestored(place, record))
            throw restoreCutOff(place, record, difference);
    }
    // The record of a restore that ended or never set anything aside.
    removeTreeSynced(place.restoreRecord());
    return true;
}

// An earlier version's data being moved in from a build: an empty copy of a
// move that put its copy in place is deleted; one holding data is the
// refresh's to finish, told once. True when something was settled.
bool settledMove(SchoolData& data, const Access& access)
{
    const fs::path moving = data.place.moving();
    auto guard = guardAs(moving, access);
    if (!guard || !isFolder(moving))
        return true;
    if (holdsNothing(moving)) {
        if (removeGuardedTree(moving, [&] { guard.reset(); }))
            data.settled.push_back({ Settled::ReplacedFolderDeleted, moving, {} });
        return true;
    }
    const bool told = std::any_of(data.settled.begin(), data.settled.end(),
        [](const Settled& done) { return done.kind == Settled::MoveCutOff; });
    if (!told)
        data.settled.push_back({ Settled::MoveCutOff, moving, {} });
    // Left to the refresh; what lies in the data folder is settled on.
    return false;
}

// One leftover settled, if any is there; false when there is none left.
bool settleOne(SchoolData& data, const Access& access, const std::string& key)
{
    const DataPlace& place = data.place;
    for (const fs::path& leftover : { place.restoring(), place.restored(), place.moving() }) {
        if (clearedStray(leftover, data.settled))
            return true;
    }
    if (clearedRenameProbe(data))
        return true;
    if (isFolder(place.restoring()))
        return droppedUnfinishedCopy(data, access);
    if (isFolder(place.restored()))
        return settledRestoredCopy(data, access, key);
    if (somethingAt(place.restoreRecord()))
        return settledRecord(data, key);
    if (isFolder(place.moving()) && settledMove(data, access))
        return true;
    if (data.guard && place.exists()) {
        const std::string cleared = clearUnfinishedDatabase(place.folder, key, *data.guard);
        if (!cleared.empty()) {
            data.settled.push_back({ Settled::UnfinishedDatabaseDeleted, place.folder, cleared });
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

// The length of a SHA-256 in hexadecimal.
constexpr size_t kSha256Length = 64;

// A file's name as a list of checksums writes it, as coreutils does
// (sha256sum, and `sha256sum -c` reading it back): a name that holds a
// backslash, a newline or a carriage return would break its line, or lose
// the carriage return at its end, so each of them is escaped, and the line
// is marked as one that escapes by a backslash at its start.
struct EscapedName
{
    bool marked = false;
    std::string text;
};

EscapedName escapedName(std::string_view name)
{
    EscapedName escaped;
    for (const char c : name) {
        const char* written = c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
        escaped.marked = escaped.marked || written;
        if (written)
            escaped.text += written;
        else
            escaped.text += c;
    }
    return escaped;
}

// The name a marked line escapes as `text`; nothing when a backslash in it
// escapes nothing that escapedName writes, which `sha256sum -c` refuses.
std::optional<std::string> unescapedName(std::string_view text)
{
    std::string name;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            name += text[at];
            continue;
        }
        const char next = ++at < text.size() ? text[at] : '\0';
        if (next != '\\' && next != 'n' && next != 'r')
            return std::nullopt;
        name += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
    }
    return name;
}

// A name written on a line of its own, escaped as a list of checksums
// escapes a file's name; and the name such a line gives back (nothing when
// it escapes what no such line does).
std::string lineOfName(const std::string& name)
{
    const EscapedName escaped = escapedName(name);
    return (escaped.marked ? "\\" : "") + escaped.text + "\n";
}

std::optional<std::string> nameOnLine(const std::string& line)
{
    if (line.starts_with('\\'))
        return unescapedName(std::string_view(line).substr(1));
    return line;
}

} // namespace

std::optional<RestoreRecord> readRestoreRecord(const DataPlace& place)
{
    std::ifstream in(place.restoreRecord());
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    const std::optional<std::string> name = nameOnLine(line);
    if (!name || name->empty() || name->find('/') != std::string::npos
        || !name->starts_with(place.folder.filename().string() + kBeforeRestoreMark))
        return std::nullopt;
    RestoreRecord record { .aside = place.folder.parent_path() / *name, .restoring = {} };
    if (!isFolder(record.aside))
        return std::nullopt;
    // A list that cannot be read confirms nothing: the record is taken as
    // one that lists no files.
    ChecksumList listed = readChecksumLines(in);
    if (listed.ok() && !listed.files.empty())
        record.restoring = std::move(listed.files);
    return record;
}

void writeRestoreRecord(
    const DataPlace& place, const std::string& asideName, const Checksums& restoring)
{
    removeTree(place.restoreRecord());
    writeSynced(place.restoreRecord(), lineOfName(asideName) + checksumLines(restoring));
    // Read by whichever account's program or tool comes next.
    common::shareLikeFolderOf(place.restoreRecord());
    syncFolder(place.folder.parent_path());
}

std::string checksumLines(const Checksums& checksums)
{
    std::string lines;
    for (const auto& [file, sum] : checksums) {
        const EscapedName name = escapedName(std::string(kDataFolderName) + "/" + file);
        lines += (name.marked ? "\\" : "") + sum + "  " + name.text + "\n";
    }
    return lines;
}

ChecksumList readChecksumLines(std::istream& in)
{
    ChecksumList list;
    std::string line;
    while (std::getline(in, line)) {
        const bool marked = line.starts_with('\\');
        const std::string_view fields = std::string_view(line).substr(marked ? 1 : 0);
        std::optional<std::string> file;
        if (fields.size() > kSha256Length + 2 && fields.substr(kSha256Length, 2) == "  ") {
            const std::string_view name = fields.substr(kSha256Length + 2);
            file = marked ? unescapedName(name) : std::string(name);
        }
        if (!file) {
            list.problem = std::string(kChecksums) + " holds a line that is no checksum: " + line;
            return list;
        }
        const fs::path path(*file);
        bool inside = !path.is_absolute() && path.begin()->string() == kDataFolderName
            && path != kDataFolderName;
        for (const auto& part : path)
            inside = inside && part != "..";
        if (!inside) {
            list.problem = std::string(kChecksums) + " names a file outside the backup: " + *file;
            return list;
        }
        list.files[path.lexically_relative(kDataFolderName).generic_string()]
            = std::string(fields.substr(0, kSha256Length));
    }
    return list;
}

std::string Settled::described(const DataPlace& place) const
{
    switch (kind) {
    case UnfinishedRestoreCopyDeleted:
        return "Deleted " + path.string()
            + ", an unfinished copy of a backup left by putting it back, which was cut off before "
              "it changed anything.";
    case RestoredCopyDropped:
        return "Deleted " + path.string()
            + ", a copy of a backup left by putting it back, which was cut off before it changed "
              "anything: "
            + place.folder.string()
            + " is as it was. Put the backup back again if you still want it.";
    case RestoreFinished:
        return "Finished putting back a backup, which was cut off: " + place.folder.string()
            + " now holds it, and what it held before lies beside it ("
            + place.folder.filename().string() + kBeforeRestoreMark + "…).";
    case ReplacedFolderDeleted:
        return "Deleted " + path.string()
            + ", the empty data folder that a move of the school's data replaced.";
    case UnfinishedDatabaseDeleted:
        return "Deleted what a stopped database maker left: " + detail + ".";
    case StrayLeftoverDeleted:
        return "Deleted " + path.string()
            + ", which had the name of a step's leftover but was no folder of the program's.";
    case MoveCutOff:
        return "An unfinished copy of the school's data lies in " + path.string()
            + ", left by a move out of a build that was cut off: the run that moves the data "
              "(bash scripts/run.sh) finishes or undoes it.";
    case RenameProbeDeleted:
        return "Deleted " + path.string()
            + ", left by a check of the disk that was cut off before it renamed anything of the "
              "school's.";
    }
    return {};
}

namespace {

// The program writes in the data folder (the database's journal beside
// it): an account that may read the school but not write there is told,
// before the database is opened, whose the folder is and whom to ask.
void refuseUnwritable(const DataPlace& place)
{
    const auto barrier = common::barrierAt(place.folder, common::Barrier::Write);
    if (!barrier)
        return;
    DataProblem problem(DataProblem::CannotLock, place.folder,
        "This account (" + GuardHolder::thisAccount() + ") may read the school's data in "
            + place.folder.string() + " but not write in that folder, so the program could not "
            + "save anything: " + barrier->described() + ". " + barrier->remedy(),
        place.folder);
    problem.holder.account = common::accountName(barrier->owner);
    problem.barrier = barrier;
    throw problem;
}

} // namespace

SchoolData openSchoolData(
    const fs::path& programFolder, const Access& access, const std::string& key)
{
    // A school is made only in a program folder of this account's own.
    if (access.create)
        refuseAnotherAccountsFolder(programFolder);
    for (;;) {
        SchoolData data;
        data.place = locateData(programFolder);
        const DataPlace& place = data.place;
        const Unreadable unreadable
            = access.self.work == Work::Restore ? Unreadable::PassedOver : Unreadable::Refused;
        if (!access.letThrough || !access.letThrough->covers(place, unreadable))
            refuseNeverData(place, {}, unreadable);
        // Without a data folder, only what would take its place is settled.
        for (int round = 0; !place.exists() && round < 100; ++round) {
            if (!settleOne(data, access, key))
                break;
        }
        bool moveCutOff = false;
        for (const Settled& done : data.settled)
            moveCutOff = moveCutOff || done.kind == Settled::MoveCutOff;
        if (!moveCutOff)
            refuseWhileDataWaits(place, {}, access.self.work);
        // A move cut off is told as such: the disk is there. A restore cut
        // off with the school's data set aside beside where the link leads
        // was told by the settling, from its record.
        if (place.linked && !place.exists() && !moveCutOff)
            throwUnreachable(place);
        bool made = false;
        if (!place.exists() && access.create) {
            const common::FolderSharing sharing = common::sharingOf(place.folder.parent_path());
            makeFolders(place.folder, sharing.folderMode(), 0700);
            common::shareLikeFolderOf(place.folder);
            made = true;
        }
        if (place.exists() && !data.guard) {
            try {
                data.guard = guardAs(place.folder, access);
            } catch (const DataProblem&) {
                // A folder made for nothing (its disk cannot lock files) is
                // not left behind.
                if (made)
                    dropMadeFolder(place.folder);
                throw;
            }
            // Renamed away or replaced meanwhile: looked at again.
            if (!data.guard || !place.exists())
                continue;
        }
        if (access.self.work == Work::Program && place.exists())
            refuseUnwritable(place);
        for (int round = 0; round < 100; ++round) {
            if (!settleOne(data, access, key))
                break;
        }
        return data;
    }
}

void sayWhatWasSettled(const SchoolData& data)
{
    for (const Settled& done : data.settled)
        say(done.described(data.place));
}

} // namespace program_folder
