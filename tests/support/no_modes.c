/* A disk that keeps no Unix modes or owners, as a USB stick formatted FAT32,
 * exFAT or NTFS is: loaded with LD_PRELOAD into a tool, it refuses every
 * change of a mode or an owner of a file or folder under
 * VARDELIO_TEST_NO_MODES_UNDER with the error VARDELIO_TEST_NO_MODES_ERROR
 * names ("EPERM", as the kernel's FAT driver answers; "ENOSYS", as a disk
 * mounted through FUSE does; "EOPNOTSUPP"); with VARDELIO_TEST_NO_TIMES=1,
 * every change of a time there too. Such a disk mounted through FUSE
 * may also refuse to sync a folder: VARDELIO_TEST_FOLDER_SYNC_ERROR
 * ("EINVAL", "ENOSYS", or "EIO" for a disk that fails) makes fsync of a
 * folder under it fail so. With VARDELIO_TEST_FUSE=1 the disk says it is
 * mounted through FUSE: statfs and fstatfs of what lies under it give
 * FUSE's type. Elsewhere every call works as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "preload_paths.h"

static int error_named(const char* variable)
{
    const char* name = getenv(variable);
    if (!name || !*name)
        return 0;
    if (strcmp(name, "EPERM") == 0)
        return EPERM;
    if (strcmp(name, "ENOSYS") == 0)
        return ENOSYS;
    if (strcmp(name, "EOPNOTSUPP") == 0)
        return EOPNOTSUPP;
    if (strcmp(name, "EINVAL") == 0)
        return EINVAL;
    if (strcmp(name, "EIO") == 0)
        return EIO;
    return 0;
}

static int lies_under(const char* path)
{
    const char* under = getenv("VARDELIO_TEST_NO_MODES_UNDER");
    if (!under || !*under || !path)
        return 0;
    const size_t length = strlen(under);
    return strncmp(path, under, length) == 0 && (path[length] == '/' || path[length] == 0);
}

/* Whether a change of a mode or an owner at `path` is refused; errno set. */
static int refused_at(int dir, const char* path)
{
    char name[4096];
    const int error = error_named("VARDELIO_TEST_NO_MODES_ERROR");
    if (error && lies_under(preload_full_name(dir, path, name, sizeof name))) {
        errno = error;
        return 1;
    }
    return 0;
}

static int refused_for(int fd)
{
    char name[4096];
    const int error = error_named("VARDELIO_TEST_NO_MODES_ERROR");
    if (error && lies_under(preload_file_of(fd, name, sizeof name))) {
        errno = error;
        return 1;
    }
    return 0;
}

int chmod(const char* path, mode_t mode)
{
    if (refused_at(AT_FDCWD, path))
        return -1;
    return REAL(chmod)(path, mode);
}

int fchmod(int fd, mode_t mode)
{
    if (refused_for(fd))
        return -1;
    return REAL(fchmod)(fd, mode);
}

int fchmodat(int dir, const char* path, mode_t mode, int flags)
{
    if (refused_at(dir, path))
        return -1;
    return REAL(fchmodat)(dir, path, mode, flags);
}

int chown(const char* path, uid_t owner, gid_t group)
{
    if (refused_at(AT_FDCWD, path))
        return -1;
    return REAL(chown)(path, owner, group);
}

int lchown(const char* path, uid_t owner, gid_t group)
{
    if (refused_at(AT_FDCWD, path))
        return -1;
    return REAL(lchown)(path, owner, group);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    if (refused_for(fd))
        return -1;
    return REAL(fchown)(fd, owner, group);
}

int fchownat(int dir, const char* path, uid_t owner, gid_t group, int flags)
{
    if (refused_at(dir, path))
        return -1;
    return REAL(fchownat)(dir, path, owner, group, flags);
}

static int times_refused(void)
{
    const char* refused = getenv("VARDELIO_TEST_NO_TIMES");
    return refused && strcmp(refused, "1") == 0;
}

int utimensat(int dir, const char* path, const struct timespec times[2], int flags)
{
    // futimens() comes here without a path, which the C library's prototype
    // of utimensat() says never happens: the test is made on a copy.
    const char* const named = path;
    if (times_refused() && (named ? refused_at(dir, path) : refused_for(dir)))
        return -1;
    return REAL(utimensat)(dir, path, times, flags);
}

int futimens(int fd, const struct timespec times[2])
{
    if (times_refused() && refused_for(fd))
        return -1;
    return REAL(futimens)(fd, times);
}

int fsync(int fd)
{
    const int error = error_named("VARDELIO_TEST_FOLDER_SYNC_ERROR");
    struct stat info;
    if (error && syscall(SYS_fstat, fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        char name[4096];
        if (lies_under(preload_file_of(fd, name, sizeof name))) {
            errno = error;
            return -1;
        }
    }
    return REAL(fsync)(fd);
}

static int says_fuse(void)
{
    const char* fuse = getenv("VARDELIO_TEST_FUSE");
    return fuse && strcmp(fuse, "1") == 0;
}

#define FUSE_TYPE 0x65735546

int statfs(const char* path, struct statfs* info)
{
    const int done = REAL(statfs)(path, info);
    char name[4096];
    if (done == 0 && says_fuse()
        && lies_under(preload_full_name(AT_FDCWD, path, name, sizeof name)))
        info->f_type = FUSE_TYPE;
    return done;
}

int fstatfs(int fd, struct statfs* info)
{
    const int done = REAL(fstatfs)(fd, info);
    char name[4096];
    if (done == 0 && says_fuse() && lies_under(preload_file_of(fd, name, sizeof name)))
        info->f_type = FUSE_TYPE;
    return done;
}
