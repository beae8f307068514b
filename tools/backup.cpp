// Backs up the school's data of the program folder this program lies in,
// checks a backup, or puts one back (see program_folder/backup.h).
#include "core/program_folder/backup.h"
#include "core/common/shared_folder.h"
#include "core/program_folder/door/data_place.h"
#include "core/program_folder/files/reach.h"
#include "usage.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

namespace pf = program_folder;

// The tool's usage, as --help prints it.
std::string usage()
{
    const std::string tool = pf::kBackupTool;
    const std::string data = pf::kDataFolderName;
    const std::string stamp = pf::kStampInWords;
    return tools::usageOf({
        "usage: " + tool + " <destination folder>",
        "       " + tool + " " + pf::kCheckOption + " <backup folder>",
        "       " + tool + " " + pf::kRestoreOption + " <backup folder>",
        "Backs up the school's data (" + data + ") of the program folder this program lies in,",
        "into a new folder " + pf::backupFolderName(stamp) + " in the destination folder (a USB",
        "stick, another disk); checks that a backup is whole; or puts a backup back, keeping",
        "what " + data + " held before beside it as " + data + pf::kBeforeRestoreMark + stamp + ".",
        "The program must be closed, from this program folder and from any other on the same",
        "data.",
    });
}

// Warns, once a backup is made or put back, when the school's data lies
// where the computer empties it when it starts.
void warnIfEmptiedAtStart(const pf::fs::path& folder)
{
    try {
        if (const auto warning = pf::emptiedAtStartWarning(pf::locateData(folder)))
            std::fprintf(stderr, "%s\n", warning->c_str());
    } catch (const pf::StepFailed&) {
        // The data was reached a moment ago; a link broken since leaves
        // nothing to warn of.
    }
}

// Why this account could not read `path`: whose it is, or the system's
// words.
std::string whyNotRead(const pf::fs::path& path)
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

void makeBackup(const pf::fs::path& self, const char* destination)
{
    pf::checkReach("The destination folder", destination);
    const pf::fs::path backup = pf::makeBackup(self.parent_path(), destination);
    const int files = pf::countFiles(backup / pf::kDataFolderName);
    std::printf("Made the backup %s: %s of the school's data, %sread back and found to hold what "
                "was read from the original, with %s in %s.\n"
                "To check it later: %s %s %s\n"
                "                or: cd %s && sha256sum -c %s\n",
        backup.c_str(), filesInWords(files).c_str(), files == 1 ? "" : "each ",
        files == 1 ? "its checksum" : "their checksums", (backup / pf::kChecksums).c_str(),
        pf::shellQuoted(self).c_str(), pf::kCheckOption, pf::shellQuoted(backup).c_str(),
        pf::shellQuoted(backup).c_str(), pf::kChecksums);
}

// 0 when the backup is whole, 1 otherwise.
int checkBackup(const char* backup)
{
    pf::checkReach("The backup", backup);
    if (const pf::BackupCheck check = pf::checkBackup(backup); !check.whole()) {
        std::fprintf(stderr, "%s is not a whole backup: %s.\n", backup, check.problem.c_str());
        return 1;
    }
    const int files = pf::countFiles(pf::fs::path(backup) / pf::kDataFolderName);
    std::printf("%s is a whole backup: %s, %s its checksum.\n", backup, filesInWords(files).c_str(),
        files == 1 ? "matching" : "each matching");
    return 0;
}

// The copies restores set aside beside the data folder: how many, the room
// they take, how to delete one, and each folder in them this account could
// not read, which the room leaves out.
void tellCopiesAside(const pf::Restored& restored)
{
    if (restored.copiesAside > 0)
        std::printf("%d %s of the data folder set aside by putting backups back %s beside it "
                    "(%s%s…), taking %s. Each is the data folder as it was before a "
                    "backup was put back: once the program shows the school as it should be, "
                    "delete those you no longer need, for example: rm -r %s\n",
            restored.copiesAside, restored.copiesAside == 1 ? "copy" : "copies",
            restored.copiesAside == 1 ? "lies" : "lie", restored.data.filename().c_str(),
            pf::kBeforeRestoreMark, pf::sizeInWords(restored.bytesAside).c_str(),
            pf::shellQuoted(restored.aside.empty() ? restored.data : restored.aside).c_str());
    for (const pf::Restored::NotMeasured& unread : restored.notMeasured)
        std::printf("The copy %s holds %s, which could not be read by this account (%s), so the "
                    "room the copy takes is told without it; it is kept as it was.\n",
            unread.copy.c_str(), unread.at.c_str(), whyNotRead(unread.at).c_str());
}

// The data folder, another account's before, is this account's now: the
// group keeps its rights, and where it may not write there, that account's
// program refuses to open the school until the folder is given back or the
// group may write in it again.
void tellOwnerChanged(const pf::Restored& restored)
{
    if (restored.formerOwner == uid_t(-1))
        return;
    const std::string former = common::accountName(restored.formerOwner);
    const std::string quoted = pf::shellQuoted(restored.data);
    std::printf("%s was the account %s's and is now this account's (%s): only an administrator "
                "gives a folder to another account. Its group keeps its rights on it and on every "
                "file in it.",
        restored.data.c_str(), former.c_str(), common::accountName(::geteuid()).c_str());
    if (!restored.groupMayWrite)
        std::printf(" The group may not write in it, so the program refuses to open the school in "
                    "the account %s (it could not save anything there) until an administrator "
                    "gives the folder back (sudo chown %s %s), or this account, its owner now, "
                    "lets the group write in it (chmod g+w %s); see \"Sharing one school between "
                    "accounts\" in the README.",
            former.c_str(), pf::shellQuoted(former).c_str(), quoted.c_str(), quoted.c_str());
    std::printf("\n");
}

void restoreBackup(const pf::fs::path& folder, const char* backup)
{
    pf::checkReach("The backup", backup);
    const pf::Restored restored = pf::restoreBackup(backup, folder);
    if (restored.unchanged) {
        std::printf("%s already holds exactly what %s holds: nothing was changed.\n",
            restored.data.c_str(), backup);
        return;
    }
    std::printf("Put back %s: %s now holds exactly what the backup holds.\n", backup,
        restored.data.c_str());
    if (!restored.unreadable.empty())
        std::printf("%s could not be read to be compared with the backup (%s): it was taken as "
                    "different, and the backup put back over it.\n",
            restored.data.c_str(), restored.unreadable.c_str());
    if (!restored.aside.empty())
        std::printf("What it held before is in %s.\n", restored.aside.c_str());
    tellCopiesAside(restored);
    tellOwnerChanged(restored);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const pf::fs::path self = QCoreApplication::applicationFilePath().toStdString();
    const pf::fs::path folder = self.parent_path();
    const auto is = [&](const char* option) { return std::strcmp(argv[1], option) == 0; };
    const bool option = argc == 3 && (is(pf::kCheckOption) || is(pf::kRestoreOption));
    const bool fits
        = (argc == 2 && argv[1][0] != '-' && argv[1][0] != '\0') || (option && argv[2][0] != '\0');
    if (const auto exit = tools::answerToUsage(argc, argv, usage(), fits))
        return *exit;
    try {
        if (argc == 2)
            makeBackup(self, argv[1]);
        else if (is(pf::kCheckOption))
            return checkBackup(argv[2]);
        else
            restoreBackup(folder, argv[2]);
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
