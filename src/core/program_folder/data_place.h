#pragma once

// Where the school's data really lies, whatever names lead there: a program
// folder's data_folder, or the folder a data_folder link leads to (a school
// that keeps its data on another disk). Every guard and every check of the
// program and its tools is about this folder, not about the name that
// reached it, so that a link, a shared disk or a second program folder
// changes nothing.

#include "core/program_folder/files.h"

#include <optional>
#include <string>

namespace program_folder {

// The names the steps that carry the school's data give what they leave
// beside the data folder D while they work, ".D<mark>": a backup's copy being
// made, that copy whole and compared, data being moved in from a build; and
// what a restore set aside, "D<mark><date>-<time>".
inline constexpr const char* kRestoringMark = ".restoring";
inline constexpr const char* kRestoredMark = ".restored";
inline constexpr const char* kMovingMark = ".moving";
inline constexpr const char* kBeforeRestoreMark = ".before-restore-";
// The record a restore writes beside the data folder before it sets it
// aside, ".D.restore-record": the name it sets it aside as.
inline constexpr const char* kRestoreRecordMark = ".restore-record";
// The folder a restore or a move renames beside the data folder, before it
// renames anything of the school's, to learn whether the disk keeps what a
// renamed folder holds (lossOnFolderRename): ".D.rename-probe".
inline constexpr const char* kRenameProbeMark = ".rename-probe";

struct DataPlace
{
    // The program folder, as given, made absolute.
    fs::path programFolder;
    // programFolder/data_folder.
    fs::path named;
    // Where the data lies: links followed, absolute, without "." or "..".
    fs::path folder;
    // Whether `named` is a link.
    bool linked = false;

    bool exists() const { return isFolder(folder); }
    // A name beside the data folder: ".<name><mark>" (".data_folder.restored").
    fs::path beside(const std::string& mark) const;
    fs::path restoring() const { return beside(kRestoringMark); }
    fs::path restored() const { return beside(kRestoredMark); }
    fs::path moving() const { return beside(kMovingMark); }
    fs::path restoreRecord() const { return beside(kRestoreRecordMark); }
    fs::path renameProbe() const { return beside(kRenameProbeMark); }
};

// Where a program folder's data lies. Throws DataProblem (Unreachable) when
// data_folder is a link that leads to no folder that can be reached, and
// (NotAFolder) when data_folder is something other than a folder or a link.
DataPlace locateData(const fs::path& programFolder);

// The data_folder link of `place` leads to no folder, through `target`: throws
// DataProblem MayNotEnter when this account may not pass a folder on the way,
// naming whose it is, and Unreachable otherwise (a disk not connected, a link
// to nowhere).
[[noreturn]] void throwUnreachable(const DataPlace& place, const fs::path& target);

// How two folders lie to each other, told by the device and inode of each
// folder on their paths (links followed), so that two names of one folder
// are one folder. A path that does not exist is judged by the folders it
// would lie in.
enum class Nesting
{
    Apart,
    Same,
    FirstInsideSecond,
    SecondInsideFirst,
};
Nesting nestingOf(const fs::path& first, const fs::path& second);

// Why the folder where a program folder's data lies (or would be made) can
// never hold the school's data: `/` or a system folder, a home folder or a
// folder that holds one, a folder in a checkout or a build (cleaning the
// checkout or deleting the build deletes it), a folder that holds another
// program folder or the program's files. Nothing when it may hold it.
struct NeverData
{
    enum Kind
    {
        SystemFolder, // `at` is / or a system folder
        InSystemFolder, // it lies in the system folder `at`
        HomeFolder, // it is the home folder `at`
        HoldsHomeFolder, // it holds the home folder `at`
        InCheckout, // it is or lies in the checkout `at`
        InBuild, // it is or lies in the build `at`
        ProgramFiles, // it holds `at`, a program folder's own
    };
    Kind kind;
    fs::path at;

    // In the tools' words, following "which": "is the home folder /home/ali".
    std::string described(const fs::path& folder) const;
};
std::optional<NeverData> whyNeverData(const DataPlace& place);

// Whether a folder is a mount point: a disk of its own, which cannot be
// renamed, nor another folder renamed onto it.
bool isMountPoint(const fs::path& folder);

} // namespace program_folder
