/* A disk that does not keep what it is given, as a failing USB stick or a
 * faulty driver may: loaded with LD_PRELOAD into a tool,
 *
 *   VARDELIO_TEST_BAD_WRITES_UNDER   flips the lowest bit of the first byte
 *                                    of every write() to a regular file
 *                                    under that folder before it reaches the
 *                                    disk, the writer's own bytes left as
 *                                    they were;
 *   VARDELIO_TEST_BAD_READS_UNDER    fails every read() of a regular file
 *                                    under that folder with an I/O error,
 *                                    as a failing disk does;
 *   VARDELIO_TEST_BAD_RENAMES_UNDER  loses what a folder holds when it is
 *                                    renamed to a name under that folder,
 *                                    as fusefat (a FUSE driver for FAT)
 *                                    does: the rename succeeds, the folder
 *                                    is empty after it;
 *   VARDELIO_TEST_BAD_RENAMES_ONTO   the same for a rename to that name
 *                                    alone: a driver that keeps a small
 *                                    folder whole (the probe a tool renames
 *                                    first) and loses the school's data;
 *   VARDELIO_TEST_BAD_RENAME_LOSES   with VARDELIO_TEST_BAD_RENAMES_ONTO, the
 *                                    rename loses only the file of this
 *                                    name in the renamed folder;
 *   VARDELIO_TEST_BAD_RENAME_UNDONE  with VARDELIO_TEST_BAD_RENAMES_ONTO set
 *                                    and this "1", a rename to that name
 *                                    is reported done and not done;
 *   VARDELIO_TEST_BAD_SYNCS_UNDER    fails with an I/O error, as a disk
 *                                    that could not write what it was
 *                                    given answers, the sync that
 *                                    VARDELIO_TEST_BAD_SYNC names of
 *                                    anything under that folder: "syncfs"
 *                                    (the whole file system's), or "fsync"
 *                                    (fsync and fdatasync of a regular
 *                                    file), or "folder" (fsync of that
 *                                    folder itself: the folder the data
 *                                    folder lies in, whose names a rename
 *                                    changes);
 *   VARDELIO_TEST_BAD_SYNC_FROM      with "folder", the first sync of that
 *                                    folder that fails, counted from 1 in
 *                                    each process (1 when not set): the
 *                                    ones before it succeed, so that a test
 *                                    fails each of a step's syncs in turn;
 *   VARDELIO_TEST_FULL_UNDER         a stick that fills up as fusefat tells
 *                                    it: the writes to regular files under
 *                                    that folder get VARDELIO_TEST_FULL_ROOM
 *                                    bytes in all in each process, then
 *                                    fail with EPERM, fusefat's answer
 *                                    where the kernel's own driver says
 *                                    ENOSPC; statvfs of that folder or one
 *                                    under it tells the room left, plus
 *                                    VARDELIO_TEST_FULL_SLACK bytes that a
 *                                    FAT disk counts free and cannot give
 *                                    (the ends of its clusters).
 *
 * Everything else is left alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "preload_paths.h"

static int lies_under(const char* variable, const char* path)
{
    const char* under = getenv(variable);
    if (!under || !*under || !path)
        return 0;
    const size_t length = strlen(under);
    return strncmp(path, under, length) == 0 && path[length] == '/';
}

// Whether `fd` is a regular file under the folder `variable` names.
static int file_under(const char* variable, int fd)
{
    struct stat info;
    if (syscall(SYS_fstat, fd, &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    char name[4096];
    return lies_under(variable, preload_file_of(fd, name, sizeof name));
}

ssize_t read(int fd, void* data, size_t size)
{
    ssize_t (*real)(int, void*, size_t) = dlsym(RTLD_NEXT, "read");
    if (file_under("VARDELIO_TEST_BAD_READS_UNDER", fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd, data, size);
}

/* The bytes written so far under VARDELIO_TEST_FULL_UNDER. */
static long long written_to_full = 0;

static long long number_in(const char* variable)
{
    const char* text = getenv(variable);
    return text && *text ? atoll(text) : 0;
}

/* Whether a write of `size` bytes to `fd` finds the stick full. */
static int finds_it_full(int fd, size_t size)
{
    if (!file_under("VARDELIO_TEST_FULL_UNDER", fd))
        return 0;
    if (written_to_full + (long long)size > number_in("VARDELIO_TEST_FULL_ROOM"))
        return 1;
    written_to_full += (long long)size;
    return 0;
}

ssize_t write(int fd, const void* data, size_t size)
{
    ssize_t (*real)(int, const void*, size_t) = dlsym(RTLD_NEXT, "write");
    if (size > 0 && finds_it_full(fd, size)) {
        errno = EPERM;
        return -1;
    }
    if (size == 0 || !file_under("VARDELIO_TEST_BAD_WRITES_UNDER", fd))
        return real(fd, data, size);
    char* damaged = malloc(size);
    if (!damaged)
        return real(fd, data, size);
    memcpy(damaged, data, size);
    damaged[0] ^= 1;
    const ssize_t written = real(fd, damaged, size);
    free(damaged);
    return written;
}

static int lose(const char* path, const struct stat* info, int kind, struct FTW* at)
{
    (void)info;
    (void)kind;
    if (at->level > 0)
        syscall(SYS_unlinkat, AT_FDCWD, path, kind == FTW_DP ? AT_REMOVEDIR : 0);
    return 0;
}

/* `to` made absolute (relative to the working folder) in `name`. */
static const char* absolute_path(const char* to, char* name, size_t size)
{
    if (to[0] == '/')
        return to;
    if (!getcwd(name, size))
        return to;
    strncat(name, "/", size - strlen(name) - 1);
    strncat(name, to, size - strlen(name) - 1);
    return name;
}

/* Whether `to` is the name VARDELIO_TEST_BAD_RENAMES_ONTO gives. */
static int is_onto(const char* to)
{
    char name[4096];
    const char* onto = getenv("VARDELIO_TEST_BAD_RENAMES_ONTO");
    return onto && strcmp(onto, absolute_path(to, name, sizeof name)) == 0;
}

/* Whether a rename to `to` is to be reported done and not done. */
static int undone(const char* to)
{
    const char* undone = getenv("VARDELIO_TEST_BAD_RENAME_UNDONE");
    return undone && strcmp(undone, "1") == 0 && is_onto(to);
}

/* After a rename to `to` (absolute, or relative to the working folder). */
static void lose_what_it_holds(const char* to)
{
    char name[4096];
    to = absolute_path(to, name, sizeof name);
    struct stat info;
    if ((!lies_under("VARDELIO_TEST_BAD_RENAMES_UNDER", to) && !is_onto(to))
        || lstat(to, &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    const char* one = getenv("VARDELIO_TEST_BAD_RENAME_LOSES");
    if (one && *one && is_onto(to)) {
        char file[4096];
        snprintf(file, sizeof file, "%s/%s", to, one);
        syscall(SYS_unlinkat, AT_FDCWD, file, 0);
        return;
    }
    nftw(to, lose, 16, FTW_DEPTH | FTW_PHYS);
}

int rename(const char* from, const char* to)
{
    if (undone(to))
        return 0;
    const int done = ((int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename"))(from, to);
    if (done == 0)
        lose_what_it_holds(to);
    return done;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    if (toDir == AT_FDCWD && undone(to))
        return 0;
    const int done = ((int (*)(int, const char*, int, const char*, unsigned int))dlsym(
        RTLD_NEXT, "renameat2"))(fromDir, from, toDir, to, flags);
    if (done == 0 && toDir == AT_FDCWD)
        lose_what_it_holds(to);
    return done;
}

/* Whether the sync `call` of `fd` fails, as VARDELIO_TEST_BAD_SYNC says. */
static int sync_fails(const char* call, int fd)
{
    const char* failing = getenv("VARDELIO_TEST_BAD_SYNC");
    if (!failing || strcmp(failing, call) != 0)
        return 0;
    char name[4096];
    if (strcmp(call, "folder") == 0) {
        const char* folder = getenv("VARDELIO_TEST_BAD_SYNCS_UNDER");
        const char* at = preload_file_of(fd, name, sizeof name);
        struct stat info;
        if (!folder || !at || strcmp(at, folder) != 0 || syscall(SYS_fstat, fd, &info) != 0
            || !S_ISDIR(info.st_mode))
            return 0;
        static long seen = 0;
        const char* from = getenv("VARDELIO_TEST_BAD_SYNC_FROM");
        return ++seen >= (from && *from ? atol(from) : 1);
    }
    if (strcmp(call, "syncfs") == 0)
        return lies_under("VARDELIO_TEST_BAD_SYNCS_UNDER", preload_file_of(fd, name, sizeof name));
    return file_under("VARDELIO_TEST_BAD_SYNCS_UNDER", fd);
}

int fsync(int fd)
{
    if (sync_fails("fsync", fd) || sync_fails("folder", fd)) {
        errno = EIO;
        return -1;
    }
    return ((int (*)(int))dlsym(RTLD_NEXT, "fsync"))(fd);
}

int fdatasync(int fd)
{
    if (sync_fails("fsync", fd)) {
        errno = EIO;
        return -1;
    }
    return ((int (*)(int))dlsym(RTLD_NEXT, "fdatasync"))(fd);
}

int syncfs(int fd)
{
    if (sync_fails("syncfs", fd)) {
        errno = EIO;
        return -1;
    }
    return ((int (*)(int))dlsym(RTLD_NEXT, "syncfs"))(fd);
}

/* The room a full stick tells, for a folder on it. */
static void tell_room(const char* path, struct statvfs* disk)
{
    const char* under = getenv("VARDELIO_TEST_FULL_UNDER");
    if (!under || !*under || !path
        || (strcmp(path, under) != 0 && !lies_under("VARDELIO_TEST_FULL_UNDER", path)))
        return;
    long long room = number_in("VARDELIO_TEST_FULL_ROOM") - written_to_full;
    room += number_in("VARDELIO_TEST_FULL_SLACK");
    if (room < 0)
        room = 0;
    disk->f_bavail = disk->f_bfree = (fsblkcnt_t)(room / (long long)disk->f_frsize);
}

int statvfs(const char* path, struct statvfs* disk)
{
    const int told = REAL(statvfs)(path, disk);
    if (told == 0)
        tell_room(path, disk);
    return told;
}
