/* A file that changes while a tool copies it, as one the school's program
 * writes meanwhile: loaded with LD_PRELOAD into a tool,
 *
 *   VARDELIO_TEST_CHANGING_FILE  the name of the file (its last name alone);
 *   VARDELIO_TEST_CHANGES_TO     "grow": 5,000 bytes are added at its end;
 *                                "shrink": it is cut to its first byte;
 *
 * the first time the tool looks at it (fstat) through a descriptor it
 * opened to read it, after the look and before anything is read: the size
 * the tool was told is no longer the file's. */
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

static void change(int fd, mode_t mode)
{
    const char* name = getenv("VARDELIO_TEST_CHANGING_FILE");
    const char* to = getenv("VARDELIO_TEST_CHANGES_TO");
    if (changed || !name || !to || !S_ISREG(mode))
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
    if (strcmp(last ? last + 1 : path, name) != 0)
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
