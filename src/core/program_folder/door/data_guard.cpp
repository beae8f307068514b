/*
 * Lets one program or tool at a time work on a data folder by holding an exclusive flock on a lock
 * file in it. attempt opens the file through openLockFile, which makes it with its folder's
 * sharing when missing, then tries the lock without waiting and checks that the descriptor still
 * names the file. tryTakeFile repeats attempt while the file moves away under it. On success it
 * writes the holder's record with say; when the lock is held it reads the record with readHolder.
 * take calls tryTake every 200 ms until it succeeds. The record has five lines, pid, host, work
 * word, program folder and account, written by say and read by readHolder in that order.
 */
#include "core/program_folder/door/data_guard.h"

#include "core/common/shared_folder.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace program_folder {

namespace {

// say indexes this with int(Work) and workFrom turns a position back into a Work, so the words
// must keep the order of enum Work.
const char* const kWorkWords[] = { "program", "refresh", "move", "maker", "backup", "restore" };

std::string hostName()
{
    return GuardHolder::thisComputer();
}

// A word not listed gives nothing, which readHolder turns into an unknown holder.
std::optional<Work> workFrom(const std::string& word)
{
    for (int i = 0; i < int(std::size(kWorkWords)); ++i) {
        if (word == kWorkWords[i])
            return Work(i);
    }
    return std::nullopt;
}

GuardHolder readHolder(int fd)
{
    char text[4096];
    // pread at offset 0 leaves the file offset alone. A holder that has locked but not yet written
    // gives 0 bytes here and an unknown holder.
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    GuardHolder holder;
    if (got <= 0)
        return holder;
    std::istringstream lines(std::string(text, size_t(got)));
    std::string pid, work;
    // Fewer than four lines, or an unknown work word, means the record was being written or is
    // foreign, so no part of it is kept.
    if (!std::getline(lines, pid) || !std::getline(lines, holder.host) || !std::getline(lines, work)
        || !std::getline(lines, holder.programFolder))
        return GuardHolder();
    const auto known = workFrom(work);
    if (!known)
        return GuardHolder();
    // atoll gives 0 for a pid line that is not a number.
    holder.pid = std::atoll(pid.c_str());
    holder.work = *known;
    holder.known = true;
    // Written by this version on; an earlier one's record ends before it.
    std::getline(lines, holder.account);
    return holder;
}

[[noreturn]] void noLocks(const fs::path& folder, int error)
{
    throw DataProblem(DataProblem::NoLocks, folder,
        "The school's data folder " + folder.string() + " lies on a disk that cannot lock files ("
            + std::strerror(error)
            + "): nothing can make sure that only one program or tool at a time uses the data "
              "there, so nothing was done. Keep the data folder on a disk of this computer, or "
              "have the network disk mounted with file locks.",
        {}, {}, error);
}

// The lock file, or the folder it lies in, cannot be used by this account.
// What is said names whose it is, and what would let a second account share
// it; it never sends the user to check a right he has.
[[noreturn]] void cannotUse(const fs::path& file, int error)
{
    const fs::path folder = file.parent_path();
    std::optional<common::Barrier> barrier;
    // Only EACCES is traced to a barrier, tried in turn: a folder on the way that may not be
    // entered, then write on the folder, then write on the file.
    if (error == EACCES) {
        barrier = common::barrierOnWayTo(folder);
        if (!barrier)
            barrier = common::barrierAt(folder, common::Barrier::Write);
        if (!barrier)
            barrier = common::barrierAt(file, common::Barrier::Write);
    }
    // When no barrier is found, or ownersOwn holds for it, the plain CannotLock text below is
    // thrown instead.
    if (barrier && !barrier->ownersOwn()) {
        const std::string what = barrier->right == common::Barrier::Enter
            ? "enter the school's data folder "
            : "write in the school's data folder ";
        DataProblem problem(barrier->right == common::Barrier::Enter ? DataProblem::MayNotEnter
                                                                     : DataProblem::CannotLock,
            folder,
            "This account (" + GuardHolder::thisAccount() + ") may not " + what + folder.string()
                + " (" + std::strerror(error) + "): " + barrier->described() + ". "
                + common::kSharingAdvice,
            file, {}, error);
        // The barrier's owner goes in holder.account, so the caller can name whose folder it is.
        problem.holder.account = common::accountName(barrier->owner);
        problem.barrier = barrier;
        throw problem;
    }
    const std::string text = error == EACCES || error == EROFS
        ? "Could not make the lock file " + file.string() + " (" + std::strerror(error)
            + "): this account (" + GuardHolder::thisAccount() + ") may not write in "
            + folder.string()
            + ". The school's data folder must be writable by the account that runs the program."
        : "Could not make the lock file " + file.string() + " (" + std::strerror(error) + ").";
    throw DataProblem(DataProblem::CannotLock, folder, text, file, {}, error);
}

// Opens a lock file, made when missing (its folder synced then, so that the
// folder holds nothing unsynced of ours), never through a link. A new one
// takes the sharing of its folder; one its owner finds less shared than its
// folder is given that sharing.
int openLockFile(const fs::path& file)
{
    const fs::path folder = file.parent_path();
    int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        struct stat info;
        const common::FolderSharing sharing = common::sharingOf(folder);
        // Only the file's owner changes its mode, so another account's file is left as it is. 0060
        // is group read and write, and lacking either bit re-shares the file like its folder.
        if (sharing.shared && ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid()
            && (info.st_mode & 0060) != 0060)
            common::shareLike(fd, sharing);
        return fd;
    }
    // Any error other than ENOENT is reported at once, for example ELOOP when the name is a link,
    // since O_NOFOLLOW refuses it.
    if (errno != ENOENT)
        cannotUse(file, errno);
    // With O_EXCL, when two processes make the file at once, the one that gets EEXIST opens the
    // other's file instead.
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST)
        fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    else if (fd >= 0)
        common::shareFileLikeFolder(fd, folder);
    // ENOENT or ENOTDIR while the folder is no longer a folder means it was removed or renamed
    // meanwhile, which is told as Gone rather than as a lock failure.
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR) && !isFolder(folder))
        throw DataProblem(DataProblem::Gone, folder, folder.string() + " went away meanwhile.");
    if (fd < 0)
        cannotUse(file, errno);
    // Reached on every open that did not find the file at first, even when another process made it
    // in between.
    syncFolder(folder);
    return fd;
}

// Whether the descriptor is still the file its name names: a holder that
// renamed the folder away or replaced it leaves a lock that guards nothing.
bool stillNamed(int fd, const fs::path& file)
{
    // A name that no longer exists fails lstat and so counts as not named too.
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::lstat(file.c_str(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

enum class Attempt
{
    Taken,
    Held,
    Moved,
};

Attempt attempt(const fs::path& file, int& fd)
{
    const fs::path folder = file.parent_path();
    fd = openLockFile(file);
    // With LOCK_NB a held lock comes back at once as Held. fd stays open so the caller can read
    // the holder and then close it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK)
            return Attempt::Held;
        ::close(fd);
        fd = -1;
        // Errors that cannotLockFiles recognises become NoLocks. Any other is a CannotLock
        // carrying the failure text.
        if (cannotLockFiles(error))
            noLocks(folder, error);
        throw DataProblem(DataProblem::CannotLock, folder, failureAt(file, error), file, {}, error);
    }
    // The file may have been unlinked or replaced between open and flock, and a lock on that file
    // would guard nothing.
    if (!stillNamed(fd, file)) {
        ::close(fd);
        fd = -1;
        return Attempt::Moved;
    }
    return Attempt::Taken;
}

} // namespace

std::string workName(Work work)
{
    switch (work) {
    case Work::Program:
        return "the program";
    case Work::Refresh:
        return "a run that brings a program folder up to date";
    case Work::Move:
        return "a run that moves the school's data";
    case Work::Maker:
        return "the database maker";
    case Work::Backup:
        return "a backup";
    case Work::Restore:
        return "a run that puts a backup back";
    }
    return "a program";
}

std::string GuardHolder::thisComputer()
{
    // gethostname need not terminate a truncated name, so it is given one byte less than the
    // zeroed buffer.
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

std::string GuardHolder::thisAccount()
{
    return common::accountName(::geteuid());
}

bool GuardHolder::ofAnotherAccount() const
{
    // An empty account, as in a record that lacks it, is never taken for another's.
    return !account.empty() && account != thisAccount();
}

std::string GuardHolder::closing() const
{
    return ofAnotherAccount() ? "ask the account " + account + " to close it" : "close it";
}

std::string GuardHolder::process() const
{
    std::string text = "process " + std::to_string(pid);
    // The host is named only when it differs from this computer's.
    if (host != hostName())
        text += " on the computer " + host;
    if (ofAnotherAccount())
        text += ", account " + account;
    return text;
}

std::string GuardHolder::described() const
{
    if (!known)
        return "another program or tool";
    std::string text = workName(work) + " (" + process();
    if (!programFolder.empty())
        text += ", program folder " + programFolder;
    return text + ")";
}

std::optional<DataGuard> DataGuard::tryTake(
    const fs::path& folder, const Self& self, GuardHolder* holder)
{
    return tryTakeFile(folder / kGuardFile, self, holder);
}

std::optional<DataGuard> DataGuard::tryTakeFile(
    const fs::path& file, const Self& self, GuardHolder* holder, OnRelease onRelease)
{
    // Moved goes round again to open the file by name. Taken and Held leave the loop.
    for (;;) {
        int fd = -1;
        switch (attempt(file, fd)) {
        case Attempt::Taken: {
            DataGuard guard(fd);
            if (onRelease == OnRelease::DeleteFile)
                guard.m_removeOnRelease = file;
            // The record is written only after the lock is held, so a reader may meanwhile find
            // the previous holder's record or an empty file.
            guard.say(self);
            return guard;
        }
        case Attempt::Held:
            if (holder)
                *holder = readHolder(fd);
            ::close(fd);
            return std::nullopt;
        case Attempt::Moved:
            break;
        }
    }
}

std::optional<DataGuard> DataGuard::take(const fs::path& folder, const Self& self,
    WhenProgramHolds whenProgramHolds, GuardHolder* holder)
{
    bool told = false;
    for (;;) {
        GuardHolder held;
        // Each round opens the file afresh, so a file its holder deleted is followed to the new
        // one.
        if (auto guard = tryTake(folder, self, &held)) {
            if (told)
                std::fprintf(stderr, "The other one has ended; going on.\n");
            return guard;
        }
        // An unknown holder, whose record is not yet written, is never taken for the program, so
        // it is waited for even with GiveUp.
        if (held.known && held.work == Work::Program
            && whenProgramHolds == WhenProgramHolds::GiveUp) {
            if (holder)
                *holder = held;
            return std::nullopt;
        }
        // Told at most once, and only once the holder is known. An unknown holder is waited for
        // without a word.
        if (!told && held.known) {
            std::fprintf(stderr,
                "%s is working on the school's data in %s: waiting until it ends.\n",
                held.described().c_str(), folder.c_str());
            told = true;
        }
        // The wait has no limit: take returns nothing only in the GiveUp case.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

std::optional<GuardHolder> DataGuard::holderOf(const fs::path& folder)
{
    return holderOfFile(folder / kGuardFile);
}

std::optional<GuardHolder> DataGuard::holderOfFile(const fs::path& file)
{
    // A missing file gives nothing. flock works on a read-only descriptor. A lock that succeeds
    // means no one held it, and close lets it go again; any failure other than EWOULDBLOCK also
    // gives nothing.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    std::optional<GuardHolder> holder;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        holder = readHolder(fd);
    ::close(fd);
    return holder;
}

DataGuard::DataGuard(DataGuard&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_removeOnRelease(std::exchange(other.m_removeOnRelease, {}))
{
}

DataGuard& DataGuard::operator=(DataGuard&& other) noexcept
{
    if (this != &other) {
        // This guard's own lock is let go before it takes the other's.
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_removeOnRelease = std::exchange(other.m_removeOnRelease, {});
    }
    return *this;
}

DataGuard::~DataGuard()
{
    release();
}

void DataGuard::release()
{
    if (m_fd < 0)
        return;
    // Deleted while still held, and only while it is still the file of that
    // name: a waiter that opened it finds it no longer named and opens the
    // new one.
    if (!m_removeOnRelease.empty() && stillNamed(m_fd, m_removeOnRelease))
        ::unlink(m_removeOnRelease.c_str());
    ::close(m_fd);
    m_fd = -1;
}

void DataGuard::say(const Self& self) const
{
    // The account line comes last, so readHolder still reads records that end before it.
    const std::string text = std::to_string(::getpid()) + "\n" + hostName() + "\n"
        + kWorkWords[int(self.work)] + "\n" + self.programFolder.string() + "\n"
        + GuardHolder::thisAccount() + "\n";
    // Who holds it is a help for a message, not a record to keep: it is
    // written in place, unsynced, and a failure to write it changes nothing.
    if (::ftruncate(m_fd, 0) == 0) {
        // The file was just truncated, so a short write leaves a record that readHolder may reject
        // as unknown.
        [[maybe_unused]] const ssize_t written = ::pwrite(m_fd, text.data(), text.size(), 0);
    }
}

} // namespace program_folder
