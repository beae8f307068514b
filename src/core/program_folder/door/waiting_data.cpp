#include "core/program_folder/door/waiting_data.h"

#include "core/program_folder/door/database_files.h"

#include <fstream>

namespace program_folder {

namespace {

// Whether an earlier version's data waits in `build`: its data_folder holds
// a database, and the data folder `place` leads to holds none and is not
// that folder (linked to it).
bool dataWaitsIn(const fs::path& build, const DataPlace& place)
{
    const fs::path old = build / kDataFolderName;
    return !build.empty() && !isLink(old) && holdsDatabase(old) && !holdsDatabase(place.folder)
        && nestingOf(old, place.folder) != Nesting::Same;
}

} // namespace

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
    if (!dataWaitsIn(from, place))
        return;
    const fs::path old = from / kDataFolderName;
    // Works from any folder it is run in.
    const std::string command = shellQuoted(from / kRefreshTool) + " " + shellQuoted(from) + " "
        + shellQuoted(place.programFolder);
    DataProblem problem(DataProblem::WaitsInBuild, place.named,
        (work == Work::Maker ? "No database was made" : "Nothing was done")
            + std::string(": the school's data of an earlier version lies in ") + old.string()
            + ", waiting to be moved to " + place.named.string()
            + (work == Work::Maker ? ", and a new school made there would stand in its place"
                                   : ", which holds no database until then")
            + ". The refresh moves it there, whole (bash scripts/run.sh runs it so):\n  " + command,
        old);
    problem.commands = { command };
    throw problem;
}

} // namespace program_folder
