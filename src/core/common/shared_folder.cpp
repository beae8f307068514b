/*
 * Applies a shared folder's group and mode to what is made in it and, when access is refused,
 * explains why. sharingOf reads a folder's group and whether that group may write. shareLike then
 * gives a just-made file or folder that group and the matching mode; shareFileLikeFolder and
 * shareLikeFolderOf pair the two for an open descriptor or a path. barrierOnWayTo and barrierAt
 * test access with the effective ids and, on EACCES, build a Barrier that described and remedy put
 * into English.
 */
#include "core/common/shared_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace common {

mode_t FolderSharing::fileMode() const
{
    // shared takes precedence over groupReadsOnly: with both set, a file gets 0660.
    return shared ? 0660 : groupReadsOnly ? 0640 : 0600;
}

mode_t FolderSharing::folderMode() const
{
    // The 02000 setgid bit on shared and group-readable folders makes what is later made inside
    // them take the folder's group.
    return shared ? 02770 : groupReadsOnly ? 02750 : 0700;
}

FolderSharing sharingOf(const std::filesystem::path& folder)
{
    FolderSharing sharing;
    struct stat info;
    // A missing path or a non-folder gives the defaults: group -1 and not shared, so shareLike
    // leaves the group alone and uses 0600 or 0700.
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return sharing;
    sharing.group = info.st_gid;
    // Only the group write bit decides sharing; groupReadsOnly is not set here and keeps its
    // default of false.
    sharing.shared = (info.st_mode & S_IWGRP) != 0;
    return sharing;
}

int shareLike(int fd, const FolderSharing& sharing)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return errno;
    // Group -1 means there is no group to give.
    if (sharing.group != gid_t(-1) && info.st_gid != sharing.group) {
        // Only a member of the group may give it; otherwise the file keeps
        // the maker's group, and the rights below are for that group.
        [[maybe_unused]] const int given = ::fchown(fd, uid_t(-1), sharing.group);
    }
    const mode_t mode = S_ISDIR(info.st_mode) ? sharing.folderMode() : sharing.fileMode();
    // The mode is compared with all permission and special bits (07777), so an item already
    // exactly right needs no chmod, while one carrying any other bit is rewritten.
    if ((info.st_mode & 07777) == mode)
        return 0;
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

int shareFileLikeFolder(int fd, const std::filesystem::path& folder)
{
    return shareLike(fd, sharingOf(folder));
}

int shareLikeFolderOf(const std::filesystem::path& path)
{
    // O_NOFOLLOW makes the open fail when the last component is a symbolic link, instead of
    // changing the link's target. The descriptor is closed whatever shareLike returns.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = shareLike(fd, sharingOf(path.parent_path()));
    ::close(fd);
    return error;
}

std::string shellQuoted(const std::filesystem::path& path)
{
    std::string quoted = "'";
    for (const char c : path.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string accountName(uid_t uid)
{
    // When the account database has no entry, the number stands in its place: uid 1234 gives
    // "1234".
    if (const passwd* user = ::getpwuid(uid))
        return user->pw_name;
    return std::to_string(uid);
}

std::string groupName(gid_t gid)
{
    if (const group* found = ::getgrgid(gid))
        return found->gr_name;
    return std::to_string(gid);
}

const char* const kSharingAdvice
    = "To share one school between accounts, an administrator puts every account in one "
      "group, and the data folder, everything in it and the folder it lies in are given to "
      "that group with the group's rights; a group joined counts from the account's next login "
      "(see \"Sharing one school between accounts\" in the README).";

namespace {

// Whether this process has the group `gid`.
bool holdsGroup(gid_t gid)
{
    // The effective group is checked first. getgroups(0, nullptr) returns the number of
    // supplementary groups and a second call fills them in; if the count differs between the two
    // calls, the group is reported as not held.
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(count > 0 ? count : 0));
    if (count > 0 && ::getgroups(count, groups.data()) == count) {
        for (gid_t held : groups) {
            if (held == gid)
                return true;
        }
    }
    return false;
}

// Whether the system's list of groups puts this process's account in `gid`.
bool listedInGroup(gid_t gid)
{
    // Reads the account database, not the process: the primary group from passwd, then the group's
    // member list by name. barrierOf calls it joinedSinceLogin when this lists a group that the
    // process lacks.
    const passwd* user = ::getpwuid(::geteuid());
    if (!user)
        return false;
    if (user->pw_gid == gid)
        return true;
    const std::string name = user->pw_name;
    const group* found = ::getgrgid(gid);
    if (!found)
        return false;
    for (char** member = found->gr_mem; member && *member; ++member) {
        if (name == *member)
            return true;
    }
    return false;
}

Barrier barrierOf(const std::filesystem::path& path, const struct stat& info, Barrier::Right right)
{
    Barrier barrier;
    barrier.at = path;
    barrier.isFolder = S_ISDIR(info.st_mode);
    barrier.right = right;
    barrier.owner = info.st_uid;
    barrier.group = info.st_gid;
    // Chooses the group bit that matches the right: x to enter, r to read, w to write.
    const mode_t groupRight
        = right == Barrier::Enter ? S_IXGRP : (right == Barrier::Read ? S_IRGRP : S_IWGRP);
    barrier.groupMay = (info.st_mode & groupRight) != 0;
    barrier.joinedSinceLogin = !holdsGroup(info.st_gid) && listedInGroup(info.st_gid);
    return barrier;
}

// The letter of a right in chmod's words.
const char* modeLetter(Barrier::Right right)
{
    return right == Barrier::Enter ? "x" : (right == Barrier::Read ? "r" : "w");
}

int accessFor(Barrier::Right right)
{
    return right == Barrier::Enter ? X_OK : (right == Barrier::Read ? R_OK : W_OK);
}

} // namespace

bool Barrier::ownersOwn() const
{
    return owner == ::geteuid();
}

std::string Barrier::described() const
{
    const char* verb = right == Enter ? "enter" : (right == Read ? "read" : "write in");
    std::string text = std::string(isFolder ? "the folder " : "the file ") + at.string()
        + " belongs to the account " + accountName(owner) + " and the group " + groupName(group);
    // The four cases, in this order, match remedy(): the owner first, then a group that has the
    // right but was joined after login, then a group that has the right but lacks this account,
    // and otherwise a group without the right.
    if (ownersOwn())
        return text + ", and its owner, this account, has taken from itself the right to " + verb
            + " it";
    if (groupMay && joinedSinceLogin)
        return text + ", whose members may " + verb + " it, and this account ("
            + accountName(::geteuid()) + ") was put in that group after it logged in: a group "
            + "joined counts from the next login, so log out and in again (id -nG then lists "
            + groupName(group) + ")";
    if (groupMay)
        return text + ", whose members may " + verb + " it, and this account ("
            + accountName(::geteuid()) + ") is not in that group";
    return text + ", and no other account may " + verb + " it";
}

std::string Barrier::groupCommand() const
{
    return std::string("chmod g+") + modeLetter(right) + " " + shellQuoted(at);
}

std::string Barrier::remedy() const
{
    const char* verb = right == Enter ? "enter" : (right == Read ? "read" : "write in");
    std::string text;
    if (ownersOwn()) {
        text = std::string("Give this account the right back (chmod u+") + modeLetter(right) + " "
            + shellQuoted(at) + ")";
    } else if (groupMay && joinedSinceLogin)
        text = "Log out and in again";
    else if (groupMay)
        text = "Ask an administrator to put this account in the group " + groupName(group)
            + " (it counts from the account's next login)";
    else
        text = "Ask the account " + accountName(owner) + ", its owner, or an administrator to let "
            + "the group " + groupName(group) + " " + verb + " it (" + groupCommand() + ")";
    return text + "; see \"Sharing one school between accounts\" in the README.";
}

std::optional<Barrier> barrierOnWayTo(const std::filesystem::path& path)
{
    // Walks the absolute, normalised path one component at a time from the root, so the first
    // folder refused is the one reported.
    const std::filesystem::path whole = std::filesystem::absolute(path).lexically_normal();
    std::filesystem::path at;
    for (const auto& part : whole) {
        if (part.empty())
            continue;
        at /= part;
        struct stat info;
        // A component that is missing or is not a folder ends the walk with nothing; a path that
        // ends in a file gives nothing too.
        if (::stat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return std::nullopt;
        // AT_EACCESS tests with the effective ids, as the process's own opens do. Failures other
        // than EACCES are not counted as a barrier.
        if (::faccessat(AT_FDCWD, at.c_str(), X_OK, AT_EACCESS) != 0 && errno == EACCES)
            return barrierOf(at, info, Barrier::Enter);
    }
    return std::nullopt;
}

std::optional<Barrier> barrierAt(const std::filesystem::path& path, Barrier::Right right)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    // When a folder on the way cannot be entered, stat fails and nothing is returned; only EACCES
    // on the path itself counts as a barrier.
    if (::faccessat(AT_FDCWD, path.c_str(), accessFor(right), AT_EACCESS) != 0 && errno == EACCES)
        return barrierOf(path, info, right);
    return std::nullopt;
}

} // namespace common
