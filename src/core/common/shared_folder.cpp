#include "core/common/shared_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

mode_t FolderSharing::fileMode() const
{
    return shared ? 0660 : 0600;
}

mode_t FolderSharing::folderMode() const
{
    return shared ? 02770 : 0700;
}

FolderSharing sharingOf(const std::filesystem::path& folder)
{
    FolderSharing sharing;
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return sharing;
    sharing.group = info.st_gid;
    sharing.shared = (info.st_mode & S_IWGRP) != 0;
    return sharing;
}

int shareLike(int fd, const FolderSharing& sharing, bool isFolder)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return errno;
    if (sharing.group != gid_t(-1) && info.st_gid != sharing.group) {
        // Only a member of the group may give it; otherwise the file keeps
        // the maker's group, and the rights below are for that group.
        [[maybe_unused]] const int given = ::fchown(fd, uid_t(-1), sharing.group);
    }
    const mode_t mode = isFolder ? sharing.folderMode() : sharing.fileMode();
    if ((info.st_mode & 07777) == mode)
        return 0;
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

int shareFileLikeFolder(int fd, const std::filesystem::path& folder)
{
    return shareLike(fd, sharingOf(folder), false);
}

int shareLikeFolderOf(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat info;
    const int error = ::fstat(fd, &info) == 0
        ? shareLike(fd, sharingOf(path.parent_path()), S_ISDIR(info.st_mode))
        : errno;
    ::close(fd);
    return error;
}

} // namespace common
