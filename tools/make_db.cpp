// Creates the delivered database in a program folder:
//   vardelio-makedb <program folder>
// The first administrator's password is taken from VARDELIO_ADMIN_PASSWORD;
// when it is not set, a random one is generated and printed once.
// --help (-h) prints the usage; any other option is refused. Neither creates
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
#include "core/program_folder/files/reach.h"
#include "core/program_folder/make_database.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {
const char kUsage[]
    = "usage: vardelio-makedb <program folder>\n"
      "Creates the delivered database data_folder/vardelio.db in the program folder\n"
      "(the folder of the program sinbraq), unless one is there already.\n"
      "The first administrator is \"admin\", code 1; the password is taken from\n"
      "VARDELIO_ADMIN_PASSWORD, or generated and printed once when it is not set.\n"
      "The database key is the setting db_key (VARDELIO_DB_KEY).\n";
// The folders of `folder`'s path that are not there, itself first.
std::vector<program_folder::fs::path> foldersMissingAt(const program_folder::fs::path& folder)
{
    std::vector<program_folder::fs::path> missing;
    program_folder::fs::path whole = program_folder::fs::absolute(folder).lexically_normal();
    if (whole.filename().empty())
        whole = whole.parent_path();
    for (program_folder::fs::path part = whole;
         !program_folder::somethingAt(part) && part != part.parent_path();
         part = part.parent_path())
        missing.push_back(part);
    return missing;
}

// The build this maker belongs to, where an earlier version kept the
// school's data in data_folder: the folder its command names (a link to it
// in the build stands for the build), or else the folder the maker lies in,
// whichever has the refresh beside the maker.
std::optional<program_folder::fs::path> buildOfThisMaker(const char* started)
{
    namespace pf = program_folder;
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
void dropEmptyFolders(const std::vector<program_folder::fs::path>& folders)
{
    for (const program_folder::fs::path& folder : folders) {
        if (::rmdir(folder.c_str()) != 0)
            return;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // One folder, and no option: a folder whose name starts with "-" is
    // named as "./-name".
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    namespace pf = program_folder;
    const pf::fs::path folder(argv[1]);
    try {
        pf::checkReach("The program folder", folder);
        // A place that can never hold the school's data is refused before a
        // folder is made there, and so is a new school while an earlier
        // version's data waits to be moved in.
        const pf::DataPlace place = pf::locateData(folder);
        const pf::LetThrough through = pf::refuseNeverData(place);
        if (const auto build = buildOfThisMaker(argv[0]); build && !pf::holdsDatabase(place.folder))
            pf::refuseNewSchoolBeforeTheMove(*build, place);
        // A new program folder is its owner's alone: it will hold pupils'
        // records.
        const std::vector<pf::fs::path> made = foldersMissingAt(folder);
        const std::string key = app::databaseKey().toStdString();
        const pf::SchoolData data = [&] {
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
                // Refused (a disk that cannot lock files): the folders made
                // for nothing are not left behind.
                dropEmptyFolders(made);
                throw;
            }
        }();
        pf::sayWhatWasSettled(data);
        if (pf::makeDatabase(data, key, qEnvironmentVariable("VARDELIO_ADMIN_PASSWORD"))
            == pf::Made::AlreadyThere)
            std::fprintf(stderr, "%s already exists; nothing done.\n",
                (data.place.folder / pf::kDatabaseName).c_str());
    } catch (const pf::DataProblem& problem) {
        // The program has the school's database open: it is there.
        if (problem.kind == pf::DataProblem::Busy && problem.holder.work == pf::Work::Program
            && pf::holdsDatabase(problem.folder)) {
            std::fprintf(stderr, "%s already exists, and %s has it open; nothing done.\n",
                (problem.folder / pf::kDatabaseName).c_str(), problem.holder.described().c_str());
            return 0;
        }
        std::fprintf(stderr, "%s\n", problem.what());
        return 1;
    } catch (const pf::StepFailed& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const pf::fs::filesystem_error& failure) {
        std::fprintf(stderr, "%s\n", pf::cannotRead(failure).c_str());
        return 1;
    }
    return 0;
}
