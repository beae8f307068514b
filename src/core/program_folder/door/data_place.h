#pragma once

// Where the school's data really lies, whatever names lead there: a program
// folder's data_folder, or the folder a data_folder link leads to (a school
// that keeps its data on another disk). Every guard and every check of the
// program and its tools is about this folder, not about the name that
// reached it, so that a link, a shared disk or a second program folder
// changes nothing.

#include "core/program_folder/door/data_guard.h"
#include "core/program_folder/files/files.h"
#include "core/program_folder/names.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// A backup's list of checksums, in the form `sha256sum -c` reads, beside its
// copy of a data folder, named kDataFolderName.
inline constexpr const char* kChecksums = "SHA256SUMS";

// Whether `folder` is a backup: a list of checksums beside a copy of a data
// folder. It holds a copy of a school's data, and is no program folder.
bool isBackupFolder(const fs::path& folder);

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
    // The folders restores set the data folder aside as
    // ("D.before-restore-…"), oldest first.
    std::vector<fs::path> setAsideByRestores() const;
};

// Where a program folder's data lies. Throws DataProblem (Unreachable) when
// data_folder is a link that leads to no folder that can be reached, and
// (NotAFolder) when data_folder is something other than a folder or a link.
DataPlace locateData(const fs::path& programFolder);

// The data_folder link of `place` leads to no folder, through every link of
// a chain: throws DataProblem MayNotEnter when this account may not pass a
// folder on the way, naming whose it is, and Unreachable otherwise (a disk
// not connected, a link to nowhere, a chain that never ends), naming each
// link's target.
[[noreturn]] void throwUnreachable(const DataPlace& place);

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

// The program's source folder and a build of it, where the caller knows
// them (the refresh is given both). Whoever does not know them finds them
// by what they hold (whyNeverData).
struct KnownFolders
{
    fs::path checkout;
    fs::path build;
};

// Why the folder where a program folder's data lies (or would be made) can
// never hold the school's data: `/` or a system folder, a home folder or a
// folder that holds one, a folder in the program's source folder or a build
// of it (cleaning the one or deleting the other deletes it), or a folder
// that holds anything but the school's data: the program's files, a program
// folder or another school's data folder at any depth, or more entries
// than any school's data comes near. Nothing when it may hold it.
struct NeverData
{
    enum Kind
    {
        SystemFolder, // `at` is / or a system folder
        InSystemFolder, // it lies in the system folder `at`
        HomeFolder, // it is the home folder `at`
        HoldsHomeFolder, // it holds the home folder `at`
        InCheckout, // it is or lies in the program's source folder `at`
        HoldsCheckout, // it holds the program's source folder `at`
        InBuild, // it is or lies in the build `at`
        HoldsBuild, // it holds the build `at`
        ProgramFiles, // it holds `at`, a program folder's own: it is a program folder
        HoldsProgramFolder, // the program folder `at` lies in it
        HoldsSchoolData, // the data folder `at` of a school lies in it
        TooFull, // it holds more than kMostEntries files and folders
        HoldsUnreadable, // it holds the folder `at`, which this account may not read
        InBackup, // it is or lies in the backup `at`, a copy of a school's data
        HoldsBackup, // the backup `at` lies in it
    };
    Kind kind;
    fs::path at;

    // More files and folders than any school's data folder holds: the walk
    // that looks for what does not belong there stops, and refuses.
    static constexpr int kMostEntries = 50000;

    // Whether the rule is about something the folder holds, which moved
    // out of it lets the folder hold the school's data.
    bool holdsSomething() const;

    // In the tools' words, following "which": "is the home folder /home/ali".
    // The folder itself is not named again where `at` is that folder.
    std::string described(const fs::path& folder) const;
    // The program folder the school's data would be (ProgramFiles,
    // HoldsProgramFolder), when it has a data folder a link may lead to.
    std::optional<fs::path> programsDataFolder(const DataPlace& place) const;

    // What the school is told to do about the place, decided once, which
    // fits the rule and whether data_folder is a link: the tools' English
    // (refusal) and the program's Arabic each put this in words.
    struct Remedy
    {
        enum Step
        {
            // `moved` out of the data folder (for TooFull, what is not the
            // school's), then run again.
            MoveOut,
            // Have the owner of `moved` (`owner`, or an administrator when
            // it is not known) move it out of the data folder.
            AskOwnerToMoveOut,
            // The data folder is a backup copied in, or holds one: `moved`
            // goes out of it by `commands`; `restore` puts it back with this
            // program folder's own backup tool.
            MoveBackupOut,
            // The program folder goes to a folder of its own (it lies in, or
            // is, a place that can never hold the school's data).
            OwnProgramFolder,
            // The link is made to lead to `linkTo`, a school's data folder,
            // by `commands`, when that is this school's data; otherwise to a
            // folder of the school's data alone.
            LinkToSchoolData,
            // The link is made to lead to a folder of the school's data
            // alone; `commands`, when given, delete the link instead (only
            // the link goes) for the data in the program folder itself.
            LinkElsewhere,
        };
        Step step = MoveOut;
        // What is moved out; of backups, the one put back (the one copied
        // in last, when there are several).
        fs::path moved = {};
        // MoveBackupOut: every backup found in the data folder, each moved
        // out by a command of its own.
        std::vector<fs::path> backups = {};
        std::string owner = {};
        fs::path linkTo = {};
        // Shell commands, one a line, run in turn; each acts on this
        // program folder and works as printed.
        std::vector<std::string> commands = {};
        // The command that makes the school's data what the backup holds
        // (InBackup, HoldsBackup), run after `commands`; empty when there is
        // no program folder's tool to name (this one lies in the backup).
        std::string restore = {};
        // The program folder does not hold its backup tool yet (a new
        // computer, where a backup was copied in before the first refresh):
        // no command is given but the refresh, which puts the tool there
        // without touching the data and then gives them.
        bool refreshFirst = false;
    };
    Remedy remedy(const DataPlace& place) const;

    // The refusal in the tools' words: which folder, the rule that applied,
    // and the remedy.
    std::string refusal(const DataPlace& place) const;
};
// What the look for what a folder holds does with a folder in it that this
// account may not read, which may hold another school: refuses it, or, for
// a restore, which sets the data folder aside whole and reads nothing of
// what it held, passes it over.
enum class Unreadable
{
    Refused,
    PassedOver,
};
std::optional<NeverData> whyNeverData(const DataPlace& place, const KnownFolders& known = {},
    Unreadable unreadable = Unreadable::Refused);

// The refusal of a place that can never hold the school's data, carrying
// the rule that applied, which the program tells in its own words.
class NeverDataProblem : public DataProblem
{
public:
    NeverDataProblem(const DataPlace& place, const program_folder::NeverData& why)
        : DataProblem(DataProblem::NeverData, place.folder, why.refusal(place), place.named)
        , place(place)
        , why(why)
    {
    }

    DataPlace place;
    // Spelt in full: within a DataProblem, NeverData names its kind.
    program_folder::NeverData why;
};

// A place the look for what can never hold the school's data let through:
// the folder it looked through, by its device and inode. A caller that
// opens the same folder again soon after (the refresh: before it touches the
// program folder, then under the data's guard) carries it forward rather
// than walk the data folder once more.
struct LetThrough
{
    fs::path folder;
    dev_t device = 0;
    ino_t inode = 0;
    bool walked = false; // the folder was there, and was looked through
    Unreadable unreadable = Unreadable::Refused;

    // Whether this look stands for one of `place` with `unreadable`: the same
    // folder, still there, looked through as strictly.
    bool covers(const DataPlace& place, Unreadable unreadable) const;
};

// Throws NeverDataProblem when the place can never hold the school's data;
// what let it through otherwise.
LetThrough refuseNeverData(const DataPlace& place, const KnownFolders& known = {},
    Unreadable unreadable = Unreadable::Refused);

// The folder, emptied when the computer starts (/tmp, /run), that
// the school's data lies in; nothing when it lies where it lasts.
std::optional<fs::path> emptiedAtStart(const DataPlace& place);
// The tools' warning of such a place; nothing when there is none.
std::optional<std::string> emptiedAtStartWarning(const DataPlace& place);

// Throws StepFailed when the program folder `folder` is there and belongs
// to another account: each account runs the program from a folder of its
// own, and a school made or refreshed there by this one (root, say) would
// be this one's, which the owner's program could not use.
void refuseAnotherAccountsFolder(const fs::path& folder);

// Whether a folder is a mount point: a disk of its own, which cannot be
// renamed, nor another folder renamed onto it.
bool isMountPoint(const fs::path& folder);

// Throws StepFailed, starting with `nothingDone` ("Nothing was changed"),
// when the data folder of `place` is a mount point (a disk of its own):
// neither a restore nor a move can set it aside or put data in its place in
// one step. The message says how to keep the data in a folder on that disk
// and ends with `then` ("put the backup back then").
void refuseMountPoint(
    const DataPlace& place, const std::string& nothingDone, const std::string& then);

} // namespace program_folder
