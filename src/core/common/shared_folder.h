#pragma once

// A folder that several Linux accounts share through a group: its owner
// gives it the group, lets the group write in it and sets its setgid bit, as
// an administrator sets any shared folder. What the program and its tools
// make in such a folder must stay usable by the other accounts: it keeps the
// folder's group and the group's rights, whatever the maker's umask and
// primary group. In a folder its owner keeps to himself, what is made stays
// his alone.

#include <filesystem>
#include <sys/types.h>

namespace common {

struct FolderSharing
{
    gid_t group = gid_t(-1);
    // The group may write in the folder: it is shared.
    bool shared = false;

    // The mode a file made there gets: 0660 when shared, 0600 otherwise.
    mode_t fileMode() const;
    // The mode a folder made there gets: 02770 when shared, 0700 otherwise.
    mode_t folderMode() const;
};

// How `folder` shares what is made in it; not shared when it cannot be read.
FolderSharing sharingOf(const std::filesystem::path& folder);

// Gives the open file or folder `fd`, just made in a folder that shares as
// `sharing` says, that folder's group and the mode it gives. A group the
// maker may not give (he is not one of its members) is left as the system
// gave it. Returns 0, or the error of the mode change (a disk that keeps no
// modes refuses it).
int shareLike(int fd, const FolderSharing& sharing, bool isFolder);

// The same for a file just made in `folder`, with that folder's sharing.
int shareFileLikeFolder(int fd, const std::filesystem::path& folder);

// The same for a path, a last link not followed; `path` lies in the folder
// whose sharing it takes.
int shareLikeFolderOf(const std::filesystem::path& path);

} // namespace common
