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
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

namespace program_folder {

namespace {

constexpr size_t kChunk = 1 << 20;

// A buffer for reading a file of `size` bytes a chunk at a time: no larger
// than the file needs (one byte more, so that the read that gives the last
// bytes falls short of it and so finds the end) and left unfilled, since
// every byte used is read into it first.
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
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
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

// The path a failure names, given as it is or by what makes it: the steps
// on each of thousands of files make it only when one fails.
template <typename Path> fs::path pathOf(const Path& path)
{
    if constexpr (std::is_invocable_v<Path>)
        return path();
    else
        return path;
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

// What a name in a folder is.
enum class Kind
{
    File, // a regular file
    Folder,
    Link,
    Other, // a device, a pipe, a socket
    Unknown, // not listed (Folder::kindOf looks)
};

Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::File;
    if (S_ISDIR(mode))
        return Kind::Folder;
    if (S_ISLNK(mode))
        return Kind::Link;
    return Kind::Other;
}

// A name in a folder and what it is.
struct Entry
{
    std::string name;
    Kind kind;
};

// A folder open for the files in it, which are reached through it by their
// names alone (openat, fstatat): each is looked up in its folder, not again
// along the whole path from the root, and a folder replaced by a link
// meanwhile is never followed.
class Folder
{
public:
    // Whether a link at the last name of a folder's path is followed.
    enum LastLink
    {
        NotFollowed,
        Followed,
    };
    // The folder `path`.
    explicit Folder(const fs::path& path, LastLink lastLink = NotFollowed)
        : m_fd(::open(path.c_str(),
            O_RDONLY | O_DIRECTORY | O_CLOEXEC | (lastLink == Followed ? 0 : O_NOFOLLOW)))
        , m_path(path)
    {
        if (!m_fd)
            fail(m_path, errno);
    }
    // The folder `name` in `parent`, not through a link.
    Folder(const Folder& parent, const std::string& name)
        : m_fd(::openat(parent.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
        , m_path(parent.path() / name)
    {
        if (!m_fd)
            fail(m_path, errno);
    }

    int fd() const { return m_fd.get(); }
    const fs::path& path() const { return m_path; }

    // Whether a guard's lock file is among the names a folder lists.
    enum class GuardFile
    {
        LeftOut,
        Listed,
    };
    // The names in it (read once: a folder's listing is read through its
    // descriptor) and what each is, as its listing says (d_type): some
    // disks list names without their kinds.
    std::vector<Entry> entries(GuardFile guardFile = GuardFile::LeftOut) const;
    // What `entry`, one of its entries, is: looked at where its listing did
    // not say.
    Kind kindOf(const Entry& entry) const;

private:
    Descriptor m_fd;
    fs::path m_path;
};

std::vector<Entry> Folder::entries(GuardFile guardFile) const
{
    std::vector<Entry> entries;
    alignas(dirent64) char listing[32 * 1024];
    for (;;) {
        const ssize_t got = ::getdents64(fd(), listing, sizeof listing);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(m_path, errno);
        }
        if (got == 0)
            return entries;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(listing + at);
            at += entry->d_reclen;
            const std::string_view name = entry->d_name;
            if (name == "." || name == ".."
                || (guardFile == GuardFile::LeftOut && name == kGuardFile))
                continue;
            Kind kind = Kind::Other;
            switch (entry->d_type) {
            case DT_REG:
                kind = Kind::File;
                break;
            case DT_DIR:
                kind = Kind::Folder;
                break;
            case DT_LNK:
                kind = Kind::Link;
                break;
            case DT_UNKNOWN:
                kind = Kind::Unknown;
                break;
            default:
                break;
            }
            entries.push_back({ std::string(name), kind });
        }
    }
}

Kind Folder::kindOf(const Entry& entry) const
{
    if (entry.kind != Kind::Unknown)
        return entry.kind;
    struct stat info;
    if (::fstatat(fd(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        fail(m_path / entry.name, errno);
    return kindOfMode(info.st_mode);
}

// The path of `name` under a walk's top folder, given that of its folder.
std::string pathUnder(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + '/' + name;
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

void writeAll(int fd, const char* data, size_t size, const auto& path)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(pathOf(path), errno);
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

// Reads up to `size` bytes, fewer only at the end of the file: a read that
// gives fewer has met the end, and a file read so needs no further read.
// Where the file is known to hold `left` more bytes (its size when it was
// opened), a read short of what it asked that gives exactly those has met
// its end too; one that gives more or fewer reads on to the end.
size_t readFull(
    int fd, char* data, size_t size, const auto& path, std::optional<size_t> left = std::nullopt)
{
    size_t total = 0;
    while (total < size) {
        const ssize_t got = ::read(fd, data + total, size - total);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(pathOf(path), errno);
        }
        if (got == 0)
            break;
        total += size_t(got);
        if (total == left && total < size)
            break;
    }
    return total;
}

// The SHA-256 of what is left to read of the open file `fd`, which is
// `path`, read through `buffer` into `hash`.
std::string sha256OfOpen(int fd, const auto& path, const Chunk& buffer, Sha256& hash)
{
    for (;;) {
        const size_t got = readFull(fd, buffer.data.get(), buffer.length, path);
        hash.add(buffer.data.get(), got);
        if (got < buffer.length)
            return hash.hex();
    }
}

// Whether the open files `a` and `b` hold the same bytes from where they
// are.
bool sameBytesOpen(
    int a, const fs::path& aPath, int b, const fs::path& bPath, const Chunk& one, const Chunk& two)
{
    // Both read the same amount at a time, so that their reads line up.
    const size_t length = std::min(one.length, two.length);
    for (;;) {
        const size_t got = readFull(a, one.data.get(), length, aPath);
        const size_t other = readFull(b, two.data.get(), length, bPath);
        if (got != other || std::memcmp(one.data.get(), two.data.get(), got) != 0)
            return false;
        if (got < length)
            return true;
    }
}

// Gives a copy the times of the original `from`; a disk that keeps no such
// times may refuse where `permissions` allow it. `fd` is the copy, or with
// AT_FDCWD or a folder's descriptor, `name` in that folder.
void setTimes(int fd, const char* name, const auto& path, const struct stat& from,
    const Permissions& permissions)
{
    const timespec times[2] = { from.st_atim, from.st_mtim };
    const int done
        = name ? ::utimensat(fd, name, times, AT_SYMLINK_NOFOLLOW) : ::futimens(fd, times);
    if (done != 0 && !(permissions.modes != Modes::Kept && refusedByDisk(errno)))
        fail(pathOf(path), errno);
}

void setTimes(int fd, const auto& path, const struct stat& from, const Permissions& permissions)
{
    setTimes(fd, nullptr, path, from, permissions);
}

// Widens the group's rights on the open file or folder `fd` of a copy, which
// has the copy's group already, to those the one it replaces (`was`) gave
// that group (Permissions::replacing); 0 or the error of the mode change. A
// folder that keeps the group out keeps what is in it to its owner.
int keepGroupRightsOf(int fd, const struct stat& was)
{
    struct stat now;
    if (::fstat(fd, &now) != 0 || (was.st_mode & S_IFMT) != (now.st_mode & S_IFMT)
        || was.st_gid != now.st_gid)
        return 0;
    const mode_t kept = S_IRWXG | (S_ISDIR(now.st_mode) ? S_ISGID : 0);
    const mode_t wanted = (now.st_mode & 07777) | (was.st_mode & kept);
    if ((now.st_mode & 07777) == wanted)
        return 0;
    return ::fchmod(fd, wanted) == 0 ? 0 : errno;
}

// Whether a copy made with `permissions` takes the group's rights of what it
// replaces (Permissions::replacing): only where the group may enter it.
bool widensGroupRights(const Permissions& permissions)
{
    return permissions.modes == Modes::Shared && !permissions.replaced.empty()
        && (permissions.topMode & S_IXGRP);
}

// What the file or folder `path` of a copy made with `permissions` replaces,
// where its group's rights are kept.
std::optional<struct stat> replacedBy(const fs::path& path, const Permissions& permissions)
{
    if (!widensGroupRights(permissions))
        return std::nullopt;
    const fs::path under = path.lexically_relative(permissions.copy);
    struct stat was;
    if (under.empty() || *under.begin() == ".."
        || ::lstat((permissions.replaced / under).c_str(), &was) != 0)
        return std::nullopt;
    return was;
}

// Whether a copy made with `permissions` is given an owner: one that is not
// this account's.
bool givesOwner(const Permissions& permissions)
{
    return permissions.modes == Modes::Shared && permissions.owner != uid_t(-1)
        && permissions.owner != ::geteuid();
}

// Gives the open file or folder `fd` of a copy, made from an original of
// mode `original`, its owner, group and permissions; `replaced` is what it
// replaces, whose group's rights it keeps (nothing: none to keep). With
// Modes::Shared the owner and the group are given first, since a change of
// owner takes away a file's setgid bit.
void setMode(int fd, const auto& path, mode_t original, const Permissions& permissions,
    bool giveOwner, const std::optional<struct stat>& replaced, bool top = false)
{
    int error = 0;
    if (permissions.modes == Modes::Shared) {
        if (giveOwner && ::fchown(fd, permissions.owner, gid_t(-1)) != 0 && !refusedByDisk(errno))
            fail(pathOf(path), errno);
        if (top) {
            if (permissions.sharing.group != gid_t(-1)
                && ::fchown(fd, uid_t(-1), permissions.sharing.group) != 0 && !refusedByDisk(errno))
                fail(pathOf(path), errno);
            error = ::fchmod(fd, permissions.topMode) == 0 ? 0 : errno;
        } else {
            error = common::shareLike(fd, permissions.sharing);
        }
        if (error == 0 && replaced)
            error = keepGroupRightsOf(fd, *replaced);
    } else if (::fchmod(fd, original & 07777) != 0) {
        error = errno;
    }
    if (error != 0 && !(permissions.modes != Modes::Kept && refusedByDisk(error)))
        fail(pathOf(path), error);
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

// Copies the open file `in`, of `size` bytes when it was opened, into the
// open file `out` through `buffer`, adding what it reads to `hash` when
// there is one.
void copyBytes(int in, const auto& from, off_t size, int out, const auto& to, const Chunk& buffer,
    Sha256* hash, Sync sync)
{
    off_t written = 0;
    for (size_t got = buffer.length; got == buffer.length;) {
        got = readFull(
            in, buffer.data.get(), buffer.length, from, size_t(std::max<off_t>(size - written, 0)));
        if (got == 0)
            break;
        // Taken of the bytes read, before they are written: what the copy
        // must hold when it is read back.
        if (hash)
            hash->add(buffer.data.get(), got);
        writeAll(out, buffer.data.get(), got, to);
        // The disk starts writing what was written at once, so that the
        // sync of the whole copy finds it written: a sync of each file as
        // it is made would wait for the disk's journal once a file,
        // thousands of times for a school's templates. Only a hint: the sync
        // reports any failure.
        if (sync == Sync::Later) {
            [[maybe_unused]] const int started
                = ::sync_file_range(out, written, off_t(got), SYNC_FILE_RANGE_WRITE);
        }
        written += off_t(got);
    }
}

// Copies the regular file `fromName` in the folder open as `fromDir` (or
// AT_FDCWD, with a path) into the new file `toName` in `toDir`, never
// through a link: its bytes through `buffer` (none: one sized to the file),
// added to `hash` where there is one, then its permissions, keeping the
// group's rights of what it replaces (`replaced`), and its times.
// `original` and `target` name the two for the messages.
void copyRegularFile(int fromDir, const char* fromName, const auto& original, int toDir,
    const char* toName, const auto& target, const Chunk* buffer, Sha256* hash,
    const Permissions& permissions, bool giveOwner,
    const std::function<std::optional<struct stat>()>& replaced, Sync sync)
{
    const Descriptor source(::openat(fromDir, fromName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!source)
        fail(pathOf(original), errno);
    struct stat info;
    if (::fstat(source.get(), &info) != 0)
        fail(pathOf(original), errno);
    if (!S_ISREG(info.st_mode))
        throw StepFailed(pathOf(original).string() + " is not a file.");
    const Descriptor copy(
        ::openat(toDir, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy)
        fail(pathOf(target), errno);
    const std::optional<Chunk> ownBuffer
        = buffer ? std::nullopt : std::optional<Chunk>(std::in_place, info.st_size);
    copyBytes(source.get(), original, info.st_size, copy.get(), target,
        buffer ? *buffer : *ownBuffer, hash, sync);
    setMode(copy.get(), target, info.st_mode, permissions, giveOwner, replaced());
    setTimes(copy.get(), target, info, permissions);
    if (sync == Sync::Now && ::fsync(copy.get()) != 0)
        fail(pathOf(target), errno);
}

// Syncs a folder open as `fd`, which is `path` (folderCannotSync).
void syncOpenFolder(int fd, const fs::path& path)
{
    if (::fsync(fd) != 0 && !folderCannotSync(errno))
        fail(path, errno);
}

// Syncs every file and folder in `folder`, and `folder` itself: the files
// in a folder before the folder that names them.
void syncTree(const Folder& folder)
{
    for (const Entry& entry : folder.entries()) {
        const Kind kind = folder.kindOf(entry);
        if (kind == Kind::Folder) {
            syncTree(Folder(folder, entry.name));
        } else if (kind == Kind::File) {
            const Descriptor file(
                ::openat(folder.fd(), entry.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (!file || ::fsync(file.get()) != 0)
                fail(folder.path() / entry.name, errno);
        }
    }
    syncOpenFolder(folder.fd(), folder.path());
}

// What the files of one copy share: how each is given its permissions and
// synced, where its checksum goes, and one buffer to copy them through.
struct CopyRun
{
    const Permissions& permissions;
    Checksums* checksums;
    Sync sync;
    bool giveOwner = givesOwner(permissions);
    Chunk buffer = Chunk(off_t(kChunk));
    Sha256 hash = {};
};

// The folder `name` in the folder of what a copy replaces (`replaced`; -1
// where there is none), open to look up what is in it; -1 where it holds no
// such folder.
Descriptor replacedFolder(int replaced, const std::string& name)
{
    return Descriptor(replaced < 0
            ? -1
            : ::openat(replaced, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The folder that the copy `to`, made with `permissions`, replaces, open to
// look up what is in it where the group's rights of its files are kept; -1
// otherwise.
Descriptor replacedFolderOf(const fs::path& to, const Permissions& permissions)
{
    const fs::path under = to.lexically_relative(permissions.copy);
    if (!widensGroupRights(permissions) || under.empty() || *under.begin() == "..")
        return Descriptor(-1);
    return Descriptor(
        ::open((permissions.replaced / under).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// What the open file or folder `fd` of what a copy replaces is; nothing
// where there is none.
std::optional<struct stat> replacedStat(int fd)
{
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return std::nullopt;
    return info;
}

// Copies the regular file `name` in `from` into `to`; `under` is its path
// under the copy's top folder, `replaced` the folder of what the copy
// replaces where that folder's files' group rights are kept, -1 otherwise.
void copyFileIn(const Folder& from, const Folder& to, const std::string& name, std::string under,
    int replaced, CopyRun& run)
{
    const auto original = [&] { return from.path() / name; };
    const auto target = [&] { return to.path() / name; };
    const auto ofReplaced = [&]() -> std::optional<struct stat>
    {
        struct stat was;
        if (replaced >= 0 && ::fstatat(replaced, name.c_str(), &was, AT_SYMLINK_NOFOLLOW) == 0)
            return was;
        return std::nullopt;
    };
    copyRegularFile(from.fd(), name.c_str(), original, to.fd(), name.c_str(), target, &run.buffer,
        run.checksums ? &run.hash : nullptr, run.permissions, run.giveOwner, ofReplaced, run.sync);
    if (run.checksums)
        run.checksums->insert_or_assign(std::move(under), run.hash.hex());
}

// The target of the link `name` in `folder`.
std::string linkTargetIn(const Folder& folder, const std::string& name)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t got = ::readlinkat(folder.fd(), name.c_str(), target.data(), target.size());
        if (got < 0)
            fail(folder.path() / name, errno);
        if (size_t(got) < target.size()) {
            target.resize(size_t(got));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

void copyFolderContents(
    const Folder& from, const Folder& to, const std::string& under, int replaced, CopyRun& run)
{
    for (const Entry& entry : from.entries()) {
        std::string path = pathUnder(under, entry.name);
        switch (from.kindOf(entry)) {
        case Kind::File:
            copyFileIn(from, to, entry.name, std::move(path), replaced, run);
            break;
        case Kind::Folder: {
            const Folder source(from, entry.name);
            struct stat info;
            if (::fstat(source.fd(), &info) != 0)
                fail(source.path(), errno);
            // Readable by its owner alone until it holds everything, then
            // given its mode.
            if (::mkdirat(to.fd(), entry.name.c_str(), 0700) != 0)
                fail(to.path() / entry.name, errno);
            const Folder copy(to, entry.name);
            const Descriptor was = replacedFolder(replaced, entry.name);
            copyFolderContents(source, copy, path, was.get(), run);
            setMode(copy.fd(), copy.path(), info.st_mode, run.permissions, run.giveOwner,
                replacedStat(was.get()));
            setTimes(copy.fd(), copy.path(), info, run.permissions);
            break;
        }
        case Kind::Link: {
            struct stat info;
            if (::fstatat(from.fd(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                fail(from.path() / entry.name, errno);
            const std::string target = linkTargetIn(from, entry.name);
            if (::symlinkat(target.c_str(), to.fd(), entry.name.c_str()) != 0)
                fail(to.path() / entry.name, errno);
            setTimes(to.fd(), entry.name.c_str(), to.path() / entry.name, info, run.permissions);
            break;
        }
        case Kind::Other:
        case Kind::Unknown:
            throw StepFailed((from.path() / entry.name).string()
                + " is neither a file, a folder nor a link: it was not copied.");
        }
    }
}

// The kind of a file as the run names it.
const char* kindOf(Kind kind)
{
    switch (kind) {
    case Kind::File:
        return "a file";
    case Kind::Folder:
        return "a folder";
    case Kind::Link:
        return "a link";
    case Kind::Other:
    case Kind::Unknown:
        break;
    }
    return "a special file";
}

const char* kindOf(mode_t mode)
{
    return kindOf(kindOfMode(mode));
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
    const Folder source(from);
    struct stat info;
    if (::fstat(source.fd(), &info) != 0)
        fail(from, errno);
    if (::mkdir(to.c_str(), 0700) != 0)
        fail(to, errno);
    // Opened as soon as the copy's folder is made, before anything is
    // written into it: a sync of the file system reports the failures of
    // writing that came after its descriptor was opened.
    const Folder copy(to);
    if (made)
        made();
    // What the copy replaces is looked at beside it, folder by folder, for
    // the group's rights on each file.
    const Descriptor replaced = replacedFolderOf(to, permissions);
    CopyRun run { .permissions = permissions, .checksums = checksums, .sync = sync };
    copyFolderContents(source, copy, {}, replaced.get(), run);
    const bool top = true;
    setMode(
        copy.fd(), to, info.st_mode, permissions, run.giveOwner, replacedStat(replaced.get()), top);
    setTimes(copy.fd(), to, info, permissions);
    if (sync == Sync::WithFileSystem) {
        // One sync for the whole copy, its names included, whatever the
        // number of files: a sync of each file would wait for the disk's
        // journal once a file, thousands of times for a school's templates.
        if (::syncfs(copy.fd()) != 0)
            fail(to, errno);
        // FAT's driver writes everything out on the file system's sync but
        // asks the stick to empty its own cache only on a file's or a
        // folder's: one folder's sync does that for the whole copy.
        syncOpenFolder(copy.fd(), to);
    } else {
        syncTree(copy);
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
    Sha256 hash;
    copyRegularFile(
        AT_FDCWD, from.c_str(), from, AT_FDCWD, to.c_str(), to, nullptr, checksum ? &hash : nullptr,
        permissions, givesOwner(permissions), [&] { return replacedBy(to, permissions); },
        Sync::Now);
    if (checksum)
        *checksum = hash.hex();
}

void givePermissions(const fs::path& path, const Permissions& permissions)
{
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        fail(path, errno);
    struct stat info;
    if (::fstat(fd.get(), &info) != 0)
        fail(path, errno);
    setMode(fd.get(), path, info.st_mode, permissions, givesOwner(permissions),
        replacedBy(path, permissions));
}

namespace {

// The kind of `entry`, and, when `bytes` is given and it is a regular file,
// its size added there: looked up once for both, and only for the size
// where the listing named its kind.
Kind kindAndSize(const Folder& folder, const Entry& entry, std::uintmax_t* bytes)
{
    if (!bytes || (entry.kind != Kind::File && entry.kind != Kind::Unknown))
        return folder.kindOf(entry);
    struct stat info;
    if (::fstatat(folder.fd(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        fail(folder.path() / entry.name, errno);
    if (S_ISREG(info.st_mode))
        *bytes += std::uintmax_t(info.st_size);
    return kindOfMode(info.st_mode);
}

// Reads what `folder`, whose path under the walk's top folder is `under`,
// holds into `tree`; whether it holds nothing but folders.
bool readTreeOf(const Folder& folder, const std::string& under, FolderTree& tree, Sizes sizes)
{
    bool onlyFolders = true;
    std::vector<std::string> folders;
    for (const Entry& entry : folder.entries()) {
        const Kind kind
            = kindAndSize(folder, entry, sizes == Sizes::Measured ? &tree.bytes : nullptr);
        if (kind == Kind::Folder) {
            folders.push_back(entry.name);
            continue;
        }
        onlyFolders = false;
        if (kind == Kind::File) {
            tree.files.push_back(pathUnder(under, entry.name));
        } else if (!tree.odd) {
            tree.odd = pathUnder(under, entry.name);
            tree.oddIsLink = kind == Kind::Link;
        }
    }
    // A folder's own files first, so that those of one folder follow one
    // another.
    for (const std::string& name : folders) {
        if (!readTreeOf(Folder(folder, name), pathUnder(under, name), tree, sizes))
            onlyFolders = false;
    }
    if (onlyFolders)
        tree.emptyFolders.push_back(under);
    return onlyFolders;
}

// Opens the folder `under`, a path under the folder `top`, through each
// folder on the way without following a link.
Folder folderUnder(const Folder& top, const std::string& under)
{
    const size_t slash = under.find('/');
    Folder next(top, under.substr(0, slash));
    if (slash == std::string::npos)
        return next;
    return folderUnder(next, under.substr(slash + 1));
}

} // namespace

FolderTree readTree(const fs::path& folder, Sizes sizes)
{
    FolderTree tree;
    readTreeOf(Folder(folder, Folder::Followed), {}, tree, sizes);
    return tree;
}

void forEachChecksum(const fs::path& root, const std::vector<std::string>& files,
    const std::function<bool(const std::string&, const std::string&)>& each)
{
    const Folder top(root, Folder::Followed);
    std::optional<Folder> inner;
    std::string innerPath;
    const Chunk buffer { off_t(kChunk) };
    Sha256 hash;
    for (const std::string& file : files) {
        const size_t slash = file.rfind('/');
        const std::string_view folder = slash == std::string::npos
            ? std::string_view()
            : std::string_view(file).substr(0, slash);
        if (folder.empty()) {
            inner.reset();
        } else if (!inner || folder != innerPath) {
            inner.reset();
            innerPath = folder;
            inner.emplace(folderUnder(top, innerPath));
        }
        const char* name = file.c_str() + (slash == std::string::npos ? 0 : slash + 1);
        const Descriptor fd(
            ::openat((inner ? *inner : top).fd(), name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        const auto path = [&] { return root / file; };
        if (!fd)
            fail(path(), errno);
        if (!each(file, sha256OfOpen(fd.get(), path, buffer, hash)))
            return;
    }
}

std::optional<std::string> differenceFromChecksums(
    const fs::path& root, const Checksums& checksums, Reading reading)
{
    const FolderTree tree = readTree(root);
    if (tree.odd)
        return (root / *tree.odd).string() + " is "
            + (tree.oddIsLink ? "a link" : "a special file");
    for (const std::string& file : tree.files) {
        if (!checksums.contains(file))
            return (root / file).string() + " is not among the files it should hold";
    }
    if (tree.files.size() != checksums.size()) {
        const std::set<std::string_view> there(tree.files.begin(), tree.files.end());
        for (const auto& [file, sum] : checksums) {
            if (!there.contains(file))
                return (root / file).string() + " is missing";
        }
    }
    std::optional<std::string> difference;
    if (reading == Reading::Checksums)
        forEachChecksum(root, tree.files, [&](const std::string& file, const std::string& sum) {
            if (checksums.at(file) == sum)
                return true;
            difference = (root / file).string() + " does not hold the bytes it should";
            return false;
        });
    return difference;
}

bool sameBytes(const fs::path& a, const fs::path& b)
{
    const Descriptor first(::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const Descriptor second(::open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!first)
        fail(a, errno);
    if (!second)
        fail(b, errno);
    const off_t size = sizeOf(first.get(), a);
    return sameBytesOpen(first.get(), a, second.get(), b, Chunk(size), Chunk(size));
}

namespace {

// What firstDifference and firstDifferenceInShape compare.
struct Comparison
{
    bool modes = false;
    bool bytes = true;
};

// The buffers a comparison of two folders reads their files through.
struct ComparisonBuffers
{
    Chunk one = Chunk(off_t(kChunk));
    Chunk two = Chunk(off_t(kChunk));
};

// Whether the files `name` in the folders `a` and `b` hold the same bytes.
bool sameBytesIn(
    const Folder& a, const Folder& b, const std::string& name, ComparisonBuffers& buffers)
{
    const Descriptor first(::openat(a.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!first)
        fail(a.path() / name, errno);
    const Descriptor second(::openat(b.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!second)
        fail(b.path() / name, errno);
    return sameBytesOpen(
        first.get(), a.path() / name, second.get(), b.path() / name, buffers.one, buffers.two);
}

struct stat statIn(const Folder& folder, const std::string& name)
{
    struct stat info;
    if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        fail(folder.path() / name, errno);
    return info;
}

std::optional<std::string> differenceIn(
    const Folder& a, const Folder& b, const Comparison& comparison, ComparisonBuffers& buffers);

// The first name that only one of the listings `first` (of `a`) and
// `second` (of `b`, by name with its kind in `inB`) holds, in words.
std::optional<std::string> differenceInNames(const Folder& a, const std::vector<Entry>& first,
    const Folder& b, const std::vector<Entry>& second, const std::map<std::string_view, Kind>& inB)
{
    for (const Entry& entry : first) {
        if (!inB.contains(entry.name))
            return (b.path() / entry.name).string() + " is missing";
    }
    if (first.size() == second.size())
        return std::nullopt;
    std::set<std::string_view> inA;
    for (const Entry& entry : first)
        inA.insert(entry.name);
    for (const Entry& entry : second) {
        if (!inA.contains(entry.name))
            return (b.path() / entry.name).string() + " has no counterpart in " + a.path().string();
    }
    return std::nullopt;
}

// "<a>/<name> and <b>/<name><what>".
std::string bothNamed(const Folder& a, const Folder& b, const std::string& name, const char* what)
{
    return (a.path() / name).string() + " and " + (b.path() / name).string() + what;
}

// The first difference between the folders `name` in `a` and in `b`: their
// modes, where they are compared, then what they hold.
std::optional<std::string> differenceOfFolders(const Folder& a, const Folder& b,
    const std::string& name, const Comparison& comparison, ComparisonBuffers& buffers)
{
    const Folder one(a, name);
    const Folder two(b, name);
    if (comparison.modes) {
        struct stat ofOne, ofTwo;
        if (::fstat(one.fd(), &ofOne) != 0 || ::fstat(two.fd(), &ofTwo) != 0)
            fail(a.path() / name, errno);
        if ((ofOne.st_mode & 07777) != (ofTwo.st_mode & 07777))
            return bothNamed(a, b, name, " have different permissions");
    }
    return differenceIn(one, two, comparison, buffers);
}

// The difference between what `name` is in `a` (`kind`, as its listing
// says) and in `b` (`other`): another kind, link target, mode or content.
std::optional<std::string> differenceOf(const Folder& a, const Folder& b, const std::string& name,
    Kind kind, Kind other, const Comparison& comparison, ComparisonBuffers& buffers)
{
    // What a listing did not say is looked at, with the file's size and
    // mode.
    std::optional<struct stat> ofOne, ofTwo;
    if (kind == Kind::Unknown) {
        ofOne = statIn(a, name);
        kind = kindOfMode(ofOne->st_mode);
    }
    if (other == Kind::Unknown) {
        ofTwo = statIn(b, name);
        other = kindOfMode(ofTwo->st_mode);
    }
    if (kind == Kind::Link && other == Kind::Link) {
        if (linkTargetIn(a, name) != linkTargetIn(b, name))
            return bothNamed(a, b, name, " lead to different places");
        return std::nullopt;
    }
    if (kind == Kind::Folder && other == Kind::Folder)
        return differenceOfFolders(a, b, name, comparison, buffers);
    if (kind == other) {
        if (!ofOne)
            ofOne = statIn(a, name);
        if (!ofTwo)
            ofTwo = statIn(b, name);
        kind = kindOfMode(ofOne->st_mode);
        other = kindOfMode(ofTwo->st_mode);
    }
    if (kind != other)
        return (a.path() / name).string() + " is " + kindOf(kind) + ", "
            + (b.path() / name).string() + " " + kindOf(other);
    if (comparison.modes && (ofOne->st_mode & 07777) != (ofTwo->st_mode & 07777))
        return bothNamed(a, b, name, " have different permissions");
    if (kind != Kind::File)
        return (a.path() / name).string() + " is " + kindOf(kind);
    if (ofOne->st_size != ofTwo->st_size || (comparison.bytes && !sameBytesIn(a, b, name, buffers)))
        return bothNamed(a, b, name, " hold different bytes");
    return std::nullopt;
}

// The first difference between what the folders `a` and `b` hold. The
// names of each are compared first, so that folders that hold other names
// are told apart without a look at a single file.
std::optional<std::string> differenceIn(
    const Folder& a, const Folder& b, const Comparison& comparison, ComparisonBuffers& buffers)
{
    const std::vector<Entry> first = a.entries();
    const std::vector<Entry> second = b.entries();
    std::map<std::string_view, Kind> inB;
    for (const Entry& entry : second)
        inB.emplace(entry.name, entry.kind);
    if (auto difference = differenceInNames(a, first, b, second, inB))
        return difference;
    for (const Entry& entry : first) {
        if (auto difference
            = differenceOf(a, b, entry.name, entry.kind, inB.at(entry.name), comparison, buffers))
            return difference;
    }
    return std::nullopt;
}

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
    ComparisonBuffers buffers;
    return differenceIn(Folder(a), Folder(b), comparison, buffers);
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

std::vector<fs::path> leftProbesRemoved(const fs::path& probe)
{
    std::vector<fs::path> removed;
    for (const fs::path& left : { probe, renamedProbe(probe) }) {
        if (!somethingAt(left))
            continue;
        // A check at work holds its probe locked; where the disk cannot say,
        // the probe is left as it is.
        if (isFolder(left) && FolderLock::held(left) != false)
            continue;
        removeTreeSynced(left);
        removed.push_back(left);
    }
    return removed;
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
    // Locked while it is checked, under either name: whoever finds it then
    // leaves it (leftProbesRemoved).
    std::optional<FolderLock> inUse;
    try {
        if (::mkdir(probe.c_str(), 0700) != 0)
            fail(probe, errno);
        inUse.emplace(probe);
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
    inUse.reset();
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
    return sha256OfOpen(in.get(), file, Chunk(sizeOf(in.get(), file)), hash);
}

bool holdsNothing(const fs::path& folder)
{
    return contentNamesIn(folder).empty();
}

namespace {

int countFilesIn(const Folder& folder)
{
    int count = 0;
    for (const Entry& entry : folder.entries()) {
        const Kind kind = folder.kindOf(entry);
        if (kind == Kind::File)
            ++count;
        else if (kind == Kind::Folder)
            count += countFilesIn(Folder(folder, entry.name));
    }
    return count;
}

std::uintmax_t bytesIn(const Folder& folder, const std::function<void(const fs::path&)>& notRead)
{
    std::vector<Entry> entries;
    try {
        entries = folder.entries(Folder::GuardFile::Listed);
    } catch (const StepFailed&) {
        notRead(folder.path());
        return 0;
    }
    std::uintmax_t bytes = 0;
    for (const Entry& entry : entries) {
        if (entry.kind != Kind::File && entry.kind != Kind::Folder && entry.kind != Kind::Unknown)
            continue;
        // A file is looked at for its size; one its listing did not name
        // the kind of, for its kind too.
        struct stat info;
        if (entry.kind != Kind::Folder
            && ::fstatat(folder.fd(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            notRead(folder.path() / entry.name);
            continue;
        }
        if (entry.kind != Kind::Folder && !S_ISDIR(info.st_mode)) {
            if (S_ISREG(info.st_mode))
                bytes += std::uintmax_t(info.st_size);
            continue;
        }
        std::optional<Folder> inner;
        try {
            inner.emplace(folder, entry.name);
        } catch (const StepFailed&) {
            notRead(folder.path() / entry.name);
            continue;
        }
        bytes += bytesIn(*inner, notRead);
    }
    return bytes;
}

// Deletes the folders in `folder` that hold nothing but folders; whether
// `folder` itself holds nothing but folders.
bool removeEmptyFoldersIn(const Folder& folder)
{
    bool empty = true;
    bool removed = false;
    for (const Entry& entry : folder.entries(Folder::GuardFile::Listed)) {
        if (folder.kindOf(entry) == Kind::Folder
            && removeEmptyFoldersIn(Folder(folder, entry.name))) {
            removeTree(folder.path() / entry.name);
            removed = true;
        } else {
            empty = false;
        }
    }
    if (removed)
        syncOpenFolder(folder.fd(), folder.path());
    return empty;
}

} // namespace

int countFiles(const fs::path& folder)
{
    return countFilesIn(Folder(folder, Folder::Followed));
}

std::uintmax_t bytesUnder(
    const fs::path& folder, const std::function<void(const fs::path&)>& notRead)
{
    std::optional<Folder> top;
    try {
        top.emplace(folder, Folder::Followed);
    } catch (const StepFailed&) {
        notRead(folder);
        return 0;
    }
    return bytesIn(*top, notRead);
}

void removeEmptyFolders(const fs::path& folder)
{
    removeEmptyFoldersIn(Folder(folder, Folder::Followed));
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

namespace {

// When the names in a folder last changed (a file made, deleted or renamed
// there), unless that was its guard's lock file being made: a guard taken
// there for the first time changes nothing of the school's. Nothing when it
// cannot be told.
std::optional<fs::file_time_type> namesChanged(const fs::path& folder)
{
    struct statx named, lock;
    if (::statx(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MTIME, &named) != 0)
        return std::nullopt;
    const fs::path lockFile = folder / kGuardFile;
    if (::statx(AT_FDCWD, lockFile.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &lock) == 0) {
        if (!(lock.stx_mask & STATX_BTIME))
            return std::nullopt;
        if (named.stx_mtime.tv_sec - lock.stx_btime.tv_sec <= 1)
            return std::nullopt;
    }
    const auto since = std::chrono::seconds(named.stx_mtime.tv_sec)
        + std::chrono::nanoseconds(named.stx_mtime.tv_nsec);
    return std::chrono::file_clock::from_sys(std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since)));
}

} // namespace

fs::file_time_type lastChange(const fs::path& folder)
{
    fs::file_time_type latest = namesChanged(folder).value_or(fs::file_time_type::min());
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
