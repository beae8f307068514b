/* What the libraries the tests preload (kill_at_step.c, no_locks.c,
 * no_modes.c, bad_disk.c, count_lookups.c, changing_file.c) share: the C
 * library's own call a wrapper passes on to, the mode an open passes, the
 * wrappers of the opens, and the names they read a call's file by. Those names are read through
 * syscall(), so that a preloaded wrapper never counts or refuses its own
 * reading. */
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

/* The C library's own `name`, past the preloaded wrapper of that name. */
#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

/* The mode an open with `flags` passes after them: only one that may make a
 * file passes one. */
static inline mode_t preload_mode_of(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

/* Defines the wrapper of the open call `name` that names a file in a folder
 * open as `dir` (openat, openat64): it calls
 * `before("<name>", dir, path, flags)`, then the C library's own. */
#define PRELOAD_OPENAT(name, before)                                                               \
    int name(int dir, const char* path, int flags, ...)                                            \
    {                                                                                              \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        const mode_t mode = preload_mode_of(flags, args);                                          \
        va_end(args);                                                                              \
        before(#name, dir, path, flags);                                                           \
        return REAL(name)(dir, path, flags, mode);                                                 \
    }

/* The same for an open call `name` that names a file by its path alone
 * (open, open64): `before` is given AT_FDCWD as its folder. */
#define PRELOAD_OPEN(name, before)                                                                 \
    int name(const char* path, int flags, ...)                                                     \
    {                                                                                              \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        const mode_t mode = preload_mode_of(flags, args);                                          \
        va_end(args);                                                                              \
        before(#name, AT_FDCWD, path, flags);                                                      \
        return REAL(name)(path, flags, mode);                                                      \
    }

/* A name made absolute against the working folder or a folder descriptor;
 * `path` itself when it is absolute or null, or cannot be made so. */
static inline const char* preload_full_name(int dir, const char* path, char* name, size_t size)
{
    if (!path || path[0] == '/')
        return path;
    char link[64];
    if (dir == AT_FDCWD)
        snprintf(link, sizeof link, "/proc/self/cwd");
    else
        snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    const long got = syscall(SYS_readlinkat, AT_FDCWD, link, name, size - 1);
    if (got <= 0)
        return path;
    name[got] = 0;
    if (*path) {
        strncat(name, "/", size - strlen(name) - 1);
        strncat(name, path, size - strlen(name) - 1);
    }
    return name;
}

/* The name of the file a descriptor is open on; empty when unknown. */
static inline const char* preload_file_of(int fd, char* name, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const long got = syscall(SYS_readlinkat, AT_FDCWD, link, name, size - 1);
    name[got > 0 ? got : 0] = 0;
    return name;
}
