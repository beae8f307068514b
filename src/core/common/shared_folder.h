#pragma once

// A folder that several Linux accounts share through a group: its owner
// gives it the group, lets the group write in it and sets its setgid bit, as
// an administrator sets any shared folder. What the program and its tools
// make in such a folder must stay usable by the other accounts: it keeps the
// folder's group and the group's rights, whatever the maker's umask and
// primary group. In a folder its owner keeps to himself, what is made stays
// his alone.

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace common {

struct FolderSharing
{
    gid_t group = gid_t(-1);
    // The group may write in the folder: it is shared.
    bool shared = false;
    // What is made there is the group's to read but never to write (a
    // backup of a shared school), where it is not shared.
    bool groupReadsOnly = false;

    // The mode a file made there gets: 0660 when shared, 0640 when the
    // group reads only, 0600 otherwise.
    mode_t fileMode() const;
    // The mode a folder made there gets: 02770 when shared, 02750 when the
    // group reads only, 0700 otherwise.
    mode_t folderMode() const;
};

// How `folder` shares what is made in it; not shared when it cannot be read.
FolderSharing sharingOf(const std::filesystem::path& folder);

// Gives the open file or folder `fd`, just made in a folder that shares as
// `sharing` says, that folder's group and the mode it gives a file or a
// folder. A group the maker may not give (he is not one of its members) is
// left as the system gave it. Returns 0, or the error of the mode change (a
// disk that keeps no modes refuses it).
int shareLike(int fd, const FolderSharing& sharing);

// The same for a file just made in `folder`, with that folder's sharing.
int shareFileLikeFolder(int fd, const std::filesystem::path& folder);

// The same for a path, a last link not followed; `path` lies in the folder
// whose sharing it takes.
int shareLikeFolderOf(const std::filesystem::path& path);

// `path` as one word of a shell command, within single quotes: "'/a/b'".
std::string shellQuoted(const std::filesystem::path& path);

// The name of an account, or of a group; its number when it has none.
std::string accountName(uid_t uid);
std::string groupName(gid_t gid);

// What keeps this process from a file or folder it may not use as it asks:
// whose it is, and whether its group would let this account in. An account
// that an administrator has just put in a group is in it by the system's
// list of groups, but its processes get the group only from its next login.
struct Barrier
{
    enum Right
    {
        Enter,
        Read,
        Write,
    };

    std::filesystem::path at;
    bool isFolder = true;
    Right right = Enter;
    uid_t owner = uid_t(-1);
    gid_t group = gid_t(-1);
    // The members of `group` have the right.
    bool groupMay = false;
    // The system's list of groups puts this account in `group`, but this
    // process does not have it: the account joined it after it logged in.
    bool joinedSinceLogin = false;

    bool ownersOwn() const;
    // What lets this account through, in the tools' words: the account to
    // ask (the owner), logging in again, or the right to give back to
    // itself; then the README's section on sharing a school.
    std::string remedy() const;
    // The command that gives the group the right: "chmod g+w '/srv/vardelio/school'".
    std::string groupCommand() const;
    // In the tools' words: "the folder /srv/vardelio belongs to the account
    // root and the group school, whose members may enter it, and this
    // account (ahmad) is not in that group".
    std::string described() const;
};

// The first folder on the way to `path`, `path` itself included, that this
// process may not enter; nothing when it may enter them all, or one of them
// is not there.
std::optional<Barrier> barrierOnWayTo(const std::filesystem::path& path);

// `path` itself, when this process may not use it as `right` says and the
// way to it is open; nothing otherwise.
std::optional<Barrier> barrierAt(const std::filesystem::path& path, Barrier::Right right);

// What an account kept off a school's data by its rights is told, after
// whose the folder is: how a school is shared between accounts.
extern const char* const kSharingAdvice;

} // namespace common
