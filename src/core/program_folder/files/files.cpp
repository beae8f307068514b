#include "core/program_folder/files/files.h"

#include "core/program_folder/files/sha256.h"

#include <cstdio>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace program_folder {

namespace {

constexpr size_t kChunk = 1 << 20;

// A buffer for reading a file of `size` bytes a chunk at a time: no larger
// than the file needs (one byte more, so that the read after the last finds
// the end) and left unfilled, since every byte used is read into it first.
// Most of the files the tools copy and compare are small, and a chunk
// zeroed for each of them costs more than the copy.
struct Chunk
{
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
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

[[noreturn]] void fail(const fs::path& path, int error)
{
    throw StepFailed(failureAt(path, error), path);
}

// Whether a folder's sync failed because the disk cannot sync folders (a
// disk mounted through FUSE may answer EINVAL, or ENOSYS), which then keeps
// its names with its files: no failure.
bool folderCannotSync(int error)
{
    return error == EINVAL || error == ENOSYS;
}

// Whether a sync of the file system that `folder` lies on puts what was
// written there on the disk. A disk mounted through FUSE (ntfs-3g,
// exfat-fuse) is only asked to sync a file or a folder: the kernel writes
// its files out to the driver on a file system's sync but asks no sync of
// it, so there each file is synced on its own.
bool syncReachesTheDisk(const fs::path& folder)
{
    constexpr decltype(statfs::f_type) kFuse = 0x65735546;
    struct statfs info;
    if (::statfs(folder.c_str(), &info) != 0)
        fail(folder, errno);
    return info.f_type != kFuse;
}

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

// Gives a copy the times of the original `from`; a disk that keeps no such
// times may refuse where `permissions` allow it.
void setTimes(int fd, const fs::path& path, const struct stat& from, const Permissions& permissions)
{
    const timespec times[2] = { from.st_atim, from.st_mtim };
    const int done = fd >= 0 ? ::futimens(fd, times)
                             : ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    if (done != 0 && !(permissions.modes != Modes::Kept && refusedByDisk(errno)))
        fail(path, errno);
}

// Widens the group's rights on the open file or folder `fd` of a copy, which
// has the copy's group already, to those the one it replaces gave that
// group (Permissions::replacing); 0 or the error of the mode change. A
// folder that keeps the group out keeps what is in it to its owner.
int keepGroupRightsOf(int fd, const fs::path& path, const Permissions& permissions)
{
    const fs::path under = path.lexically_relative(permissions.copy);
    if (under.empty() || *under.begin() == ".." || !(permissions.topMode & S_IXGRP))
        return 0;
    struct stat was, now;
    if (::lstat((permissions.replaced / under).c_str(), &was) != 0 || ::fstat(fd, &now) != 0
        || (was.st_mode & S_IFMT) != (now.st_mode & S_IFMT) || was.st_gid != now.st_gid)
        return 0;
    const mode_t kept = S_IRWXG | (S_ISDIR(now.st_mode) ? S_ISGID : 0);
    const mode_t wanted = (now.st_mode & 07777) | (was.st_mode & kept);
    if ((now.st_mode & 07777) == wanted)
        return 0;
    return ::fchmod(fd, wanted) == 0 ? 0 : errno;
}

// Gives the open file or folder `fd` of a copy, made from an original of
// mode `original`, its owner, group and permissions. With Modes::Shared the
// owner and the group are given first, since a change of owner takes away
// a file's setgid bit.
void setMode(
    int fd, const fs::path& path, mode_t original, const Permissions& permissions, bool top = false)
{
    int error = 0;
    if (permissions.modes == Modes::Shared) {
        if (permissions.owner != uid_t(-1) && permissions.owner != ::geteuid()
            && ::fchown(fd, permissions.owner, gid_t(-1)) != 0 && !refusedByDisk(errno))
            fail(path, errno);
        if (top) {
            if (permissions.sharing.group != gid_t(-1)
                && ::fchown(fd, uid_t(-1), permissions.sharing.group) != 0 && !refusedByDisk(errno))
                fail(path, errno);
            error = ::fchmod(fd, permissions.topMode) == 0 ? 0 : errno;
        } else {
            error = common::shareLike(fd, permissions.sharing);
        }
        if (error == 0 && !permissions.replaced.empty())
            error = keepGroupRightsOf(fd, path, permissions);
    } else if (::fchmod(fd, original & 07777) != 0) {
        error = errno;
    }
    if (error != 0 && !(permissions.modes != Modes::Kept && refusedByDisk(error)))
        fail(path, error);
}

// The names in a folder that are part of what it holds: a guard's lock file
// is not.
std::vector<std::string> contentNamesIn(const fs::path& folder)
{
    std::vector<std::string> names = namesIn(folder);
    std::erase(names, std::string(kGuardFile));
    return names;
}

// When a copied file is synced: at once; once the whole copy is written,
// each file on its own; or with the whole file system the copy lies on.
enum class Sync
{
    Now,
    Later,
    WithFileSystem,
};

void copyFileData(const fs::path& from, const fs::path& to, const Permissions& permissions,
    std::string* checksum, Sync sync)
{
    const Descriptor source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!source)
        fail(from, errno);
    struct stat info;
    if (::fstat(source.get(), &info) != 0)
        fail(from, errno);
    if (!S_ISREG(info.st_mode))
        throw StepFailed(from.string() + " is not a file.");
    const Descriptor target(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!target)
        fail(to, errno);
    Chunk buffer(info.st_size);
    Sha256 hash;
    off_t written = 0;
    for (;;) {
        const size_t got = readFull(source.get(), buffer.data.get(), buffer.length, from);
        if (got == 0)
            break;
        // Taken of the bytes read, before they are written: what the copy
        // must hold when it is read back.
        if (checksum)
            hash.add(buffer.data.get(), got);
        writeAll(target.get(), buffer.data.get(), got, to);
        // The disk starts writing what was written at once, so that the
        // sync of the whole copy finds it written: a sync of each file as
        // it is made would wait for the disk's journal once a file,
        // thousands of times for a school's templates. Only a hint: the sync
        // reports any failure.
        if (sync == Sync::Later) {
            [[maybe_unused]] const int started
                = ::sync_file_range(target.get(), written, off_t(got), SYNC_FILE_RANGE_WRITE);
        }
        written += off_t(got);
    }
    setMode(target.get(), to, info.st_mode, permissions);
    setTimes(target.get(), to, info, permissions);
    if (sync == Sync::Now && ::fsync(target.get()) != 0)
        fail(to, errno);
    if (checksum)
        *checksum = hash.hex();
}

// Syncs every file and folder under `folder`, and `folder` itself: the
// files in a folder before the folder that names them.
void syncTree(const fs::path& folder)
{
    for (const std::string& name : contentNamesIn(folder)) {
        const fs::path path = folder / name;
        const struct stat info = statOf(path);
        if (S_ISDIR(info.st_mode))
            syncTree(path);
        else if (S_ISREG(info.st_mode))
            syncFile(path);
    }
    syncFolder(folder);
}

// Copies `from` to `to`; the regular files' checksums go into `checksums`
// by their path under the copy's top folder, `under`.
void copyEntry(const fs::path& from, const fs::path& to, const Permissions& permissions,
    const std::function<void()>& made, Checksums* checksums, const fs::path& under, Sync sync)
{
    const struct stat info = statOf(from);
    const bool top = under.empty();
    if (S_ISREG(info.st_mode)) {
        std::string checksum;
        copyFileData(from, to, permissions, checksums ? &checksum : nullptr, sync);
        if (checksums)
            (*checksums)[under.generic_string()] = checksum;
    } else if (S_ISDIR(info.st_mode)) {
        // Readable by its owner alone until it holds everything, then given
        // its mode.
        if (::mkdir(to.c_str(), 0700) != 0)
            fail(to, errno);
        if (made)
            made();
        for (const std::string& name : contentNamesIn(from))
            copyEntry(from / name, to / name, permissions, {}, checksums, under / name, sync);
        const Descriptor folder(
            ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder)
            fail(to, errno);
        setMode(folder.get(), to, info.st_mode, permissions, top);
        setTimes(folder.get(), to, info, permissions);
    } else if (S_ISLNK(info.st_mode)) {
        std::error_code error;
        const fs::path target = fs::read_symlink(from, error);
        if (error)
            fail(from, error.value());
        if (::symlink(target.c_str(), to.c_str()) != 0)
            fail(to, errno);
        setTimes(-1, to, info, permissions);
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
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd || ::fsync(fd.get()) != 0)
        fail(file, errno);
}

void syncFolder(const fs::path& folder)
{
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        fail(folder, errno);
    if (::fsync(fd.get()) != 0 && !folderCannotSync(errno))
        fail(folder, errno);
}

void say(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void makeFolders(const fs::path& folder, mode_t mode, mode_t parentsMode)
{
    std::vector<fs::path> missing;
    for (fs::path part = folder; !somethingAt(part) && part != part.parent_path();
         part = part.parent_path())
        missing.push_back(part);
    for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
        if (::mkdir(part->c_str(), *part == folder ? mode : parentsMode) != 0) {
            if (errno == EEXIST)
                continue;
            fail(*part, errno);
        }
        syncFolder(part->has_parent_path() ? part->parent_path() : fs::path("."));
    }
}

void writeSynced(const fs::path& file, const std::string& text, mode_t mode)
{
    const Descriptor out(
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!out)
        fail(file, errno);
    writeAll(out.get(), text.data(), text.size(), file);
    // Exactly `mode`, whatever the user's mask took, where the disk keeps modes.
    if (::fchmod(out.get(), mode) != 0 && !refusedByDisk(errno))
        fail(file, errno);
    if (::fsync(out.get()) != 0)
        fail(file, errno);
}

void removeFile(const fs::path& file)
{
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        fail(file, errno);
}

bool cannotLockFiles(int error)
{
    return error == EBADF || error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP
        || error == EINVAL || error == ENOSYS;
}

bool refusedByDisk(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

Permissions Permissions::sharedAs(const common::FolderSharing& sharing, uid_t owner, mode_t topMode)
{
    Permissions permissions(Modes::Shared);
    permissions.sharing = sharing;
    permissions.owner = owner;
    permissions.topMode = topMode;
    return permissions;
}

Permissions Permissions::replacing(const fs::path& replacedFolder, const fs::path& copyFolder) const
{
    Permissions permissions = *this;
    permissions.replaced = replacedFolder;
    permissions.copy = copyFolder;
    return permissions;
}

FolderLock::FolderLock(const fs::path& folder)
{
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        fail(folder, errno);
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            ::close(m_fd);
            m_fd = -1;
            // A disk that cannot lock files (a network disk mounted without
            // locks): the folder is then not locked.
            if (cannotLockFiles(error))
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
    if (fd < 0)
        return false;
    std::optional<bool> busy = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            busy = true;
        else if (cannotLockFiles(errno))
            busy = std::nullopt;
    }
    ::close(fd);
    return busy;
}

void copyTree(const fs::path& from, const fs::path& to, const Permissions& permissions,
    const std::function<void()>& made, Checksums* checksums)
{
    if (!isFolder(from))
        throw StepFailed(from.string() + " is not a folder.");
    const Sync sync = syncReachesTheDisk(to.parent_path()) ? Sync::WithFileSystem : Sync::Later;
    // Opened as soon as the copy's folder is made, before anything is
    // written into it: a sync of the file system reports the failures of
    // writing that came after its descriptor was opened.
    std::optional<Descriptor> folder;
    const auto opened = [&] {
        folder.emplace(::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!*folder)
            fail(to, errno);
        if (made)
            made();
    };
    copyEntry(from, to, permissions, opened, checksums, {}, sync);
    if (sync == Sync::WithFileSystem) {
        // One sync for the whole copy, its names included, whatever the
        // number of files: a sync of each file would wait for the disk's
        // journal once a file, thousands of times for a school's templates.
        if (::syncfs(folder->get()) != 0)
            fail(to, errno);
        // FAT's driver writes everything out on the file system's sync but
        // asks the stick to empty its own cache only on a file's or a
        // folder's: one folder's sync does that for the whole copy.
        syncFolder(to);
    } else {
        syncTree(to);
        syncFolder(to.parent_path());
    }
    // Read back once it is on the disk, before anyone names it whole.
    if (checksums) {
        if (const auto difference = differenceFromChecksums(to, *checksums))
            throw StepFailed("the copy did not match " + from.string() + " (" + *difference + ")");
    }
}

void copyFile(
    const fs::path& from, const fs::path& to, const Permissions& permissions, std::string* checksum)
{
    copyFileData(from, to, permissions, checksum, Sync::Now);
}

void givePermissions(const fs::path& path, const Permissions& permissions)
{
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        fail(path, errno);
    setMode(fd.get(), path, statOf(path).st_mode, permissions);
}

namespace {

// The regular files under `root`/`under` by their path under `root`; the
// first thing met that is neither a file nor a folder, in words.
std::optional<std::string> regularFilesUnder(
    const fs::path& root, const fs::path& under, std::vector<std::string>& files)
{
    for (const std::string& name : contentNamesIn(root / under)) {
        const struct stat info = statOf(root / under / name);
        if (S_ISDIR(info.st_mode)) {
            if (auto odd = regularFilesUnder(root, under / name, files))
                return odd;
        } else if (S_ISREG(info.st_mode)) {
            files.push_back((under / name).generic_string());
        } else {
            return (root / under / name).string() + " is " + kindOf(info.st_mode);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> differenceFromChecksums(
    const fs::path& root, const Checksums& checksums, Reading reading)
{
    std::vector<std::string> files;
    if (auto odd = regularFilesUnder(root, {}, files))
        return odd;
    for (const std::string& file : files) {
        if (!checksums.contains(file))
            return (root / file).string() + " is not among the files it should hold";
    }
    if (files.size() != checksums.size()) {
        for (const auto& [file, sum] : checksums) {
            if (!isRegularFile(root / file))
                return (root / file).string() + " is missing";
        }
    }
    for (const auto& [file, sum] : checksums) {
        if (reading == Reading::Checksums && sha256Of(root / file) != sum)
            return (root / file).string() + " does not hold the bytes it should";
    }
    return std::nullopt;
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
        if (got != other || std::memcmp(one.data.get(), two.data.get(), got) != 0)
            return false;
        if (got == 0)
            return true;
    }
}

namespace {

// What firstDifference and firstDifferenceInShape compare.
struct Comparison
{
    bool modes = false;
    bool bytes = true;
};

std::optional<std::string> differenceBetween(
    const fs::path& a, const fs::path& b, const Comparison& comparison)
{
    const struct stat first = statOf(a);
    struct stat second;
    if (::lstat(b.c_str(), &second) != 0) {
        if (errno == ENOENT)
            return b.string() + " is missing";
        fail(b, errno);
    }
    if ((first.st_mode & S_IFMT) != (second.st_mode & S_IFMT))
        return a.string() + " is " + kindOf(first.st_mode) + ", " + b.string() + " "
            + kindOf(second.st_mode);
    if (S_ISLNK(first.st_mode)) {
        if (fs::read_symlink(a) != fs::read_symlink(b))
            return a.string() + " and " + b.string() + " lead to different places";
        return std::nullopt;
    }
    if (comparison.modes && (first.st_mode & 07777) != (second.st_mode & 07777))
        return a.string() + " and " + b.string() + " have different permissions";
    if (S_ISREG(first.st_mode)) {
        if (first.st_size != second.st_size || (comparison.bytes && !sameBytes(a, b)))
            return a.string() + " and " + b.string() + " hold different bytes";
        return std::nullopt;
    }
    if (!S_ISDIR(first.st_mode))
        return a.string() + " is " + kindOf(first.st_mode);
    const std::vector<std::string> names = contentNamesIn(a);
    for (const std::string& name : names) {
        if (auto difference = differenceBetween(a / name, b / name, comparison))
            return difference;
    }
    for (const std::string& name : contentNamesIn(b)) {
        if (!somethingAt(a / name))
            return (b / name).string() + " has no counterpart in " + a.string();
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> firstDifference(
    const fs::path& a, const fs::path& b, CompareModes compareModes)
{
    return differenceBetween(a, b, { .modes = compareModes == CompareModes::Yes, .bytes = true });
}

std::optional<std::string> firstDifferenceInShape(const fs::path& a, const fs::path& b)
{
    return differenceBetween(a, b, { .modes = false, .bytes = false });
}

void removeTree(const fs::path& path)
{
    std::error_code error;
    fs::remove_all(path, error);
    if (error)
        throw StepFailed(path.string() + " could not be deleted: " + error.message());
}

void removeTreeSynced(const fs::path& path)
{
    removeTree(path);
    syncFolder(path.parent_path());
}

namespace {

// Syncs the folders of both names of a rename (one, when both lie in the
// same folder), so that the new name, and the old one gone, are on the disk.
void syncFoldersOfRename(const fs::path& from, const fs::path& to)
{
    syncFolder(to.parent_path());
    if (from.parent_path() != to.parent_path())
        syncFolder(from.parent_path());
}

[[noreturn]] void renameFailed(const fs::path& from, const fs::path& to, int error)
{
    throw StepFailed(
        from.string() + " could not be renamed to " + to.string() + ": " + std::strerror(error));
}

} // namespace

void renameSynced(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        renameFailed(from, to, errno);
    syncFoldersOfRename(from, to);
}

bool renameIfFree(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return false;
        if (errno != EINVAL && errno != ENOSYS)
            renameFailed(from, to, errno);
        // A file system that cannot refuse to replace in the same step:
        // looked at first.
        if (somethingAt(to))
            return false;
        renameSynced(from, to);
        return true;
    }
    syncFoldersOfRename(from, to);
    return true;
}

void replaceEmptyFolder(
    const fs::path& from, const fs::path& to, const std::function<void()>& letGoOfTo)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        syncFoldersOfRename(from, to);
        removeGuardedTree(from, letGoOfTo);
        return;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        const int error = errno;
        throw StepFailed(from.string() + " could not be put in place of " + to.string() + ": "
            + std::strerror(error));
    }
    removeFile(to / kGuardFile);
    letGoOfTo();
    renameSynced(from, to);
}

bool removeGuardedTree(const fs::path& folder, const std::function<void()>& letGo)
{
    const fs::path lock = folder / kGuardFile;
    for (const std::string& name : namesIn(folder)) {
        if (name == kGuardFile)
            continue;
        if (isFolder(folder / name))
            removeTree(folder / name);
        else
            removeFile(folder / name);
    }
    removeFile(lock);
    letGo();
    // The driver deletes its hidden file once it is told that the file is
    // closed, which may come a moment after the close.
    constexpr int kWaits = 100;
    for (int wait = 0;; ++wait) {
        if (::rmdir(folder.c_str()) == 0 || errno == ENOENT)
            break;
        const int error = errno;
        if (error != ENOTEMPTY && error != EEXIST)
            fail(folder, error);
        const std::vector<std::string> names = namesIn(folder);
        const bool onlyHidden = std::all_of(names.begin(), names.end(),
            [](const std::string& name) { return name.starts_with(".fuse_hidden"); });
        if (!onlyHidden)
            return false;
        if (wait == kWaits)
            throw StepFailed(folder.string() + " could not be deleted: it still holds "
                + names.front() + ", a file deleted while another process holds it open");
        ::usleep(50 * 1000);
    }
    syncFolder(folder.parent_path());
    return true;
}

fs::path renamedProbe(const fs::path& probe)
{
    return probe.string() + ".renamed";
}

std::optional<std::string> lossOnFolderRename(const fs::path& probe)
{
    const fs::path folder = probe.parent_path();
    const fs::path renamed = renamedProbe(probe);
    const fs::path file = "probe";
    const std::string written = "a folder renamed keeps what it holds\n";
    std::optional<std::string> lost;
    removeTree(probe);
    removeTree(renamed);
    try {
        if (::mkdir(probe.c_str(), 0700) != 0)
            fail(probe, errno);
        writeSynced(probe / file, written);
        syncFolder(probe);
        syncFolder(folder);
        renameSynced(probe, renamed);
        if (!isRegularFile(renamed / file)) {
            lost = (renamed / file).string() + " was missing after its folder was renamed";
        } else {
            const Descriptor in(
                ::open((renamed / file).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (!in)
                fail(renamed / file, errno);
            std::string read(written.size() + 1, '\0');
            read.resize(readFull(in.get(), read.data(), read.size(), renamed / file));
            if (read != written)
                lost = (renamed / file).string()
                    + " held other bytes than were written to it after its folder was renamed";
        }
    } catch (const StepFailed&) {
        std::error_code ignored;
        fs::remove_all(probe, ignored);
        fs::remove_all(renamed, ignored);
        throw;
    }
    removeTree(renamed);
    removeTree(probe);
    syncFolder(folder);
    if (!lost)
        return std::nullopt;
    return folder.string()
        + " lies on a disk whose driver loses what a folder holds when it renames the folder ("
        + *lost + ")";
}

std::string sha256Of(const fs::path& file)
{
    const Descriptor in(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in)
        fail(file, errno);
    Sha256 hash;
    Chunk buffer(sizeOf(in.get(), file));
    for (;;) {
        const size_t got = readFull(in.get(), buffer.data.get(), buffer.length, file);
        if (got == 0)
            break;
        hash.add(buffer.data.get(), got);
    }
    return hash.hex();
}

bool holdsNothing(const fs::path& folder)
{
    return contentNamesIn(folder).empty();
}

int countFiles(const fs::path& folder)
{
    int count = 0;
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
    fs::file_time_type latest = fs::file_time_type::min();
    for (const std::string& name : contentNamesIn(folder)) {
        const fs::path path = folder / name;
        if (isFolder(path))
            latest = std::max(latest, lastChange(path));
        else if (isRegularFile(path))
            latest = std::max(latest, fs::last_write_time(path));
    }
    return latest;
}

std::string localTime(fs::file_time_type time)
{
    const auto system = std::chrono::file_clock::to_sys(time);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    std::tm parts {};
    ::localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

void refuseLossOnFolderRename(const fs::path& probe, const RenameRefusal& refusal)
{
    std::optional<std::string> lost;
    try {
        lost = lossOnFolderRename(probe);
    } catch (const StepFailed& failure) {
        throw StepFailed(refusal.nothing + ": " + failure.what() + "." + refusal.after);
    }
    if (lost)
        throw LosesRenamedFolders(refusal.nothing + ": " + *lost + ". " + refusal.why
                + ". Mount the disk with the system's own driver (plug it in again and let the "
                  "desktop mount it) and "
                + refusal.retry + "." + refusal.after,
            probe.parent_path());
}

fs::path firstFreeName(const std::string& start, const std::function<bool(const fs::path&)>& take)
{
    for (int n = 1;; ++n) {
        const fs::path name = start + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (take(name))
            return name;
    }
}

std::string nowStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    ::localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M", &parts);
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
