// Backs up the school's data of the program folder this program lies in,
// checks a backup, or puts one back (see program_folder/backup.h).
#include "program_folder/backup.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {
const char kUsage[]
    = "usage: vardelio-backup <destination folder>\n"
      "       vardelio-backup --check <backup folder>\n"
      "       vardelio-backup --restore <backup folder>\n"
      "Backs up the school's data (data_folder) of the program folder this program lies in,\n"
      "into a new folder vardelio-backup-<date>-<time> in the destination folder (a USB\n"
      "stick, another disk); checks that a backup is whole; or puts a backup back, keeping\n"
      "what data_folder held before beside it as data_folder.before-restore-<date>-<time>.\n"
      "The program must be closed.\n";
}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    namespace pf = program_folder;
    const pf::fs::path self = QCoreApplication::applicationFilePath().toStdString();
    const pf::fs::path folder = self.parent_path();
    const auto is = [&](const char* option) { return std::strcmp(argv[1], option) == 0; };
    if (argc == 2 && (is("--help") || is("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const bool option = argc == 3 && (is("--check") || is("--restore"));
    if (!(argc == 2 && argv[1][0] != '-' && argv[1][0] != '\0')
        && !(option && argv[2][0] != '\0')) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        if (argc == 2) {
            const pf::fs::path backup = pf::makeBackup(folder, argv[1]);
            std::printf("Made the backup %s: %d files of the school's data, each compared byte "
                        "for byte with the original, with their checksums in %s.\n"
                        "To check it later: '%s' --check '%s'\n"
                        "                or: cd '%s' && sha256sum -c %s\n",
                backup.c_str(), pf::countFiles(backup / "data_folder"),
                (backup / pf::kChecksums).c_str(), self.c_str(), backup.c_str(), backup.c_str(),
                pf::kChecksums);
        } else if (is("--check")) {
            if (const auto problem = pf::checkBackup(argv[2])) {
                std::fprintf(stderr, "%s is not a whole backup: %s.\n", argv[2], problem->c_str());
                return 1;
            }
            std::printf("%s is a whole backup: %d files, each matching its checksum.\n", argv[2],
                pf::countFiles(pf::fs::path(argv[2]) / "data_folder"));
        } else {
            const pf::fs::path aside = pf::restoreBackup(argv[2], folder);
            std::printf("Put back %s: %s now holds exactly what the backup holds.\n", argv[2],
                (folder / "data_folder").c_str());
            if (!aside.empty())
                std::printf("What it held before is in %s.\n", aside.c_str());
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
