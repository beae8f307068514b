/* A disk that stores other bytes than it is given, as a failing USB stick
 * may: loaded with LD_PRELOAD into a tool, it flips the lowest bit of the
 * first byte of every write() to a regular file under
 * VARDELIO_TEST_BAD_WRITES_UNDER before it reaches the disk, while the
 * writer's own bytes stay as they were. Writes elsewhere are left alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static int damaged_here(int fd)
{
    const char* under = getenv("VARDELIO_TEST_BAD_WRITES_UNDER");
    struct stat info;
    if (!under || !*under || syscall(SYS_fstat, fd, &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    char link[64];
    char name[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const long got = syscall(SYS_readlinkat, AT_FDCWD, link, name, sizeof name - 1);
    name[got > 0 ? got : 0] = 0;
    const size_t length = strlen(under);
    return strncmp(name, under, length) == 0 && name[length] == '/';
}

ssize_t write(int fd, const void* data, size_t size)
{
    ssize_t (*real)(int, const void*, size_t) = dlsym(RTLD_NEXT, "write");
    if (size == 0 || !damaged_here(fd))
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
