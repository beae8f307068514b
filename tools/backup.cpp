// Backs up the school's data of the program folder this program lies in,
// checks a backup, or puts one back (see program_folder/backup.h).
#include "core/program_folder/backup.h"
#include "core/common/shared_folder.h"
#include "core/program_folder/door/data_place.h"
#include "core/program_folder/files/reach.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
const char kUsage[]
    = "usage: vardelio-backup <destination folder>\n"
      "       vardelio-backup --check <backup folder>\n"
      "       vardelio-backup --restore <backup folder>\n"
      "Backs up the school's data (data_folder) of the program folder this program lies in,\n"
      "into a new folder vardelio-backup-<date>-<time> in the destination folder (a USB\n"
      "stick, another disk); checks that a backup is whole; or puts a backup back, keeping\n"
      "what data_folder held before beside it as data_folder.before-restore-<date>-<time>.\n"
      "The program must be closed, from this program folder and from any other on the same\n"
      "data.\n";

// Warns, once a backup is made or put back, when the school's data lies
// where the computer empties it when it starts.
void warnIfEmptiedAtStart(const program_folder::fs::path& folder)
{
    try {
        if (const auto warning
            = program_folder::emptiedAtStartWarning(program_folder::locateData(folder)))
            std::fprintf(stderr, "%s\n", warning->c_str());
    } catch (const program_folder::StepFailed&) {
        // The data was reached a moment ago; a link broken since leaves
        // nothing to warn of.
    }
}

// Why this account could not read `path`: whose it is, or the system's
// words.
std::string whyNotRead(const program_folder::fs::path& path)
{
    if (const auto barrier = common::barrierAt(path, common::Barrier::Read))
        return barrier->described();
    if (const auto barrier = common::barrierOnWayTo(path))
        return barrier->described();
    return "it could not be read";
}

// "1 file", "3 files".
std::string filesInWords(int count)
{
    return std::to_string(count) + (count == 1 ? " file" : " files");
}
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
            pf::checkReach("The destination folder", argv[1]);
            const pf::fs::path backup = pf::makeBackup(folder, argv[1]);
            const int files = pf::countFiles(backup / pf::kDataFolderName);
            std::printf("Made the backup %s: %s of the school's data, %sread back and found to "
                        "hold what was read from the original, with %s in %s.\n"
                        "To check it later: '%s' --check '%s'\n"
                        "                or: cd '%s' && sha256sum -c %s\n",
                backup.c_str(), filesInWords(files).c_str(), files == 1 ? "" : "each ",
                files == 1 ? "its checksum" : "their checksums", (backup / pf::kChecksums).c_str(),
                self.c_str(), backup.c_str(), backup.c_str(), pf::kChecksums);
        } else if (is("--check")) {
            pf::checkReach("The backup", argv[2]);
            if (const auto problem = pf::checkBackup(argv[2])) {
                std::fprintf(stderr, "%s is not a whole backup: %s.\n", argv[2], problem->c_str());
                return 1;
            }
            const int files = pf::countFiles(pf::fs::path(argv[2]) / pf::kDataFolderName);
            std::printf("%s is a whole backup: %s, %s its checksum.\n", argv[2],
                filesInWords(files).c_str(), files == 1 ? "matching" : "each matching");
        } else {
            pf::checkReach("The backup", argv[2]);
            const pf::Restored restored = pf::restoreBackup(argv[2], folder);
            if (restored.unchanged) {
                std::printf("%s already holds exactly what %s holds: nothing was changed.\n",
                    restored.data.c_str(), argv[2]);
                warnIfEmptiedAtStart(folder);
                return 0;
            }
            std::printf("Put back %s: %s now holds exactly what the backup holds.\n", argv[2],
                restored.data.c_str());
            if (!restored.unreadable.empty())
                std::printf("%s could not be read to be compared with the backup (%s): it was "
                            "taken as different, and the backup put back over it.\n",
                    restored.data.c_str(), restored.unreadable.c_str());
            if (!restored.aside.empty())
                std::printf("What it held before is in %s.\n", restored.aside.c_str());
            if (restored.copiesAside > 0)
                std::printf("%d %s of the data folder set aside by putting backups back %s "
                            "beside it (%s.before-restore-…), taking %s. Each is the data folder "
                            "as it was before a backup was put back: once the program shows the "
                            "school as it should be, delete those you no longer need, for "
                            "example: rm -r '%s'\n",
                    restored.copiesAside, restored.copiesAside == 1 ? "copy" : "copies",
                    restored.copiesAside == 1 ? "lies" : "lie", restored.data.filename().c_str(),
                    pf::sizeInWords(restored.bytesAside).c_str(),
                    (restored.aside.empty() ? restored.data : restored.aside).c_str());
            if (!restored.notMeasured.empty())
                std::printf("%s could not be read by this account (%s), so the room the copies "
                            "take is told without it; it is kept as it was.\n",
                    restored.notMeasured.c_str(), whyNotRead(restored.notMeasured).c_str());
            if (restored.formerOwner != uid_t(-1))
                std::printf("%s was the account %s's and is now this account's (%s): only an "
                            "administrator gives a folder to another account. Its group keeps "
                            "its rights on it and on every file in it.%s\n",
                    restored.data.c_str(), common::accountName(restored.formerOwner).c_str(),
                    common::accountName(::geteuid()).c_str(),
                    restored.groupMayWrite
                        ? ""
                        : (" The group may not write in it, so the account "
                            + common::accountName(restored.formerOwner)
                            + " may read the school but not change it until an administrator "
                              "gives the folder back (chown "
                            + common::accountName(restored.formerOwner) + " "
                            + pf::shellQuoted(restored.data)
                            + ") or lets the group write in it (chmod g+w "
                            + pf::shellQuoted(restored.data)
                            + "); see \"Sharing one school between accounts\" in the README.")
                              .c_str());
        }
        if (!is("--check"))
            warnIfEmptiedAtStart(folder);
    } catch (const pf::fs::filesystem_error& failure) {
        std::fprintf(stderr, "%s\n", pf::cannotRead(failure).c_str());
        return 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
