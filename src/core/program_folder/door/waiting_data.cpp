#include "core/program_folder/door/waiting_data.h"

#include "core/program_folder/door/database_files.h"

#include <fstream>

namespace program_folder {

std::string WaitingData::refreshCommand(const DataPlace& place) const
{
    return shellQuoted(build / kRefreshTool) + " " + shellQuoted(build) + " "
        + shellQuoted(place.programFolder);
}

std::optional<WaitingData> dataWaitingIn(const fs::path& build, const DataPlace& place)
{
    const fs::path old = build / kDataFolderName;
    if (build.empty() || isLink(old) || !holdsDatabase(old) || holdsDatabase(place.folder)
        || nestingOf(old, place.folder) == Nesting::Same)
        return std::nullopt;
    return WaitingData { .build = build, .folder = old };
}

std::optional<fs::path> buildOfProgramFolder(const fs::path& programFolder)
{
    std::ifstream in(programFolder / kRefreshedFrom);
    std::string line;
    if (!in || !std::getline(in, line) || line.empty() || line.front() != '/')
        return std::nullopt;
    return fs::path(line);
}

void recordBuildOfProgramFolder(const fs::path& programFolder, const fs::path& build)
{
    const fs::path record = programFolder / kRefreshedFrom;
    if (buildOfProgramFolder(programFolder) == build)
        return;
    // Written aside and put in place in one step: a run cut off leaves the
    // record whole, and a leftover the next run deletes.
    const fs::path copy = record.string() + ".writing";
    removeTree(copy);
    writeSynced(copy, build.string() + "\n");
    renameSynced(copy, record);
}

void refuseWhileDataWaits(const DataPlace& place, const fs::path& build, Work work)
{
    if (work == Work::Refresh || work == Work::Move)
        return;
    const fs::path from
        = build.empty() ? buildOfProgramFolder(place.programFolder).value_or(fs::path()) : build;
    const auto waiting = dataWaitingIn(from, place);
    if (!waiting)
        return;
    const std::string command = waiting->refreshCommand(place);
    DataProblem problem(DataProblem::WaitsInBuild, place.named,
        (work == Work::Maker ? "No database was made" : "Nothing was done")
            + std::string(": the school's data of an earlier version lies in ")
            + waiting->folder.string() + ", waiting to be moved to " + place.named.string()
            + (work == Work::Maker ? ", and a new school made there would stand in its place"
                                   : ", which holds no database until then")
            + ". The refresh moves it there, whole (bash scripts/run.sh runs it so):\n  " + command,
        waiting->folder);
    problem.commands = { command };
    throw problem;
}

} // namespace program_folder
