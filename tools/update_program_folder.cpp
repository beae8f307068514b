// Brings a program folder up to date from a build and makes sure it holds
// the school's database (see program_folder/update.h), run as its usage
// (below) says.
#include "core/program_folder/files/reach.h"
#include "core/program_folder/names.h"
#include "core/program_folder/update.h"
#include "usage.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>

namespace {

// The refresh's usage, as --help prints it.
std::string usage()
{
    return tools::usageOf({ "usage: " + std::string(program_folder::kRefreshTool)
        + " <build folder> <program folder>" });
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const bool fits = argc == 3 && argv[1][0] != '\0' && argv[2][0] != '\0';
    if (const auto exit = tools::answerToUsage(argc, argv, usage(), fits))
        return *exit;
    try {
        program_folder::FolderUpdate update(argv[1], argv[2], VARDELIO_SOURCE_DIR);
        return update.run();
    } catch (const std::filesystem::filesystem_error& failure) {
        std::fprintf(stderr, "%s\n", program_folder::cannotRead(failure).c_str());
        return 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
