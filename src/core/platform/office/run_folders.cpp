#include "core/platform/office/run_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::office {

namespace {

// The start time of a process, in clock ticks after the machine started;
// 0 when it cannot be read.
quint64 processStartTime(qint64 pid)
{
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/stat";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[1024];
    const ssize_t length = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (length <= 0)
        return 0;
    // The command name in parentheses may hold blanks; the fields after it
    // start with the third, and the start time is the twenty-second.
    const QByteArray stat(buffer, length);
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    constexpr int kStartTime = 22 - 3;
    bool ok = false;
    const quint64 start = fields.size() > kStartTime ? fields[kStartTime].toULongLong(&ok) : 0;
    return ok ? start : 0;
}

// A run folder's name: its process and the process's start time, which
// tells that process from a later one given the same number, and what the
// folder is for.
const QRegularExpression& runFolderName()
{
    static const QRegularExpression name(
        QStringLiteral("^vardelio-([0-9]{1,10})-([0-9]{1,20})-([a-z]+)-[A-Za-z0-9]+$"));
    return name;
}

bool runHasEnded(qint64 pid, quint64 startTime)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    // A process of that number is running: another one, when it started at
    // another time.
    const quint64 running = processStartTime(pid);
    return running != 0 && startTime != 0 && running != startTime;
}

// The names in the open folder, but "." and "..".
std::optional<QList<QByteArray>> entryNames(int folder)
{
    const int listed = ::dup(folder);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        return std::nullopt;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(listing);
    return names;
}

// Removes everything in the open folder `folder`, never following a symbolic
// link and never leaving the folder's file system: a link is removed as a
// link, whatever it points to.
bool removeContents(int folder, int depth)
{
    constexpr int kDeepest = 64;
    struct stat own
    {
    };
    if (depth > kDeepest || ::fstat(folder, &own) != 0)
        return false;
    const std::optional<QList<QByteArray>> names = entryNames(folder);
    if (!names)
        return false;
    bool removed = true;
    for (const QByteArray& name : *names) {
        struct stat entry
        {
        };
        if (::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            removed = false;
            continue;
        }
        if (!S_ISDIR(entry.st_mode)) {
            removed = ::unlinkat(folder, name.constData(), 0) == 0 && removed;
            continue;
        }
        if (entry.st_dev != own.st_dev || entry.st_uid != ::geteuid()) {
            removed = false;
            continue;
        }
        const int inner
            = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) {
            removed = false;
            continue;
        }
        // A folder the user made unwritable still goes: it is his own.
        ::fchmod(inner, S_IRWXU);
        const bool emptied = removeContents(inner, depth + 1);
        ::close(inner);
        removed = emptied && ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0 && removed;
    }
    return removed;
}

// The arguments a process was started with; nothing when they cannot be read
// (the process is gone, or is another user's).
std::optional<QList<QByteArray>> argumentsOf(int processes, const QByteArray& pid)
{
    const int fd = ::openat(processes, (pid + "/cmdline").constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray text;
    char buffer[4096];
    constexpr qsizetype kLongest = 1 << 20;
    ssize_t got = 0;
    while (text.size() < kLongest && (got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, got);
    ::close(fd);
    if (got < 0)
        return std::nullopt;
    return text.split('\0');
}

// Whether a process started with these arguments is an office converter whose
// private profile is the "office" folder of a run that has ended. The
// converter is the office suite's launcher and the process it starts, both
// given the profile as "-env:UserInstallation=<its URL>" by convertDocuments().
bool convertsForEndedRun(const QList<QByteArray>& arguments)
{
    static const QByteArray option("-env:UserInstallation=");
    for (const QByteArray& argument : arguments) {
        if (!argument.startsWith(option))
            continue;
        const QUrl url(QString::fromUtf8(argument.mid(option.size())));
        if (!url.isLocalFile())
            return false;
        const QFileInfo profile(url.toLocalFile());
        if (profile.absolutePath() != QDir::tempPath())
            return false;
        const QRegularExpressionMatch match = runFolderName().match(profile.fileName());
        return match.hasMatch() && match.captured(3) == QLatin1String("office")
            && runHasEnded(match.captured(1).toLongLong(), match.captured(2).toULongLong());
    }
    return false;
}

// Kills the process and waits until it has ended, so that it writes nothing
// after. The process is held by a handle before its arguments are read
// again: a number reused by a process started since is never signalled.
void endProcess(int processes, const QByteArray& pid, const QList<QByteArray>& arguments)
{
    // Through syscall(): Debian 12's header of the C library's wrappers
    // declares them without C linkage, so C++ cannot link them.
    const int handle = int(::syscall(SYS_pidfd_open, pid_t(pid.toInt()), 0));
    if (handle < 0)
        return;
    if (argumentsOf(processes, pid) == arguments
        && ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) == 0) {
        // The handle reads as ready once the process has ended.
        pollfd ended { handle, POLLIN, 0 };
        constexpr int kWaitMs = 5000;
        ::poll(&ended, 1, kWaitMs);
    }
    ::close(handle);
}

// Ends the office converters that runs which have ended left working (the
// program killed while a converter ran): a converter outlives its program and
// would otherwise write into its private profile again after the folder is
// removed.
void endConvertersOfEndedRuns()
{
    const int processes = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (processes < 0)
        return;
    const QByteArray own = QByteArray::number(::getpid());
    for (const QByteArray& pid : entryNames(processes).value_or(QList<QByteArray>())) {
        bool number = false;
        pid.toInt(&number);
        if (!number || pid == own)
            continue;
        struct stat info
        {
        };
        if (::fstatat(processes, pid.constData(), &info, 0) != 0 || info.st_uid != ::geteuid())
            continue;
        const std::optional<QList<QByteArray>> arguments = argumentsOf(processes, pid);
        if (arguments && convertsForEndedRun(*arguments))
            endProcess(processes, pid, *arguments);
    }
    ::close(processes);
}

} // namespace

QString runFolderPattern(const QString& purpose)
{
    static const qint64 pid = ::getpid();
    static const quint64 startTime = processStartTime(pid);
    return QDir::tempPath()
        + QStringLiteral("/vardelio-%1-%2-%3-XXXXXX").arg(pid).arg(startTime).arg(purpose);
}

int removeEndedRunFolders()
{
    endConvertersOfEndedRuns();
    const QByteArray temp = QFile::encodeName(QDir::tempPath());
    const int tempFolder = ::open(temp.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tempFolder < 0)
        return 0;
    int removed = 0;
    for (const QByteArray& name : entryNames(tempFolder).value_or(QList<QByteArray>())) {
        const QRegularExpressionMatch match = runFolderName().match(QString::fromLatin1(name));
        if (!match.hasMatch()
            || !runHasEnded(match.captured(1).toLongLong(), match.captured(2).toULongLong()))
            continue;
        // Opened without following a link; the owner is checked on what was
        // opened, so nothing can be swapped in between.
        const int folder = ::openat(
            tempFolder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue;
        struct stat info
        {
        };
        const bool own = ::fstat(folder, &info) == 0 && info.st_uid == ::geteuid();
        if (own)
            ::fchmod(folder, S_IRWXU);
        const bool emptied = own && removeContents(folder, 0);
        ::close(folder);
        if (emptied && ::unlinkat(tempFolder, name.constData(), AT_REMOVEDIR) == 0)
            ++removed;
    }
    ::close(tempFolder);
    return removed;
}

} // namespace platform::office
