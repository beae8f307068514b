/* A file that changes while a tool copies it, as one the school's program
 * writes meanwhile, or a file or folder that another hand swaps for a link:
 * loaded with LD_PRELOAD into a tool,
 *
 *   VARDELIO_TEST_CHANGING_FILE     the name of the file or folder (its
 *                                   last name alone);
 *   VARDELIO_TEST_CHANGES_TO        "grow": 5,000 bytes are added at the
 *                                   file's end; "shrink": it is cut to its
 *                                   first byte; "link": it is replaced by a
 *                                   link to VARDELIO_TEST_LINKED_TO, and
 *                                   kept beside as "<name>.swapped";
 *   VARDELIO_TEST_CHANGES_AT_OPEN   for "link", the open it comes before
 *                                   (1, the first, unless given).
 *
 * A file grows or shrinks the first time the tool looks at it (fstat)
 * through a descriptor it opened to read it, after the look and before
 * anything is read: the size the tool was told is no longer the file's. It
 * becomes a link just before the tool opens it by its name to read it
 * (open, openat) that time: after the listing of its folder said what it
 * was. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "preload_paths.h"

static int changed;

/* Whether the change asked for is `what`, to the file whose last name is
 * `last`, and has not been made yet. */
static int asked(const char* what, const char* last)
{
    const char* name = getenv("VARDELIO_TEST_CHANGING_FILE");
    const char* to = getenv("VARDELIO_TEST_CHANGES_TO");
    return !changed && name && to && strcmp(to, what) == 0 && (!last || strcmp(last, name) == 0);
}

static void change(int fd, mode_t mode)
{
    const char* to = getenv("VARDELIO_TEST_CHANGES_TO");
    if (!S_ISREG(mode) || !(asked("grow", NULL) || asked("shrink", NULL)))
        return;
    const int flags = (int)syscall(SYS_fcntl, fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) != O_RDONLY)
        return;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const long got = syscall(SYS_readlinkat, AT_FDCWD, link, path, sizeof path - 1);
    if (got <= 0)
        return;
    path[got] = 0;
    const char* last = strrchr(path, '/');
    if (!asked(to, last ? last + 1 : path))
        return;
    changed = 1;
    if (strcmp(to, "shrink") == 0) {
        syscall(SYS_truncate, path, 1);
        return;
    }
    const int out = (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (out < 0)
        return;
    char added[5000];
    for (size_t i = 0; i < sizeof added; ++i)
        added[i] = (char)('a' + i % 26);
    syscall(SYS_write, out, added, sizeof added);
    syscall(SYS_close, out);
}

int fstat(int fd, struct stat* info)
{
    const int done = REAL(fstat)(fd, info);
    if (done == 0)
        change(fd, info->st_mode);
    return done;
}

int fstat64(int fd, struct stat64* info)
{
    const int done = REAL(fstat64)(fd, info);
    if (done == 0)
        change(fd, info->st_mode);
    return done;
}

/* Replaces the file or folder `path` in the folder `dir` by a link, before
 * the open that reads it the time asked. */
static void swap_for_link(const char* call, int dir, const char* path, int flags)
{
    (void)call;
    static int opens;
    const char* target = getenv("VARDELIO_TEST_LINKED_TO");
    const char* at = getenv("VARDELIO_TEST_CHANGES_AT_OPEN");
    if (!target || !path || (flags & O_ACCMODE) != O_RDONLY)
        return;
    const char* last = strrchr(path, '/');
    if (!asked("link", last ? last + 1 : path))
        return;
    struct stat info;
    if (syscall(SYS_newfstatat, dir, path, &info, AT_SYMLINK_NOFOLLOW) != 0
        || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) || ++opens < (at ? atoi(at) : 1))
        return;
    changed = 1;
    char aside[4096];
    snprintf(aside, sizeof aside, "%s.swapped", path);
    syscall(SYS_renameat, dir, path, dir, aside);
    syscall(SYS_symlinkat, target, dir, path);
}

PRELOAD_OPEN(open, swap_for_link)
PRELOAD_OPEN(open64, swap_for_link)
PRELOAD_OPENAT(openat, swap_for_link)
PRELOAD_OPENAT(openat64, swap_for_link)
