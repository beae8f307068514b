#include "platform/office/run_folders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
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
// tells that process from a later one given the same number.
const QRegularExpression& runFolderName()
{
    static const QRegularExpression name(
        QStringLiteral("^vardelio-([0-9]{1,10})-([0-9]{1,20})-[a-z]+-[A-Za-z0-9]+$"));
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
