#pragma once

// The guard of the school's data: one program or tool at a time works on a
// data folder, wherever it is reached from (a second program folder, a link,
// a shared disk). The guard is the lock file .vardelio-data.lock in the data
// folder itself, locked (flock) for as long as its holder works, and holding
// who that is: the process, the computer, what it does and its program
// folder. The kernel lets go of the lock when its process ends, however it
// ends. The file is no part of the school's data: backups, moves and
// comparisons leave it out.
//
// In a data folder that several accounts share through a group (see
// common/shared_folder.h) the lock file keeps the folder's group and the
// group's rights, so that each account can take it and read who holds it.
//
// A folder that is to take the data folder's place (a backup being put back,
// data being moved in) carries its own guard, taken before it is filled, so
// that it is guarded before, while and after it takes that name.

#include "core/program_folder/files/files.h"

#include <optional>
#include <string>
#include <vector>

namespace program_folder {

// What works on the school's data.
enum class Work
{
    Program, // the program, for as long as it runs
    Refresh, // bringing a program folder up to date
    Move, // moving an earlier version's data out of its build
    Maker, // making a new school's database
    Backup,
    Restore, // putting a backup back
};

// Who holds a guard, as its lock file says.
struct GuardHolder
{
    long long pid = 0;
    std::string host;
    // The Linux account it runs as; empty when not known.
    std::string account;
    Work work = Work::Program;
    // The program folder it works from; empty when not known.
    std::string programFolder;
    // Whether the file said anything: a holder that has only just taken the
    // guard may not have written it yet.
    bool known = false;

    // "the program (process 123, account ali, program folder /…)", for a
    // tool's message; the account is named when it is not this process's.
    std::string described() const;
    // "process 123, account ali": which process it is, without its work
    // or program folder.
    std::string process() const;
    // Whether it runs as another account than this process, which can
    // neither use nor close it.
    bool ofAnotherAccount() const;
    // What ends it, for a tool's message: "close it", or "ask the account
    // ali to close it" when it runs as another account.
    std::string closing() const;
    // The name of this computer, as a holder's `host` gives it.
    static std::string thisComputer();
    // The name of the account this process runs as.
    static std::string thisAccount();
};

// What a restore that was cut off left beside a data folder that holds no
// database of its own, of one made again since, or of one that does not
// hold what the restore put there: the copies of the school's data, and the
// commands that put one of them in the data folder's place.
struct RestoreLeftovers
{
    enum DataFolder
    {
        Missing,
        WithoutDatabase, // there, without the school's database (empty, or other files)
        WithDatabase, // made again since, with a database of its own
        NotTheBackup, // with a database, but not the files the restore put there (one lost)
    };
    struct Copy
    {
        // The backup's data, whole, that the restore was putting in place;
        // otherwise what the data folder held before the restore set it
        // aside: what the school had.
        bool isBackup = false;
        fs::path folder;
        // Shell commands, one a line, run in turn.
        std::vector<std::string> commands;
    };
    DataFolder dataFolder = Missing;
    // The first file where the data folder differs from what the restore
    // put there (NotTheBackup), and how.
    enum Difference
    {
        FileMissing,
        FileAdded, // there, and not put there
        FileChanged, // another checksum
    };
    Difference difference = FileMissing;
    fs::path differsAt;
    std::vector<Copy> copies;
    // The command that deletes the backup's copy and the restore's record,
    // keeping what the data folder holds: only when that is a database of
    // its own, so that nothing of the school's is lost by it.
    std::string dropBackupCommand;
    // The program folder's data_folder, when it is a link to the data
    // folder: it must stay, since it alone says where the data belongs, and
    // without it a new school would be made in the program folder.
    fs::path link;
    // The backup itself was not changed, and is to be put back again once
    // what the school had is back, from a disk mounted with the system's
    // own driver (NotTheBackup: the data folder lost a file on the way).
    bool putBackAgain = false;
};

// A problem with where the school's data lies or with its guard, told in
// the tools' words by what(); the program tells it in its own from `kind`.
class DataProblem : public StepFailed
{
public:
    enum Kind
    {
        Unreachable, // data_folder is a link that leads nowhere
        Missing, // data_folder is a link to a folder missing from the folder it would lie in
        MayNotEnter, // this account may not enter a folder on the way to the data, or the data
                     // folder
        NotAFolder, // data_folder is neither a folder nor a link
        Busy, // another program or tool holds the guard
        NoLocks, // the disk cannot lock files
        CannotLock, // the lock file cannot be made, or used (`barrier` says whose it is)
        NeverData, // the data folder is a place that can never hold the school's data
        RestoreCutOff, // a restore cut off left the data set aside (`restore` says where)
        Gone, // the folder went away while its guard was being taken
        WaitsInBuild, // an earlier version's data waits in `other`, a build's, to be moved in
    };

    DataProblem(Kind kind, fs::path folder, const std::string& text, fs::path other = {},
        GuardHolder holder = {}, int error = 0)
        : StepFailed(text)
        , kind(kind)
        , folder(std::move(folder))
        , other(std::move(other))
        , holder(std::move(holder))
        , error(error)
    {
    }

    Kind kind;
    fs::path folder;
    fs::path other;
    GuardHolder holder;
    int error;
    // What keeps this account from the data (MayNotEnter, CannotLock).
    std::optional<common::Barrier> barrier;
    // For RestoreCutOff.
    RestoreLeftovers restore;
    // For Missing: the copies restores set aside beside the missing folder,
    // which no restore's record names (oldest first).
    std::vector<fs::path> unrecordedCopies;
    // The shell commands that put it right, run in turn, each working as
    // printed (WaitsInBuild: the refresh's run).
    std::vector<std::string> commands;
};

class DataGuard
{
public:
    // What takes a guard.
    struct Self
    {
        Work work;
        fs::path programFolder;
    };

    // Takes the guard of `folder`, which exists, without waiting: nothing
    // when another holds it, who that is in `holder`. Throws DataProblem
    // (NoLocks, CannotLock) when the guard cannot be had at all.
    static std::optional<DataGuard> tryTake(
        const fs::path& folder, const Self& self, GuardHolder* holder = nullptr);

    // What take does when the program holds the guard.
    enum class WhenProgramHolds
    {
        GiveUp, // gives nothing at once, with the program in `holder`
        Wait, // waits until it ends, as for a tool
    };

    // Takes the guard of `folder`, waiting while another tool holds it, and
    // says once what it waits for; while the program holds it, as
    // `whenProgramHolds` says.
    static std::optional<DataGuard> take(const fs::path& folder, const Self& self,
        WhenProgramHolds whenProgramHolds = WhenProgramHolds::GiveUp,
        GuardHolder* holder = nullptr);

    // Who holds the guard of `folder`; nothing when no one does.
    static std::optional<GuardHolder> holderOf(const fs::path& folder);

    // What becomes of a lock file when its holder lets go of it.
    enum class OnRelease
    {
        KeepFile,
        // Deleted: a program folder then holds no lock file while nothing
        // is at work there, and whoever waited on the deleted file takes
        // the new one.
        DeleteFile,
    };

    // The same lock on another lock file: the program folder's own locks
    // (locks.h) are held and told this way too, so that whoever finds one
    // held reads who holds it and for what.
    static std::optional<DataGuard> tryTakeFile(const fs::path& file, const Self& self,
        GuardHolder* holder = nullptr, OnRelease onRelease = OnRelease::KeepFile);
    static std::optional<GuardHolder> holderOfFile(const fs::path& file);

    DataGuard(DataGuard&& other) noexcept;
    DataGuard& operator=(DataGuard&& other) noexcept;
    DataGuard(const DataGuard&) = delete;
    DataGuard& operator=(const DataGuard&) = delete;
    ~DataGuard();

    // Writes what now holds the guard into its file.
    void say(const Self& self) const;

private:
    explicit DataGuard(int fd)
        : m_fd(fd)
    {
    }
    void release();
    int m_fd = -1;
    fs::path m_removeOnRelease;
};

// What works, in words: "the program", "a backup" …
std::string workName(Work work);

} // namespace program_folder
