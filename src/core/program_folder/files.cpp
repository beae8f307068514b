/*
 * Carries out the program folder's file steps with Linux system calls: listing, copying,
 * comparing, hashing, renaming, syncing and locking files and folders. Each failure becomes a
 * StepFailed whose sentence failureAt builds from the path and errno, thrown through fail. Reads
 * go through Descriptor, which closes on every way out, and through Chunk buffers filled by
 * readFull, so copyFile, sameBytes and sha256Of share one reading loop. Copies, comparisons and
 * counts walk folders through contentNamesIn, which leaves the guard's lock file out, and look
 * with lstat, so a link is handled as a link and not followed.
 */
#include "core/program_folder/files.h"

#include <QCryptographicHash>
#include <cstdio>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace program_folder {

namespace {

// One mebibyte (1 << 20 = 1048576 bytes), the most a Chunk reads at a time.
constexpr size_t kChunk = 1 << 20;

// A buffer for reading a file of `size` bytes a chunk at a time: no larger
// than the file needs (one byte more, so that the read after the last finds
// the end) and left unfilled, since every byte used is read into it first.
// Most of the files the tools copy and compare are small, and a chunk
// zeroed for each of them costs more than the copy.
struct Chunk
{
    // The length is the file's size plus one, capped at kChunk: a 100-byte file gets 101 bytes,
    // read whole in one call, with the next read returning 0; a 5 MB file gets 1 MiB. A negative
    // size counts as 0, giving one byte.
    explicit Chunk(off_t size)
        : length(std::min(kChunk, size_t(std::max<off_t>(size, 0)) + 1))
        , data(std::make_unique_for_overwrite<char[]>(length))
    {
    }
    size_t length;
    std::unique_ptr<char[]> data;
};

// A file descriptor closed when it goes.
class Descriptor
{
public:
    // Takes what open returned; the -1 of a failed open holds nothing, and errno still tells why,
    // since nothing runs between the open and the caller's check.
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Not copyable, so each descriptor is closed exactly once.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Never returns, so callers can use it in a branch that would otherwise need a value.
[[noreturn]] void fail(const fs::path& path, int error)
{
    throw StepFailed(failureAt(path, error));
}

// lstat: a link is described as itself, not as what it leads to.
struct stat statOf(const fs::path& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        fail(path, errno);
    return info;
}

} // namespace

std::vector<std::string> namesIn(const fs::path& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        fail(folder, errno);
    std::vector<std::string> names;
    // errno is cleared first because readdir returns null both at the end and on a failure, and
    // only errno tells the two apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        fail(folder, error);
    return names;
}

namespace {

void writeAll(int fd, const char* data, size_t size, const fs::path& path)
{
    while (size > 0) {
        // Loops because write may take fewer bytes than asked; an interrupted write (EINTR) is
        // tried again, any other failure throws.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(path, errno);
        }
        data += written;
        size -= size_t(written);
    }
}

// The size of the open file `fd`, which is `path`.
off_t sizeOf(int fd, const fs::path& path)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        fail(path, errno);
    return info.st_size;
}

// Reads up to `size` bytes, fewer only at the end of the file.
size_t readFull(int fd, char* data, size_t size, const fs::path& path)
{
    size_t total = 0;
    // Keeps reading until `size` bytes are in or read returns 0, so a short read in the middle of
    // a file is never taken for its end.
    while (total < size) {
        const ssize_t got = ::read(fd, data + total, size - total);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(path, errno);
        }
        if (got == 0)
            break;
        total += size_t(got);
    }
    return total;
}

void setTimes(const fs::path& path, const struct stat& from)
{
    const timespec times[2] = { from.st_atim, from.st_mtim };
    // AT_SYMLINK_NOFOLLOW: a copied link gets the original link's times, and what it leads to is
    // left untouched.
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        fail(path, errno);
}

// Gives a copy its permissions; false when the disk keeps none and that
// may be.
void setMode(int fd, const fs::path& path, mode_t original, Modes modes)
{
    // Only the permission bits are kept; OwnerOnly sets 0700 for a folder and 0600 for anything
    // else. KeptWherePossible lets EPERM and ENOTSUP pass, which a disk that keeps no permissions
    // reports.
    mode_t mode = original & 07777;
    if (modes == Modes::OwnerOnly)
        mode = S_ISDIR(original) ? 0700 : 0600;
    // An fd of -1 sets the mode by path, as copyEntry does for folders.
    const int done = fd >= 0 ? ::fchmod(fd, mode) : ::chmod(path.c_str(), mode);
    if (done != 0 && !(modes == Modes::KeptWherePossible && (errno == EPERM || errno == ENOTSUP)))
        fail(path, errno);
}

// The names in a folder that are part of what it holds: a guard's lock file
// is not.
std::vector<std::string> contentNamesIn(const fs::path& folder)
{
    std::vector<std::string> names = namesIn(folder);
    std::erase(names, std::string(kGuardFile));
    return names;
}

void copyEntry(
    const fs::path& from, const fs::path& to, Modes modes, const std::function<void()>& made = {})
{
    // lstat picks the branch: a link is copied as a link even when it leads to a folder or file.
    const struct stat info = statOf(from);
    if (S_ISREG(info.st_mode)) {
        copyFile(from, to, modes);
    } else if (S_ISDIR(info.st_mode)) {
        // Readable by its owner alone until it holds everything, then given
        // its mode.
        if (::mkdir(to.c_str(), 0700) != 0)
            fail(to, errno);
        // Called only for the top folder: the recursive calls below pass no `made`.
        if (made)
            made();
        for (const std::string& name : contentNamesIn(from))
            copyEntry(from / name, to / name, modes);
        // Mode and times come only after the contents: a mode without write permission would keep
        // the contents out, and each entry added changes the folder's modification time.
        setMode(-1, to, info.st_mode, modes);
        setTimes(to, info);
        syncFolder(to);
    } else if (S_ISLNK(info.st_mode)) {
        std::error_code error;
        const fs::path target = fs::read_symlink(from, error);
        if (error)
            fail(from, error.value());
        // The link's text is copied as it stands, unresolved, so a relative link stays relative.
        if (::symlink(target.c_str(), to.c_str()) != 0)
            fail(to, errno);
        setTimes(to, info);
    } else {
        throw StepFailed(
            from.string() + " is neither a file, a folder nor a link: it was not copied.");
    }
}

// The kind of a file as the run names it.
const char* kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return "a file";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISLNK(mode))
        return "a link";
    return "a special file";
}

} // namespace

std::string failureAt(const fs::path& path, int error)
{
    return path.string() + ": " + std::strerror(error);
}

void syncFile(const fs::path& file)
{
    // O_NOFOLLOW: a link in the file's place fails the open rather than syncing what it leads to.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd || ::fsync(fd.get()) != 0)
        fail(file, errno);
}

void syncFolder(const fs::path& folder)
{
    // Syncing a folder makes its entries, new names and renames, last.
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd || ::fsync(fd.get()) != 0)
        fail(folder, errno);
}

void say(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    // Flushed at once, since stdout to a pipe or file is buffered and a tool stopped afterwards
    // would lose the line.
    std::fflush(stdout);
}

void makeFolders(const fs::path& folder, mode_t mode, mode_t parentsMode)
{
    std::vector<fs::path> missing;
    // Walks up from `folder` until something exists or the root is reached: with /a there, /a/b/c
    // gives [/a/b/c, /a/b], made in reverse, /a/b with parentsMode, then /a/b/c with mode.
    for (fs::path part = folder; !somethingAt(part) && part != part.parent_path();
         part = part.parent_path())
        missing.push_back(part);
    for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
        if (::mkdir(part->c_str(), *part == folder ? mode : parentsMode) != 0) {
            // EEXIST: the folder appeared between the look and the mkdir; it is taken as made.
            if (errno == EEXIST)
                continue;
            fail(*part, errno);
        }
        // The folder holding the new one is synced so its entry lasts; a name with no parent syncs
        // ".".
        syncFolder(part->has_parent_path() ? part->parent_path() : fs::path("."));
    }
}

void writeSynced(const fs::path& file, const std::string& text)
{
    // O_EXCL with O_NOFOLLOW refuses anything already having the name, a dangling link included;
    // the file is made 0600.
    const Descriptor out(
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out)
        fail(file, errno);
    writeAll(out.get(), text.data(), text.size(), file);
    if (::fsync(out.get()) != 0)
        fail(file, errno);
}

void removeFile(const fs::path& file)
{
    // ENOENT is not a failure: nothing to delete.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        fail(file, errno);
}

FolderLock::FolderLock(const fs::path& folder)
{
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        fail(folder, errno);
    // Blocks until the lock is free; a wait cut short by a signal (EINTR) is tried again.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            ::close(m_fd);
            m_fd = -1;
            // A disk that cannot lock files (a network disk mounted without
            // locks): the folder is then not locked.
            if (error == EBADF || error == ENOLCK || error == EOPNOTSUPP || error == EINVAL)
                return;
            fail(folder, error);
        }
    }
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<bool> FolderLock::held(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened, a missing one among them, reads as not held.
    if (fd < 0)
        return false;
    std::optional<bool> busy = false;
    // LOCK_NB tries without waiting; when it succeeds the lock is held only until the descriptor
    // is closed below.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            busy = true;
        else if (errno == EBADF || errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)
            busy = std::nullopt;
    }
    ::close(fd);
    return busy;
}

void copyTree(
    const fs::path& from, const fs::path& to, Modes modes, const std::function<void()>& made)
{
    // isFolder uses lstat, so a link to a folder is refused here.
    if (!isFolder(from))
        throw StepFailed(from.string() + " is not a folder.");
    copyEntry(from, to, modes, made);
    // The folder holding `to` is synced so `to`'s own entry lasts, not only its contents.
    syncFolder(to.parent_path());
}

void copyFile(const fs::path& from, const fs::path& to, Modes modes)
{
    const Descriptor source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!source)
        fail(from, errno);
    struct stat info;
    // fstat on the open descriptor checks the very file opened, not whatever the name leads to by
    // now.
    if (::fstat(source.get(), &info) != 0)
        fail(from, errno);
    if (!S_ISREG(info.st_mode))
        throw StepFailed(from.string() + " is not a file.");
    // O_EXCL refuses an existing `to`; the copy is 0600 until setMode gives it its mode after
    // every byte is written.
    const Descriptor target(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!target)
        fail(to, errno);
    Chunk buffer(info.st_size);
    for (;;) {
        const size_t got = readFull(source.get(), buffer.data.get(), buffer.length, from);
        if (got == 0)
            break;
        writeAll(target.get(), buffer.data.get(), got, to);
    }
    setMode(target.get(), to, info.st_mode, modes);
    // Times are set after the last write, which would otherwise change the modification time, and
    // fsync comes last so bytes, mode and times are all on the disk.
    const timespec times[2] = { info.st_atim, info.st_mtim };
    if (::futimens(target.get(), times) != 0 || ::fsync(target.get()) != 0)
        fail(to, errno);
}

bool sameBytes(const fs::path& a, const fs::path& b)
{
    const Descriptor first(::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const Descriptor second(::open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!first)
        fail(a, errno);
    if (!second)
        fail(b, errno);
    // Both read the same amount at a time, so that their reads line up.
    const off_t size = sizeOf(first.get(), a);
    Chunk one(size);
    Chunk two(size);
    for (;;) {
        const size_t got = readFull(first.get(), one.data.get(), one.length, a);
        const size_t other = readFull(second.get(), two.data.get(), two.length, b);
        // Counts are compared before bytes, and memcmp looks only at the bytes just read.
        if (got != other || std::memcmp(one.data.get(), two.data.get(), got) != 0)
            return false;
        if (got == 0)
            return true;
    }
}

std::optional<std::string> firstDifference(const fs::path& a, const fs::path& b, bool compareModes)
{
    const struct stat first = statOf(a);
    struct stat second;
    // `a` must exist (statOf throws); a missing `b` is a difference, any other failure throws.
    if (::lstat(b.c_str(), &second) != 0) {
        if (errno == ENOENT)
            return b.string() + " is missing";
        fail(b, errno);
    }
    if ((first.st_mode & S_IFMT) != (second.st_mode & S_IFMT))
        return a.string() + " is " + kindOf(first.st_mode) + ", " + b.string() + " "
            + kindOf(second.st_mode);
    // Link targets are compared before modes, since a link's own mode carries nothing.
    if (S_ISLNK(first.st_mode)) {
        if (fs::read_symlink(a) != fs::read_symlink(b))
            return a.string() + " and " + b.string() + " lead to different places";
        return std::nullopt;
    }
    if (compareModes && (first.st_mode & 07777) != (second.st_mode & 07777))
        return a.string() + " and " + b.string() + " have different permissions";
    if (S_ISREG(first.st_mode)) {
        // Sizes are compared first, so files of different lengths are never read.
        if (first.st_size != second.st_size || !sameBytes(a, b))
            return a.string() + " and " + b.string() + " hold different bytes";
        return std::nullopt;
    }
    if (!S_ISDIR(first.st_mode))
        return a.string() + " is " + kindOf(first.st_mode);
    // `a`'s names are walked first, which finds each one missing in `b` through the recursive
    // call; then `b`'s names are checked for any `a` lacks.
    const std::vector<std::string> names = contentNamesIn(a);
    for (const std::string& name : names) {
        if (auto difference = firstDifference(a / name, b / name, compareModes))
            return difference;
    }
    for (const std::string& name : contentNamesIn(b)) {
        if (!somethingAt(a / name))
            return (b / name).string() + " has no counterpart in " + a.string();
    }
    return std::nullopt;
}

void removeTree(const fs::path& path)
{
    std::error_code error;
    // remove_all does not follow links, and a missing path is no error.
    fs::remove_all(path, error);
    if (error)
        throw StepFailed(path.string() + " could not be deleted: " + error.message());
}

void renameSynced(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        // errno is kept at once, before building the message can change it.
        const int error = errno;
        throw StepFailed(from.string() + " could not be renamed to " + to.string() + ": "
            + std::strerror(error));
    }
    // Both folders are synced when they differ, so neither the new name nor the removal of the old
    // one is lost.
    syncFolder(to.parent_path());
    if (from.parent_path() != to.parent_path())
        syncFolder(from.parent_path());
}

bool renameIfFree(const fs::path& from, const fs::path& to)
{
    // RENAME_NOREPLACE makes the check for `to` and the rename one step; EEXIST means the name was
    // taken.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return false;
        if (errno != EINVAL && errno != ENOSYS) {
            const int error = errno;
            throw StepFailed(from.string() + " could not be renamed to " + to.string() + ": "
                + std::strerror(error));
        }
        // A file system that cannot refuse to replace in the same step:
        // looked at first.
        if (somethingAt(to))
            return false;
        renameSynced(from, to);
        return true;
    }
    syncFolder(to.parent_path());
    if (from.parent_path() != to.parent_path())
        syncFolder(from.parent_path());
    return true;
}

void replaceEmptyFolder(const fs::path& from, const fs::path& to)
{
    // RENAME_EXCHANGE swaps both names in one step; afterwards `from` names the former empty
    // folder with its lock file, which removeTree deletes.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        syncFolder(to.parent_path());
        if (from.parent_path() != to.parent_path())
            syncFolder(from.parent_path());
        removeTree(from);
        syncFolder(from.parent_path());
        return;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        const int error = errno;
        throw StepFailed(from.string() + " could not be put in place of " + to.string() + ": "
            + std::strerror(error));
    }
    // rename replaces a folder only when that folder is empty, so its lock file goes first.
    removeFile(to / kGuardFile);
    renameSynced(from, to);
}

std::string sha256Of(const fs::path& file)
{
    const Descriptor in(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in)
        fail(file, errno);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Chunk buffer(sizeOf(in.get(), file));
    for (;;) {
        const size_t got = readFull(in.get(), buffer.data.get(), buffer.length, file);
        if (got == 0)
            break;
        hash.addData(QByteArrayView(buffer.data.get(), qsizetype(got)));
    }
    // Lowercase hexadecimal, 64 characters.
    return hash.result().toHex().toStdString();
}

bool holdsNothing(const fs::path& folder)
{
    return contentNamesIn(folder).empty();
}

int countFiles(const fs::path& folder)
{
    int count = 0;
    // Links and special files are not counted, and folders are entered only as lstat finds them,
    // so a linked folder is not walked.
    for (const std::string& name : contentNamesIn(folder)) {
        const struct stat info = statOf(folder / name);
        if (S_ISREG(info.st_mode))
            ++count;
        else if (S_ISDIR(info.st_mode))
            count += countFiles(folder / name);
    }
    return count;
}

std::uintmax_t bytesUnder(const fs::path& folder)
{
    std::uintmax_t bytes = 0;
    // Sums the st_size of the regular files under every name namesIn gives, folders entered
    // recursively.
    for (const std::string& name : namesIn(folder)) {
        const struct stat info = statOf(folder / name);
        if (S_ISREG(info.st_mode))
            bytes += std::uintmax_t(info.st_size);
        else if (S_ISDIR(info.st_mode))
            bytes += bytesUnder(folder / name);
    }
    return bytes;
}

std::string sizeInWords(std::uintmax_t bytes)
{
    char text[32];
    // Thresholds by powers of two: 3355443 bytes gives "3.2 MB", 524288 gives "512 KB", and below
    // 1024 the bytes are printed whole.
    if (bytes >= (1u << 30))
        std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / (1u << 30));
    else if (bytes >= (1u << 20))
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1u << 20));
    else if (bytes >= 1024)
        std::snprintf(text, sizeof text, "%.0f KB", double(bytes) / 1024);
    else
        std::snprintf(text, sizeof text, "%ju bytes", bytes);
    return text;
}

fs::file_time_type lastChange(const fs::path& folder)
{
    // Stays at min when no regular file lies anywhere under the folder.
    fs::file_time_type latest = fs::file_time_type::min();
    for (const std::string& name : contentNamesIn(folder)) {
        const fs::path path = folder / name;
        // Both checks use lstat, so links are skipped rather than followed.
        if (isFolder(path))
            latest = std::max(latest, lastChange(path));
        else if (isRegularFile(path))
            latest = std::max(latest, fs::last_write_time(path));
    }
    return latest;
}

std::string localTime(fs::file_time_type time)
{
    // File clock to system clock, then local time; "%Y-%m-%d %H:%M" gives 16 characters, within
    // the 32 held.
    const auto system = std::chrono::file_clock::to_sys(time);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    std::tm parts {};
    ::localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

bool somethingAt(const fs::path& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

bool isLink(const fs::path& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool isFolder(const fs::path& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const fs::path& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace program_folder
