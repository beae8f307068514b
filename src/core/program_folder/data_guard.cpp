/*
 * Keeps one program or tool at a time on a school's data folder by holding an exclusive flock on
 * the guard's lock file in that folder. tryTake opens the file, making it when missing, and tries
 * the lock without blocking. When the file it locked is no longer the one the folder names, it
 * starts again; the winner then writes its pid, host, work word and program folder into the file.
 * A process that finds the lock held reads those four lines to describe the holder, and take polls
 * every 200 ms until the lock comes free. DataGuard owns the descriptor, and the lock ends when it
 * is closed.
 */
#include "core/program_folder/data_guard.h"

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

// The order must match Work's values: workFrom turns a word's index i into Work(i), and say writes
// kWorkWords[int(work)].
const char* const kWorkWords[] = { "program", "refresh", "move", "maker", "backup", "restore" };

std::string hostName()
{
    return GuardHolder::thisComputer();
}

std::optional<Work> workFrom(const std::string& word)
{
    for (int i = 0; i < int(std::size(kWorkWords)); ++i) {
        if (word == kWorkWords[i])
            return Work(i);
    }
    return std::nullopt;
}

// Reads with pread at offset 0, so the descriptor's position is irrelevant. Any failure gives
// known false: an empty read, fewer than four lines, or an unknown work word. A pid that is not a
// number becomes 0 through atoll.
GuardHolder readHolder(int fd)
{
    char text[4096];
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    GuardHolder holder;
    if (got <= 0)
        return holder;
    std::istringstream lines(std::string(text, size_t(got)));
    std::string pid, work;
    if (!std::getline(lines, pid) || !std::getline(lines, holder.host) || !std::getline(lines, work)
        || !std::getline(lines, holder.programFolder))
        return GuardHolder();
    const auto known = workFrom(work);
    if (!known)
        return GuardHolder();
    holder.pid = std::atoll(pid.c_str());
    holder.work = *known;
    holder.known = true;
    return holder;
}

// Errors of a disk that cannot lock files at all (a network disk mounted
// without locks), as against a lock that another process holds.
bool cannotLockHere(int error)
{
    // EWOULDBLOCK is not among these, so a lock that another process holds is never mistaken for a
    // disk without locks.
    return error == EBADF || error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP
        || error == EINVAL || error == ENOSYS;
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

[[noreturn]] void cannotMake(const fs::path& file, int error)
{
    throw DataProblem(DataProblem::CannotLock, file.parent_path(),
        "Could not make the lock file " + file.string() + " (" + std::strerror(error)
            + "): check that you may write in the school's data folder.",
        file, {}, error);
}

// Opens the guard's lock file, made when missing (its folder synced then,
// so that the folder holds nothing unsynced of ours), never through a link.
int openGuardFile(const fs::path& folder)
{
    const fs::path file = folder / kGuardFile;
    int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    // A first open that fails for any reason but ENOENT (no right to open, or ELOOP when the name
    // is a link) is reported as a lock file that cannot be made.
    if (fd >= 0 || errno != ENOENT) {
        if (fd < 0)
            cannotMake(file, errno);
        return fd;
    }
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Another process made the file between the two opens, so the existing file is opened instead.
    if (fd < 0 && errno == EEXIST)
        fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    // ENOENT or ENOTDIR while the folder itself is missing means the folder vanished, which is
    // reported apart from a write failure.
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR) && !isFolder(folder))
        throw DataProblem(DataProblem::Gone, folder, folder.string() + " went away meanwhile.");
    if (fd < 0)
        cannotMake(file, errno);
    syncFolder(folder);
    return fd;
}

// Whether the descriptor is still the file its name names: a holder that
// renamed the folder away or replaced it leaves a lock that guards nothing.
bool stillNamed(int fd, const fs::path& folder)
{
    // Compares device and inode of the open file with lstat of the name, so a link put in its
    // place does not count as the same file.
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::lstat((folder / kGuardFile).c_str(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

enum class Attempt
{
    Taken,
    Held,
    Moved,
};

Attempt attempt(const fs::path& folder, int& fd)
{
    fd = openGuardFile(folder);
    // On EWOULDBLOCK the descriptor stays open so that tryTake can read the holder from it; on any
    // other failure it is closed before throwing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK)
            return Attempt::Held;
        ::close(fd);
        fd = -1;
        if (cannotLockHere(error))
            noLocks(folder, error);
        throw DataProblem(DataProblem::CannotLock, folder, failureAt(folder / kGuardFile, error),
            folder / kGuardFile, {}, error);
    }
    // The caller loops on Moved and opens the file again by name.
    if (!stillNamed(fd, folder)) {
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
    // Reached only when work holds a value outside the enumerators.
    return "a program";
}

std::string GuardHolder::thisComputer()
{
    // The zeroed buffer, filled to at most size minus one, stays null-terminated even if the name
    // is cut short; a failing call leaves it empty.
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

std::string GuardHolder::described() const
{
    if (!known)
        return "another program or tool";
    std::string text = workName(work) + " (process " + std::to_string(pid);
    // The computer is named only when it differs from this one.
    if (host != hostName())
        text += " on the computer " + host;
    if (!programFolder.empty())
        text += ", program folder " + programFolder;
    return text + ")";
}

std::optional<DataGuard> DataGuard::tryTake(
    const fs::path& folder, const Self& self, GuardHolder* holder)
{
    // Only Moved repeats the loop; Taken returns the guard and Held returns nothing.
    for (;;) {
        int fd = -1;
        switch (attempt(folder, fd)) {
        case Attempt::Taken: {
            DataGuard guard(fd);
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

std::optional<DataGuard> DataGuard::take(
    const fs::path& folder, const Self& self, bool waitForProgram, GuardHolder* holder)
{
    bool told = false;
    for (;;) {
        GuardHolder held;
        if (auto guard = tryTake(folder, self, &held)) {
            if (told)
                std::fprintf(stderr, "The other one has ended; going on.\n");
            return guard;
        }
        // Only a known holder running the program, with waitForProgram false, ends the wait.
        // Unknown holders and every other kind of work are waited for with no limit.
        if (held.known && held.work == Work::Program && !waitForProgram) {
            if (holder)
                *holder = held;
            return std::nullopt;
        }
        // Printed once per take, and only for a known holder; told makes sure the "ended" line
        // follows only this message.
        if (!told && held.known) {
            std::fprintf(stderr,
                "%s is working on the school's data in %s: waiting until it ends.\n",
                held.described().c_str(), folder.c_str());
            told = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

std::optional<GuardHolder> DataGuard::holderOf(const fs::path& folder)
{
    // Opens read-only and never creates the file, so a folder without a lock file has no holder.
    const int fd = ::open((folder / kGuardFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    std::optional<GuardHolder> holder;
    // A lock that succeeds means nobody holds the guard; it is released again when the descriptor
    // is closed. Any other failure also gives no holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        holder = readHolder(fd);
    ::close(fd);
    return holder;
}

DataGuard::DataGuard(DataGuard&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

DataGuard& DataGuard::operator=(DataGuard&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

DataGuard::~DataGuard()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void DataGuard::say(const Self& self) const
{
    const std::string text = std::to_string(::getpid()) + "\n" + hostName() + "\n"
        + kWorkWords[int(self.work)] + "\n" + self.programFolder.string() + "\n";
    // Who holds it is a help for a message, not a record to keep: it is
    // written in place, unsynced, and a failure to write it changes nothing.
    if (::ftruncate(m_fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(m_fd, text.data(), text.size(), 0);
    }
}

} // namespace program_folder
