/* A disk that cannot lock files, as a network disk mounted without locks is:
 * loaded with LD_PRELOAD into a tool, it makes every flock() on a file or
 * folder under VARDELIO_TEST_NO_LOCKS_UNDER fail with EBADF, as such a disk
 * answers. Locks elsewhere work as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "preload_paths.h"

int flock(int fd, int operation)
{
    const char* under = getenv("VARDELIO_TEST_NO_LOCKS_UNDER");
    if (under && *under) {
        char name[4096];
        preload_file_of(fd, name, sizeof name);
        const size_t length = strlen(under);
        if (strncmp(name, under, length) == 0 && (name[length] == '/' || name[length] == 0)) {
            errno = EBADF;
            return -1;
        }
    }
    return ((int (*)(int, int))dlsym(RTLD_NEXT, "flock"))(fd, operation);
}
