/* Stops a program at a chosen step of what it does to files, for the tests of
 * the tools that must leave the school's data whole whatever stops them.
 * Loaded with LD_PRELOAD into a tool (and so into the programs it starts);
 * every call that changes a file or a folder is one step: making, deleting,
 * renaming and linking names, writing to a regular file, changing a mode or a
 * time, syncing. The steps of all the processes that share a counter file are
 * counted together, in the order they are taken.
 *
 *   VARDELIO_TEST_STEP_COUNTER  the counter file (needed)
 *   VARDELIO_TEST_STEP_LOG      each step appended as "<n> <pid> <call> <file>"
 *   VARDELIO_TEST_KILL_AT       the step before which the process is killed
 *                               (SIGKILL, as a power cut or kill -9 would)
 *   VARDELIO_TEST_STOP_AT       the step before which the process is stopped
 *                               (SIGSTOP): the test looks, then lets it go on
 *
 * Its own reading and writing goes straight to the kernel, so it counts
 * nothing of its own. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static pthread_mutex_t counting = PTHREAD_MUTEX_INITIALIZER;

static long number_from(const char* name)
{
    const char* text = getenv(name);
    return text && *text ? atol(text) : 0;
}

static void append(const char* path, const char* line)
{
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    syscall(SYS_write, fd, line, strlen(line));
    syscall(SYS_close, fd);
}

/* The next step's number, from the shared counter. */
static long next_step(const char* counter)
{
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, counter, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    syscall(SYS_flock, fd, LOCK_EX);
    char text[32] = { 0 };
    const long got = syscall(SYS_pread64, fd, text, sizeof text - 1, 0);
    const long step = (got > 0 ? atol(text) : 0) + 1;
    const int length = snprintf(text, sizeof text, "%ld\n", step);
    syscall(SYS_ftruncate, fd, 0);
    syscall(SYS_pwrite64, fd, text, length, 0);
    syscall(SYS_close, fd);
    return step;
}

static void step(const char* call, const char* file)
{
    const char* counter = getenv("VARDELIO_TEST_STEP_COUNTER");
    if (!counter)
        return;
    pthread_mutex_lock(&counting);
    const long number = next_step(counter);
    const char* log = getenv("VARDELIO_TEST_STEP_LOG");
    if (log) {
        char line[4200];
        snprintf(line, sizeof line, "%ld %d %s %s\n", number, (int)getpid(), call, file ? file : "");
        append(log, line);
    }
    pthread_mutex_unlock(&counting);
    if (number == number_from("VARDELIO_TEST_KILL_AT"))
        kill(getpid(), SIGKILL);
    if (number == number_from("VARDELIO_TEST_STOP_AT"))
        kill(getpid(), SIGSTOP);
}

/* The file an open descriptor stands for, for the log. */
static const char* file_of(int fd, char* name, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const long got = syscall(SYS_readlinkat, AT_FDCWD, link, name, size - 1);
    name[got > 0 ? got : 0] = 0;
    return name;
}

/* Whether a descriptor is a regular file: writes to pipes and terminals are
 * no steps. */
static int regular(int fd)
{
    struct stat info;
    return syscall(SYS_fstat, fd, &info) == 0 && S_ISREG(info.st_mode);
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static void fd_step(const char* call, int fd)
{
    char name[4096];
    step(call, file_of(fd, name, sizeof name));
}

int mkdir(const char* path, mode_t mode)
{
    step("mkdir", path);
    return REAL(mkdir)(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode)
{
    step("mkdirat", path);
    return REAL(mkdirat)(dir, path, mode);
}

int rmdir(const char* path)
{
    step("rmdir", path);
    return REAL(rmdir)(path);
}

int unlink(const char* path)
{
    step("unlink", path);
    return REAL(unlink)(path);
}

int unlinkat(int dir, const char* path, int flags)
{
    step("unlinkat", path);
    return REAL(unlinkat)(dir, path, flags);
}

int remove(const char* path)
{
    step("remove", path);
    return REAL(remove)(path);
}

int rename(const char* from, const char* to)
{
    step("rename", to);
    return REAL(rename)(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    step("renameat", to);
    return REAL(renameat)(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    step("renameat2", to);
    return REAL(renameat2)(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to)
{
    step("link", to);
    return REAL(link)(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    step("linkat", to);
    return REAL(linkat)(fromDir, from, toDir, to, flags);
}

int symlink(const char* target, const char* path)
{
    step("symlink", path);
    return REAL(symlink)(target, path);
}

int chmod(const char* path, mode_t mode)
{
    step("chmod", path);
    return REAL(chmod)(path, mode);
}

int fchmod(int fd, mode_t mode)
{
    fd_step("fchmod", fd);
    return REAL(fchmod)(fd, mode);
}

int utimensat(int dir, const char* path, const struct timespec times[2], int flags)
{
    step("utimensat", path);
    return REAL(utimensat)(dir, path, times, flags);
}

int futimens(int fd, const struct timespec times[2])
{
    fd_step("futimens", fd);
    return REAL(futimens)(fd, times);
}

int fsync(int fd)
{
    fd_step("fsync", fd);
    return REAL(fsync)(fd);
}

int fdatasync(int fd)
{
    fd_step("fdatasync", fd);
    return REAL(fdatasync)(fd);
}

int ftruncate(int fd, off_t length)
{
    fd_step("ftruncate", fd);
    return REAL(ftruncate)(fd, length);
}

ssize_t write(int fd, const void* data, size_t size)
{
    if (regular(fd))
        fd_step("write", fd);
    return REAL(write)(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    if (regular(fd))
        fd_step("pwrite", fd);
    return REAL(pwrite)(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    if (regular(fd))
        fd_step("pwrite64", fd);
    return REAL(pwrite64)(fd, data, size, offset);
}

int ftruncate64(int fd, off64_t length)
{
    fd_step("ftruncate64", fd);
    return REAL(ftruncate64)(fd, length);
}

int fchmodat(int dir, const char* path, mode_t mode, int flags)
{
    step("fchmodat", path);
    return REAL(fchmodat)(dir, path, mode, flags);
}
