// Brings a program folder up to date from a build and makes sure it holds
// the school's database (see program_folder/update.h):
//   vardelio-update-folder <build folder> <program folder>
#include "core/program_folder/files/reach.h"
#include "core/program_folder/update.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const char usage[] = "usage: vardelio-update-folder <build folder> <program folder>\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
        std::fputs(usage, stderr);
        return 2;
    }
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
