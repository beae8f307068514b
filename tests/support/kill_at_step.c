/* Stops a program at a chosen step of what it does to files, for the tests of
 * the tools that must leave the school's data whole whatever stops them.
 * Loaded with LD_PRELOAD into a tool (and so into the programs it starts), it
 * sees the calls that the program and its shared libraries make into the C
 * library by name. Each of these calls is one step, counted before the call
 * is made (a call that then fails is a step all the same):
 *
 *  - an open that may make or empty a file: open, open64, openat, openat64
 *    with O_CREAT, O_TRUNC or O_TMPFILE; creat, creat64;
 *  - a stream opened to write: fopen, fopen64, freopen, freopen64 with a
 *    mode that makes or empties a file ("w" or "a", with or without "x",
 *    "+"), logged under the call's name as an open is, or with a mode that
 *    writes over a file without making it ("r+"), logged as
 *    "<call>-update"; freopen without a name counts when the stream's own
 *    file is a regular file. std::ofstream opens its file through fopen64
 *    (libstdc++) and writes it with write and writev, so it is seen whole;
 *  - a write to a regular file (writes to pipes, terminals and sockets are
 *    none): write, pwrite, pwrite64, writev, pwritev, pwritev64, pwritev2,
 *    copy_file_range and sendfile, sendfile64 (into their destination);
 *  - a change of length: truncate, truncate64, ftruncate, ftruncate64,
 *    fallocate, fallocate64, posix_fallocate, posix_fallocate64;
 *  - a name made, deleted, renamed or linked: mkdir, mkdirat, mknod,
 *    mknodat, mkfifo, rmdir, unlink, unlinkat, remove, rename, renameat,
 *    renameat2, link, linkat, symlink, symlinkat;
 *  - a mode, an owner or a time changed: chmod, fchmod, fchmodat, chown,
 *    lchown, fchown, fchownat, utimensat, futimens, utime, utimes, lutimes,
 *    futimes;
 *  - a sync: fsync, fdatasync, syncfs, sync_file_range.
 *
 * It does not see what the C library does to files inside itself, nor what
 * goes around it: the writes of a stdio stream (fwrite, fputs, fprintf, …,
 * which reach the file when fflush, fclose or a full buffer write it out),
 * the files mkstemp, mkostemp, mkdtemp and tmpfile make, a call made
 * through syscall(), writes through a shared mapping (mmap), io_uring,
 * extended attributes, or a program linked statically. The steps of all the
 * processes that share a counter file are counted together, in the order
 * they are taken.
 *
 *   VARDELIO_TEST_STEP_COUNTER  the counter file (needed)
 *   VARDELIO_TEST_STEP_LOG      each step appended as
 *                               "<n> <pid> <call> <path>[\t<from>]", where
 *                               <from> is the old name of a rename or the
 *                               target of a link; an exchange of two names
 *                               is logged as "renameat2-exchange"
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
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utime.h>

#include "preload_paths.h"

static pthread_mutex_t counting = PTHREAD_MUTEX_INITIALIZER;

static long number_from(const char* name)
{
    const char* text = getenv(name);
    return text && *text ? atol(text) : 0;
}

static void append(const char* path, const char* line)
{
    const int fd
        = (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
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

/* A name as the log gives it: absolute where it was given relative to the
 * working folder or to a folder descriptor; a missing one empty. */
static const char* logged_name(int dir, const char* path, char* name, size_t size)
{
    const char* full = preload_full_name(dir, path, name, size);
    return full ? full : "";
}

static void step_from(const char* call, const char* file, const char* from)
{
    const char* counter = getenv("VARDELIO_TEST_STEP_COUNTER");
    if (!counter)
        return;
    pthread_mutex_lock(&counting);
    const long number = next_step(counter);
    const char* log = getenv("VARDELIO_TEST_STEP_LOG");
    if (log) {
        char line[8400];
        if (from)
            snprintf(line, sizeof line, "%ld %d %s %s\t%s\n", number, (int)getpid(), call,
                file ? file : "", from);
        else
            snprintf(
                line, sizeof line, "%ld %d %s %s\n", number, (int)getpid(), call, file ? file : "");
        append(log, line);
    }
    pthread_mutex_unlock(&counting);
    if (number == number_from("VARDELIO_TEST_KILL_AT"))
        kill(getpid(), SIGKILL);
    if (number == number_from("VARDELIO_TEST_STOP_AT"))
        kill(getpid(), SIGSTOP);
}

static void step(const char* call, const char* file)
{
    step_from(call, file, NULL);
}

static void at_step(const char* call, int dir, const char* path)
{
    char name[4096];
    step(call, logged_name(dir, path, name, sizeof name));
}

static void two_names_step(
    const char* call, int fromDir, const char* from, int toDir, const char* to)
{
    char fromName[4096];
    char toName[4096];
    step_from(call, logged_name(toDir, to, toName, sizeof toName),
        logged_name(fromDir, from, fromName, sizeof fromName));
}

/* Whether a descriptor is a regular file: writes to pipes and terminals are
 * no steps. */
static int regular(int fd)
{
    struct stat info;
    return syscall(SYS_fstat, fd, &info) == 0 && S_ISREG(info.st_mode);
}

static void fd_step(const char* call, int fd)
{
    char name[4096];
    step(call, preload_file_of(fd, name, sizeof name));
}

static void write_step(const char* call, int fd)
{
    if (regular(fd))
        fd_step(call, fd);
}

/* An open that may make a file or empty one is a step. */
static int changes(int flags)
{
    return (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

static void open_step(const char* call, int dir, const char* path, int flags)
{
    if (changes(flags))
        at_step(call, dir, path);
}

PRELOAD_OPEN(open, open_step)
PRELOAD_OPEN(open64, open_step)
PRELOAD_OPENAT(openat, open_step)
PRELOAD_OPENAT(openat64, open_step)

/* What opening a stream with `mode` does to its file: makes or empties it
 * ("w", "a", with "x" or "+" after), writes over it ("r+"), or nothing to
 * count ("r"; a mode the C library refuses). */
enum stream_change
{
    STREAM_READS,
    STREAM_UPDATES,
    STREAM_MAKES
};

static enum stream_change stream_change_of(const char* mode)
{
    if (!mode)
        return STREAM_READS;
    if (mode[0] == 'w' || mode[0] == 'a')
        return STREAM_MAKES;
    if (mode[0] != 'r')
        return STREAM_READS;
    /* The flags end where ",ccs=" begins. */
    for (const char* c = mode + 1; *c && *c != ','; ++c) {
        if (*c == '+')
            return STREAM_UPDATES;
    }
    return STREAM_READS;
}

/* A stream opened on `path` with `mode`: the step "<call> <path>" when it
 * makes or empties the file, "<call>-update <path>" when it writes over it. */
static void stream_step(const char* call, const char* path, const char* mode)
{
    const enum stream_change change = stream_change_of(mode);
    if (change == STREAM_READS)
        return;
    char name[4096];
    const char* file = logged_name(AT_FDCWD, path, name, sizeof name);
    if (change == STREAM_MAKES) {
        step(call, file);
        return;
    }
    char updateCall[32];
    snprintf(updateCall, sizeof updateCall, "%s-update", call);
    step(updateCall, file);
}

/* freopen: a new file by its name, or without one the stream's own file,
 * opened again with `mode` (a step when it is a regular file). */
static void reopen_step(const char* call, const char* path, const char* mode, FILE* stream)
{
    if (path) {
        stream_step(call, path, mode);
        return;
    }
    const int fd = stream ? fileno(stream) : -1;
    if (fd < 0 || !regular(fd))
        return;
    char name[4096];
    stream_step(call, preload_file_of(fd, name, sizeof name), mode);
}

FILE* fopen(const char* path, const char* mode)
{
    stream_step("fopen", path, mode);
    return REAL(fopen)(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    stream_step("fopen64", path, mode);
    return REAL(fopen64)(path, mode);
}

FILE* freopen(const char* path, const char* mode, FILE* stream)
{
    reopen_step("freopen", path, mode, stream);
    return REAL(freopen)(path, mode, stream);
}

FILE* freopen64(const char* path, const char* mode, FILE* stream)
{
    reopen_step("freopen64", path, mode, stream);
    return REAL(freopen64)(path, mode, stream);
}

int creat(const char* path, mode_t mode)
{
    at_step("creat", AT_FDCWD, path);
    return REAL(creat)(path, mode);
}

int creat64(const char* path, mode_t mode)
{
    at_step("creat64", AT_FDCWD, path);
    return REAL(creat64)(path, mode);
}

int mkdir(const char* path, mode_t mode)
{
    at_step("mkdir", AT_FDCWD, path);
    return REAL(mkdir)(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode)
{
    at_step("mkdirat", dir, path);
    return REAL(mkdirat)(dir, path, mode);
}

int mknod(const char* path, mode_t mode, dev_t device)
{
    at_step("mknod", AT_FDCWD, path);
    return REAL(mknod)(path, mode, device);
}

int mknodat(int dir, const char* path, mode_t mode, dev_t device)
{
    at_step("mknodat", dir, path);
    return REAL(mknodat)(dir, path, mode, device);
}

int mkfifo(const char* path, mode_t mode)
{
    at_step("mkfifo", AT_FDCWD, path);
    return REAL(mkfifo)(path, mode);
}

int rmdir(const char* path)
{
    at_step("rmdir", AT_FDCWD, path);
    return REAL(rmdir)(path);
}

int unlink(const char* path)
{
    at_step("unlink", AT_FDCWD, path);
    return REAL(unlink)(path);
}

int unlinkat(int dir, const char* path, int flags)
{
    at_step("unlinkat", dir, path);
    return REAL(unlinkat)(dir, path, flags);
}

int remove(const char* path)
{
    at_step("remove", AT_FDCWD, path);
    return REAL(remove)(path);
}

int rename(const char* from, const char* to)
{
    two_names_step("rename", AT_FDCWD, from, AT_FDCWD, to);
    return REAL(rename)(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    two_names_step("renameat", fromDir, from, toDir, to);
    return REAL(renameat)(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    /* An exchange is named apart: both names keep a folder, each the other's. */
    two_names_step(
        (flags & RENAME_EXCHANGE) ? "renameat2-exchange" : "renameat2", fromDir, from, toDir, to);
    return REAL(renameat2)(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to)
{
    two_names_step("link", AT_FDCWD, from, AT_FDCWD, to);
    return REAL(link)(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    two_names_step("linkat", fromDir, from, toDir, to);
    return REAL(linkat)(fromDir, from, toDir, to, flags);
}

int symlink(const char* target, const char* path)
{
    char name[4096];
    step_from("symlink", logged_name(AT_FDCWD, path, name, sizeof name), target);
    return REAL(symlink)(target, path);
}

int symlinkat(const char* target, int dir, const char* path)
{
    char name[4096];
    step_from("symlinkat", logged_name(dir, path, name, sizeof name), target);
    return REAL(symlinkat)(target, dir, path);
}

int chmod(const char* path, mode_t mode)
{
    at_step("chmod", AT_FDCWD, path);
    return REAL(chmod)(path, mode);
}

int fchmod(int fd, mode_t mode)
{
    fd_step("fchmod", fd);
    return REAL(fchmod)(fd, mode);
}

int fchmodat(int dir, const char* path, mode_t mode, int flags)
{
    at_step("fchmodat", dir, path);
    return REAL(fchmodat)(dir, path, mode, flags);
}

int chown(const char* path, uid_t owner, gid_t group)
{
    at_step("chown", AT_FDCWD, path);
    return REAL(chown)(path, owner, group);
}

int lchown(const char* path, uid_t owner, gid_t group)
{
    at_step("lchown", AT_FDCWD, path);
    return REAL(lchown)(path, owner, group);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    fd_step("fchown", fd);
    return REAL(fchown)(fd, owner, group);
}

int fchownat(int dir, const char* path, uid_t owner, gid_t group, int flags)
{
    at_step("fchownat", dir, path);
    return REAL(fchownat)(dir, path, owner, group, flags);
}

int utimensat(int dir, const char* path, const struct timespec times[2], int flags)
{
    // futimens() comes here without a path, which the C library's prototype
    // of utimensat() says never happens: the test is made on a copy.
    const char* const named = path;
    if (named)
        at_step("utimensat", dir, path);
    else
        fd_step("utimensat", dir);
    return REAL(utimensat)(dir, path, times, flags);
}

int futimens(int fd, const struct timespec times[2])
{
    fd_step("futimens", fd);
    return REAL(futimens)(fd, times);
}

int utime(const char* path, const struct utimbuf* times)
{
    at_step("utime", AT_FDCWD, path);
    return REAL(utime)(path, times);
}

int utimes(const char* path, const struct timeval times[2])
{
    at_step("utimes", AT_FDCWD, path);
    return REAL(utimes)(path, times);
}

int lutimes(const char* path, const struct timeval times[2])
{
    at_step("lutimes", AT_FDCWD, path);
    return REAL(lutimes)(path, times);
}

int futimes(int fd, const struct timeval times[2])
{
    fd_step("futimes", fd);
    return REAL(futimes)(fd, times);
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

int syncfs(int fd)
{
    fd_step("syncfs", fd);
    return REAL(syncfs)(fd);
}

int sync_file_range(int fd, off64_t offset, off64_t size, unsigned int flags)
{
    fd_step("sync_file_range", fd);
    return REAL(sync_file_range)(fd, offset, size, flags);
}

int truncate(const char* path, off_t length)
{
    at_step("truncate", AT_FDCWD, path);
    return REAL(truncate)(path, length);
}

int truncate64(const char* path, off64_t length)
{
    at_step("truncate64", AT_FDCWD, path);
    return REAL(truncate64)(path, length);
}

int ftruncate(int fd, off_t length)
{
    fd_step("ftruncate", fd);
    return REAL(ftruncate)(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    fd_step("ftruncate64", fd);
    return REAL(ftruncate64)(fd, length);
}

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    fd_step("fallocate", fd);
    return REAL(fallocate)(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length)
{
    fd_step("fallocate64", fd);
    return REAL(fallocate64)(fd, mode, offset, length);
}

int posix_fallocate(int fd, off_t offset, off_t length)
{
    fd_step("posix_fallocate", fd);
    return REAL(posix_fallocate)(fd, offset, length);
}

int posix_fallocate64(int fd, off64_t offset, off64_t length)
{
    fd_step("posix_fallocate64", fd);
    return REAL(posix_fallocate64)(fd, offset, length);
}

ssize_t write(int fd, const void* data, size_t size)
{
    write_step("write", fd);
    return REAL(write)(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    write_step("pwrite", fd);
    return REAL(pwrite)(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    write_step("pwrite64", fd);
    return REAL(pwrite64)(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    write_step("writev", fd);
    return REAL(writev)(fd, parts, count);
}

ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t offset)
{
    write_step("pwritev", fd);
    return REAL(pwritev)(fd, parts, count, offset);
}

ssize_t pwritev64(int fd, const struct iovec* parts, int count, off64_t offset)
{
    write_step("pwritev64", fd);
    return REAL(pwritev64)(fd, parts, count, offset);
}

ssize_t pwritev2(int fd, const struct iovec* parts, int count, off_t offset, int flags)
{
    write_step("pwritev2", fd);
    return REAL(pwritev2)(fd, parts, count, offset, flags);
}

ssize_t copy_file_range(
    int in, off64_t* inOffset, int out, off64_t* outOffset, size_t size, unsigned int flags)
{
    write_step("copy_file_range", out);
    return REAL(copy_file_range)(in, inOffset, out, outOffset, size, flags);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t size)
{
    write_step("sendfile", out);
    return REAL(sendfile)(out, in, offset, size);
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t size)
{
    write_step("sendfile64", out);
    return REAL(sendfile64)(out, in, offset, size);
}
