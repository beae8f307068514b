/* Every time a program looks a file up by its name, logged, for the tests
 * that a tool reads each file of the school's data no more often than its
 * work needs: loaded with LD_PRELOAD into a tool,
 *
 *   VARDELIO_TEST_LOOKUP_LOG  each call that names a file appended as
 *                             "<call> <path>", the path absolute (a name
 *                             given relative to a folder's descriptor or to
 *                             the working folder joined to it): open,
 *                             open64, openat, openat64, creat, creat64,
 *                             stat, stat64, lstat, lstat64, fstatat,
 *                             fstatat64, statx, access, faccessat, eaccess,
 *                             euidaccess, readlink, readlinkat, opendir,
 *                             truncate, chmod, fchmodat, chown, lchown,
 *                             fchownat and utimensat with a name;
 *   VARDELIO_TEST_NO_KINDS    with "1", every folder's listing (getdents64,
 *                             readdir, readdir64) gives each name without
 *                             its kind (DT_UNKNOWN), as some disks list
 *                             them.
 *
 * A call on a descriptor alone (fstat, fchmod, …) looks nothing up. Its own
 * writing goes straight to the kernel, so it logs nothing of its own. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "preload_paths.h"

static void logged(const char* call, int dir, const char* path)
{
    const char* log = getenv("VARDELIO_TEST_LOOKUP_LOG");
    if (!log || !*log || !path)
        return;
    char name[4096];
    const char* full = preload_full_name(dir, path, name, sizeof name);
    char line[4200];
    const int length = snprintf(line, sizeof line, "%s %s\n", call, full ? full : "");
    const int fd
        = (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    syscall(SYS_write, fd, line, length < (int)sizeof line ? length : (int)sizeof line - 1);
    syscall(SYS_close, fd);
}

static void log_open(const char* call, int dir, const char* path, int flags)
{
    (void)flags;
    logged(call, dir, path);
}

PRELOAD_OPEN(open, log_open)
PRELOAD_OPEN(open64, log_open)
PRELOAD_OPENAT(openat, log_open)
PRELOAD_OPENAT(openat64, log_open)

int creat(const char* path, mode_t mode)
{
    logged("creat", AT_FDCWD, path);
    return REAL(creat)(path, mode);
}

int creat64(const char* path, mode_t mode)
{
    logged("creat64", AT_FDCWD, path);
    return REAL(creat64)(path, mode);
}

int stat(const char* path, struct stat* info)
{
    logged("stat", AT_FDCWD, path);
    return REAL(stat)(path, info);
}

int stat64(const char* path, struct stat64* info)
{
    logged("stat64", AT_FDCWD, path);
    return REAL(stat64)(path, info);
}

int lstat(const char* path, struct stat* info)
{
    logged("lstat", AT_FDCWD, path);
    return REAL(lstat)(path, info);
}

int lstat64(const char* path, struct stat64* info)
{
    logged("lstat64", AT_FDCWD, path);
    return REAL(lstat64)(path, info);
}

/* fstatat with an empty name and AT_EMPTY_PATH is fstat of the descriptor. */
static int names_a_file(const char* path, int flags)
{
    return path && !(*path == 0 && (flags & AT_EMPTY_PATH));
}

int fstatat(int dir, const char* path, struct stat* info, int flags)
{
    if (names_a_file(path, flags))
        logged("fstatat", dir, path);
    return REAL(fstatat)(dir, path, info, flags);
}

int fstatat64(int dir, const char* path, struct stat64* info, int flags)
{
    if (names_a_file(path, flags))
        logged("fstatat64", dir, path);
    return REAL(fstatat64)(dir, path, info, flags);
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* info)
{
    if (names_a_file(path, flags))
        logged("statx", dir, path);
    return REAL(statx)(dir, path, flags, mask, info);
}

int access(const char* path, int mode)
{
    logged("access", AT_FDCWD, path);
    return REAL(access)(path, mode);
}

int faccessat(int dir, const char* path, int mode, int flags)
{
    logged("faccessat", dir, path);
    return REAL(faccessat)(dir, path, mode, flags);
}

int eaccess(const char* path, int mode)
{
    logged("eaccess", AT_FDCWD, path);
    return REAL(eaccess)(path, mode);
}

int euidaccess(const char* path, int mode)
{
    logged("euidaccess", AT_FDCWD, path);
    return REAL(euidaccess)(path, mode);
}

ssize_t readlink(const char* path, char* target, size_t size)
{
    logged("readlink", AT_FDCWD, path);
    return REAL(readlink)(path, target, size);
}

ssize_t readlinkat(int dir, const char* path, char* target, size_t size)
{
    logged("readlinkat", dir, path);
    return REAL(readlinkat)(dir, path, target, size);
}

DIR* opendir(const char* path)
{
    logged("opendir", AT_FDCWD, path);
    return REAL(opendir)(path);
}

int truncate(const char* path, off_t length)
{
    logged("truncate", AT_FDCWD, path);
    return REAL(truncate)(path, length);
}

int chmod(const char* path, mode_t mode)
{
    logged("chmod", AT_FDCWD, path);
    return REAL(chmod)(path, mode);
}

int fchmodat(int dir, const char* path, mode_t mode, int flags)
{
    logged("fchmodat", dir, path);
    return REAL(fchmodat)(dir, path, mode, flags);
}

int chown(const char* path, uid_t owner, gid_t group)
{
    logged("chown", AT_FDCWD, path);
    return REAL(chown)(path, owner, group);
}

int lchown(const char* path, uid_t owner, gid_t group)
{
    logged("lchown", AT_FDCWD, path);
    return REAL(lchown)(path, owner, group);
}

int fchownat(int dir, const char* path, uid_t owner, gid_t group, int flags)
{
    logged("fchownat", dir, path);
    return REAL(fchownat)(dir, path, owner, group, flags);
}

int utimensat(int dir, const char* path, const struct timespec times[2], int flags)
{
    // futimens() comes here without a path, which the C library's prototype
    // of utimensat() says never happens: the test is made on a copy.
    const char* const named = path;
    if (named)
        logged("utimensat", dir, path);
    return REAL(utimensat)(dir, path, times, flags);
}

static int no_kinds(void)
{
    const char* text = getenv("VARDELIO_TEST_NO_KINDS");
    return text && strcmp(text, "1") == 0;
}

ssize_t getdents64(int fd, void* buffer, size_t size)
{
    const ssize_t got = REAL(getdents64)(fd, buffer, size);
    if (got > 0 && no_kinds()) {
        for (ssize_t at = 0; at < got;) {
            struct dirent64* entry = (struct dirent64*)((char*)buffer + at);
            entry->d_type = DT_UNKNOWN;
            at += entry->d_reclen;
        }
    }
    return got;
}

struct dirent* readdir(DIR* folder)
{
    struct dirent* entry = REAL(readdir)(folder);
    if (entry && no_kinds())
        entry->d_type = DT_UNKNOWN;
    return entry;
}

struct dirent64* readdir64(DIR* folder)
{
    struct dirent64* entry = REAL(readdir64)(folder);
    if (entry && no_kinds())
        entry->d_type = DT_UNKNOWN;
    return entry;
}
