#include "core/app/folder_lock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace app {

namespace {

// A process that makes a lock file writes its name in it at once: a file
// left empty this long was left by one that was stopped.
constexpr qint64 kNamingMs = 2000;

// Whether a process holds the lock file (it keeps it locked, flock, for as
// long as it holds it).
bool heldByAProcess(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace

bool takeLock(QLockFile& lock)
{
    // A lock is stale only when its process no longer runs, however long a
    // running one has held it.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    qint64 pid = 0;
    QString host, name;
    const QByteArray path = QFile::encodeName(lock.fileName());
    while (!lock.getLockInfo(&pid, &host, &name) && QFileInfo::exists(lock.fileName())
        && !heldByAProcess(path)) {
        const qint64 age
            = QFileInfo(lock.fileName()).lastModified().msecsTo(QDateTime::currentDateTime());
        if (age < kNamingMs) {
            QThread::msleep(std::min<qint64>(kNamingMs - age, 100));
            continue;
        }
        ::unlink(path.constData());
        return lock.tryLock(0);
    }
    return lock.tryLock(0);
}

} // namespace app
