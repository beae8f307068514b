/* A disk mounted through FUSE (ntfs-3g, exfat-fuse), as its driver behaves:
 * loaded with LD_PRELOAD into a tool, everything under the folder
 * VARDELIO_TEST_FUSE_UNDER names
 *
 *  - keeps a file that is deleted while this process holds it open as a
 *    hidden file, .fuse_hidden<inode><number>, in the same folder, and
 *    deletes that once its last descriptor is closed: until then the folder
 *    is not empty, and deleting it fails with "Directory not empty";
 *  - cannot rename in one step without replacing, nor exchange two names
 *    (renameat2 with RENAME_NOREPLACE or RENAME_EXCHANGE: EINVAL).
 *
 * Only the descriptors of this process are seen, which is what a tool that
 * deletes a folder while it holds a file in it open meets. Everything else
 * is left alone. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "preload_paths.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif
#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE 2
#endif

static const char kHidden[] = ".fuse_hidden";

static int lies_under(const char* path)
{
    const char* under = getenv("VARDELIO_TEST_FUSE_UNDER");
    if (!under || !*under || !path)
        return 0;
    const size_t length = strlen(under);
    return strncmp(path, under, length) == 0 && path[length] == '/';
}

/* Whether a descriptor of this process other than `except` is open on the
 * file `info` describes. */
static int open_here(const struct stat* info, int except)
{
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return 0;
    const int own = dirfd(fds);
    int found = 0;
    for (struct dirent* entry; !found && (entry = readdir(fds));) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = atoi(entry->d_name);
        struct stat open;
        if (fd != own && fd != except && syscall(SYS_fstat, fd, &open) == 0
            && open.st_dev == info->st_dev && open.st_ino == info->st_ino)
            found = 1;
    }
    closedir(fds);
    return found;
}

/* Hides the file `path` (absolute) instead of deleting it when it is a
 * regular file under the folder and open here: 1 when hidden. */
static int hidden_instead(const char* path)
{
    struct stat info;
    if (!lies_under(path) || syscall(SYS_newfstatat, AT_FDCWD, path, &info, AT_SYMLINK_NOFOLLOW)
        || !S_ISREG(info.st_mode) || !open_here(&info, -1))
        return 0;
    static unsigned number;
    char hidden[4096];
    const char* slash = strrchr(path, '/');
    snprintf(hidden, sizeof hidden, "%.*s/%s%08llx%08x", (int)(slash - path), path, kHidden,
        (unsigned long long)info.st_ino, ++number);
    return syscall(SYS_renameat2, AT_FDCWD, path, AT_FDCWD, hidden, 0) == 0;
}

int unlink(const char* path)
{
    char name[4096];
    if (hidden_instead(preload_full_name(AT_FDCWD, path, name, sizeof name)))
        return 0;
    return ((int (*)(const char*))dlsym(RTLD_NEXT, "unlink"))(path);
}

int unlinkat(int dir, const char* path, int flags)
{
    char name[4096];
    if (!(flags & AT_REMOVEDIR) && hidden_instead(preload_full_name(dir, path, name, sizeof name)))
        return 0;
    return ((int (*)(int, const char*, int))dlsym(RTLD_NEXT, "unlinkat"))(dir, path, flags);
}

/* std::filesystem deletes through remove(), which calls the C library's
 * own unlink, unseen. */
int remove(const char* path)
{
    char name[4096];
    if (hidden_instead(preload_full_name(AT_FDCWD, path, name, sizeof name)))
        return 0;
    return ((int (*)(const char*))dlsym(RTLD_NEXT, "remove"))(path);
}

int close(int fd)
{
    int (*real)(int) = dlsym(RTLD_NEXT, "close");
    struct stat info;
    char name[4096];
    if (syscall(SYS_fstat, fd, &info) != 0 || !S_ISREG(info.st_mode))
        return real(fd);
    const char* path = preload_file_of(fd, name, sizeof name);
    const char* slash = strrchr(path, '/');
    if (!lies_under(path) || !slash || strncmp(slash + 1, kHidden, sizeof kHidden - 1) != 0)
        return real(fd);
    const int done = real(fd);
    if (!open_here(&info, -1))
        syscall(SYS_unlinkat, AT_FDCWD, path, 0);
    return done;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    char name[4096];
    if ((flags & (RENAME_NOREPLACE | RENAME_EXCHANGE))
        && lies_under(preload_full_name(toDir, to, name, sizeof name))) {
        errno = EINVAL;
        return -1;
    }
    return ((int (*)(int, const char*, int, const char*, unsigned int))dlsym(
        RTLD_NEXT, "renameat2"))(fromDir, from, toDir, to, flags);
}
