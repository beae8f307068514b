// Creates the delivered database in a program folder, as its usage (below)
// says. An option other than --help (-h) is refused, and neither creates
// anything: an option is never taken for a folder name.
//
// The database is made aside (data_folder/.vardelio.db.making) and put in
// place under its name in one step once it is whole, so that a maker stopped
// at any moment leaves a whole database or none. What a stopped maker left
// is deleted by the next one: its unfinished database aside, and a
// vardelio.db that holds no data (an earlier maker built in place). While
// an earlier version's data waits in the build's data_folder for the refresh
// to move it, no new school is made in its place.
#include "core/app/config.h"
#include "core/program_folder/door/database_files.h"
#include "core/program_folder/door/waiting_data.h"
#include "core/program_folder/files/reach.h"
#include "core/program_folder/make_database.h"
#include "usage.h"

#include <QCoreApplication>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

namespace pf = program_folder;

// The maker's usage, as --help prints it.
std::string usage()
{
    const std::string data = pf::kDataFolderName;
    return tools::usageOf({
        "usage: " + std::string(pf::kMakerTool) + " <program folder>",
        "Creates the delivered database " + data + "/" + pf::kDatabaseName
            + " in the program folder",
        "(the folder of the program " + std::string(pf::kProgramName)
            + "), unless one is there already.",
        "The first administrator is \"" + std::string(pf::kFirstAdministrator) + "\", code "
            + pf::kFirstAdministratorCode + "; the password is taken from",
        std::string(pf::kAdminPasswordVariable)
            + ", or generated and printed once when it is not set.",
        "The database key is the setting db_key (VARDELIO_DB_KEY).",
    });
}

// The folders of `folder`'s path that are not there, itself first.
std::vector<pf::fs::path> foldersMissingAt(const pf::fs::path& folder)
{
    std::vector<pf::fs::path> missing;
    pf::fs::path whole = pf::fs::absolute(folder).lexically_normal();
    if (whole.filename().empty())
        whole = whole.parent_path();
    for (pf::fs::path part = whole; !pf::somethingAt(part) && part != part.parent_path();
         part = part.parent_path())
        missing.push_back(part);
    return missing;
}

// The build this maker belongs to, where an earlier version kept the
// school's data in data_folder: the folder its command names (a link to it
// in the build stands for the build), or else the folder the maker lies in,
// whichever has the refresh beside the maker.
std::optional<pf::fs::path> buildOfThisMaker(const char* started)
{
    const pf::fs::path named(started);
    std::vector<pf::fs::path> folders;
    if (named.has_parent_path())
        folders.push_back(pf::fs::absolute(named).parent_path());
    folders.emplace_back(QCoreApplication::applicationDirPath().toStdString());
    for (const pf::fs::path& folder : folders) {
        std::error_code error;
        if (pf::fs::is_regular_file(folder / pf::kRefreshTool, error))
            return folder;
    }
    return std::nullopt;
}

// Deletes those of `folders` (the innermost first) that hold nothing.
void dropEmptyFolders(const std::vector<pf::fs::path>& folders)
{
    for (const pf::fs::path& folder : folders) {
        if (::rmdir(folder.c_str()) != 0)
            return;
    }
}

// Refuses a program folder `folder` where the maker started as `started`
// makes no school: a place that can never hold the school's data, before a
// folder is made there, and one whose new school would stand in the place
// of an earlier version's data that waits in the build to be moved in.
// Returns what it let through.
pf::LetThrough refuseWhereNoSchoolIsMade(const pf::fs::path& folder, const char* started)
{
    const pf::DataPlace place = pf::locateData(folder);
    const pf::LetThrough through = pf::refuseNeverData(place);
    if (const auto build = buildOfThisMaker(started))
        pf::refuseWhileDataWaits(place, *build, pf::Work::Maker);
    return through;
}

// The school's data in `folder` opened for the maker, the folders on the
// way made first, as their owner's alone: they will hold pupils' records.
// A refusal (a disk that cannot lock files) leaves none made for nothing.
pf::SchoolData openForTheMaker(
    const pf::fs::path& folder, const pf::LetThrough& through, const std::string& key)
{
    const std::vector<pf::fs::path> made = foldersMissingAt(folder);
    try {
        try {
            pf::makeFolders(folder, 0700, 0700);
        } catch (const pf::StepFailed& failure) {
            throw pf::StepFailed(std::string("could not create ") + failure.what());
        }
        return pf::openSchoolData(folder,
            { .self = { pf::Work::Maker, pf::fs::absolute(folder) },
                .create = true,
                .letThrough = through },
            key);
    } catch (...) {
        dropEmptyFolders(made);
        throw;
    }
}

// Makes the school's database in the program folder `folder`.
void makeSchool(const pf::fs::path& folder, const char* started)
{
    pf::checkReach("The program folder", folder);
    const pf::LetThrough through = refuseWhereNoSchoolIsMade(folder, started);
    const std::string key = app::databaseKey().toStdString();
    const pf::SchoolData data = openForTheMaker(folder, through, key);
    pf::sayWhatWasSettled(data);
    if (pf::makeDatabase(data, key, qEnvironmentVariable(pf::kAdminPasswordVariable))
        == pf::Made::AlreadyThere)
        std::fprintf(stderr, "%s already exists; nothing done.\n",
            (data.place.folder / pf::kDatabaseName).c_str());
}

// The exit code of a maker refused with `problem`, which it prints. The
// program has the school's database open: it is there, and that is told
// as success.
int refused(const pf::DataProblem& problem)
{
    if (problem.kind == pf::DataProblem::Busy && problem.holder.work == pf::Work::Program
        && pf::holdsDatabase(problem.folder)) {
        std::fprintf(stderr, "%s already exists, and %s has it open; nothing done.\n",
            (problem.folder / pf::kDatabaseName).c_str(), problem.holder.described().c_str());
        return 0;
    }
    std::fprintf(stderr, "%s\n", problem.what());
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // One folder, and no option: a folder whose name starts with "-" is
    // named as "./-name".
    const bool fits = argc == 2 && argv[1][0] != '-' && argv[1][0] != '\0';
    if (const auto exit = tools::answerToUsage(argc, argv, usage(), fits))
        return *exit;
    try {
        makeSchool(argv[1], argv[0]);
    } catch (const pf::DataProblem& problem) {
        return refused(problem);
    } catch (const pf::StepFailed& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const pf::fs::filesystem_error& failure) {
        std::fprintf(stderr, "%s\n", pf::cannotRead(failure).c_str());
        return 1;
    }
    return 0;
}
