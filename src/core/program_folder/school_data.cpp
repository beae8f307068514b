#include "core/program_folder/school_data.h"

#include "core/common/shared_folder.h"
#include "core/program_folder/database_files.h"

#include <fstream>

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

// The guard of `folder` taken as `access` says; nothing when the folder has
// gone meanwhile (another holder renamed it).
std::optional<DataGuard> guardAs(const fs::path& folder, const Access& access)
{
    try {
        GuardHolder holder;
        std::optional<DataGuard> guard = access.waitForTools
            ? DataGuard::take(folder, access.self, access.waitForProgram, &holder)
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
    removeTree(folder);
    syncFolder(folder.parent_path());
}

// The folder a cut-off restore set the data folder aside as, as its record
// says; nothing when it set nothing aside, or that folder is gone.
std::optional<fs::path> setAsideByRestore(const DataPlace& place)
{
    std::ifstream in(place.restoreRecord());
    std::string name;
    if (!in || !std::getline(in, name) || name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    const fs::path aside = place.folder.parent_path() / name;
    if (!name.starts_with(place.folder.filename().string() + kBeforeRestoreMark)
        || !isFolder(aside))
        return std::nullopt;
    return aside;
}

// Clears a leftover's name that holds no folder (a file, a link planted
// there): nothing of ours, and in the way of the step that uses the name.
bool clearedStray(const fs::path& path, std::vector<Settled>& settled)
{
    if (!somethingAt(path) || isFolder(path))
        return false;
    removeTree(path);
    syncFolder(path.parent_path());
    settled.push_back({ Settled::StrayLeftoverDeleted, path, {} });
    return true;
}

// One leftover settled, if any is there; false when there is none left.
bool settleOne(SchoolData& data, const Access& access, const std::string& key)
{
    const DataPlace& place = data.place;
    const fs::path restoring = place.restoring();
    const fs::path restored = place.restored();
    const fs::path moving = place.moving();
    for (const fs::path& leftover : { restoring, restored, moving }) {
        if (clearedStray(leftover, data.settled))
            return true;
    }
    if (isFolder(restoring)) {
        auto guard = guardAs(restoring, access);
        if (!guard || !isFolder(restoring))
            return true;
        removeTree(restoring);
        syncFolder(restoring.parent_path());
        data.settled.push_back({ Settled::UnfinishedRestoreCopyDeleted, restoring, {} });
        return true;
    }
    if (isFolder(restored)) {
        auto guard = guardAs(restored, access);
        if (!guard || !isFolder(restored))
            return true;
        // What the restore set aside, when it got so far.
        const std::optional<fs::path> aside = setAsideByRestore(place);
        if (!place.exists()) {
            // The data folder was set aside: the copy takes its place, and
            // its guard, which it carries, is the data folder's from now on.
            if (!renameIfFree(restored, place.folder))
                return true;
            data.guard = std::move(guard);
        } else if (!aside) {
            removeTree(restored);
            syncFolder(restored.parent_path());
            removeTree(place.restoreRecord());
            data.settled.push_back({ Settled::RestoredCopyDropped, restored, {} });
            return true;
        } else if (data.guard && holdsNothing(place.folder)) {
            // The data was set aside and an empty folder made in its place
            // since (a mkdir, an earlier version): the copy takes its place
            // all the same, in one step.
            replaceEmptyFolder(restored, place.folder);
            data.guard = std::move(guard);
        } else if (data.guard) {
            throw DataProblem(DataProblem::RestoreCutOff, place.folder,
                "Nothing was done: putting a backup back was cut off after it set the school's "
                "data aside in "
                    + aside->string() + ", and " + place.folder.string()
                    + " was made again since and holds files. The backup's copy, whole, waits in "
                    + restored.string()
                    + ". Look at the three folders: to finish putting the "
                      "backup back, move "
                    + place.folder.string() + " aside (rename it) and run this again; to keep "
                    + "what it holds, delete " + restored.string() + ".",
                *aside);
        } else {
            return false;
        }
        removeTree(place.restoreRecord());
        syncFolder(place.folder.parent_path());
        data.settled.push_back({ Settled::RestoreFinished, place.folder, {} });
        return true;
    }
    if (somethingAt(place.restoreRecord())) {
        // The record of a restore that ended or never set anything aside.
        removeTree(place.restoreRecord());
        syncFolder(place.folder.parent_path());
        return true;
    }
    if (isFolder(moving)) {
        auto guard = guardAs(moving, access);
        if (!guard || !isFolder(moving))
            return true;
        if (holdsNothing(moving)) {
            removeTree(moving);
            syncFolder(moving.parent_path());
            data.settled.push_back({ Settled::ReplacedFolderDeleted, moving, {} });
            return true;
        }
        bool told = false;
        for (const Settled& done : data.settled)
            told = told || done.kind == Settled::MoveCutOff;
        if (!told)
            data.settled.push_back({ Settled::MoveCutOff, moving, {} });
        // Left to the refresh; what lies in the data folder is settled on.
    }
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
            + place.folder.filename().string() + ".before-restore-…).";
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
    }
    return {};
}

SchoolData openSchoolData(
    const fs::path& programFolder, const Access& access, const std::string& key)
{
    for (;;) {
        SchoolData data;
        data.place = locateData(programFolder);
        const DataPlace& place = data.place;
        const Nesting nesting = nestingOf(place.programFolder, place.folder);
        if (nesting == Nesting::Same || nesting == Nesting::FirstInsideSecond)
            throw DataProblem(DataProblem::HoldsProgramFolder, place.folder,
                "Nothing was done: " + place.named.string() + " leads to " + place.folder.string()
                    + ", which holds the program folder " + place.programFolder.string()
                    + " itself. The school's data needs a folder of its own: make data_folder a "
                      "link to a folder that holds nothing but the school's data.",
                place.programFolder);
        refuseNeverData(place);
        // Without a data folder, only what would take its place is settled.
        for (int round = 0; !place.exists() && round < 100; ++round) {
            if (!settleOne(data, access, key))
                break;
        }
        bool moveCutOff = false;
        for (const Settled& done : data.settled)
            moveCutOff = moveCutOff || done.kind == Settled::MoveCutOff;
        // A move cut off is told as such: the disk is there.
        if (place.linked && !place.exists() && !moveCutOff)
            throw DataProblem(DataProblem::Unreachable, place.named,
                place.named.string() + " is a link to " + place.folder.string()
                    + ", which is not a folder that can be reached: connect the disk it lies on "
                      "or mend the link, then run this again.",
                place.folder);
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
