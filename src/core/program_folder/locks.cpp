/*
 * Takes a program folder's two lock files through app::takeLock. The program lock gives nothing
 * when another holder has it, while the tool lock waits until it can take it. Any other lock
 * failure throws StepFailed naming the file.
 */
#include "core/program_folder/locks.h"

#include "core/app/folder_lock.h"

#include <QString>
#include <QThread>
#include <cstdio>

namespace program_folder {

namespace {

std::unique_ptr<QLockFile> lockFor(const fs::path& file)
{
    return std::make_unique<QLockFile>(QString::fromStdString(file.string()));
}

[[noreturn]] void cannotLock(const fs::path& file)
{
    throw StepFailed("Could not make the lock file " + file.string()
        + ": check that you may write in its folder.");
}

} // namespace

std::unique_ptr<QLockFile> takeProgramLock(const fs::path& folder)
{
    const fs::path file = folder / "vardelio.lock";
    auto lock = lockFor(file);
    if (app::takeLock(*lock))
        return lock;
    // Only a lock another holder has gives nullptr; any other error means the lock file could not
    // be made.
    if (lock->error() == QLockFile::LockFailedError)
        return nullptr;
    cannotLock(file);
}

std::unique_ptr<QLockFile> takeToolLock(const fs::path& folder)
{
    const fs::path file = folder / ".vardelio-update.lock";
    auto lock = lockFor(file);
    if (app::takeLock(*lock))
        return lock;
    if (lock->error() != QLockFile::LockFailedError)
        cannotLock(file);
    qint64 pid = 0;
    QString host, name;
    lock->getLockInfo(&pid, &host, &name);
    std::fprintf(stderr,
        "Another run (%s, process %lld) is working on %s: waiting until it ends.\n",
        qPrintable(name), static_cast<long long>(pid), folder.c_str());
    // Polls every 200 ms while the holder keeps it; any other error leaves the loop and is thrown
    // below.
    do {
        QThread::msleep(200);
    } while (!app::takeLock(*lock) && lock->error() == QLockFile::LockFailedError);
    if (lock->error() != QLockFile::NoError)
        cannotLock(file);
    std::fprintf(stderr, "The other run has ended; going on.\n");
    return lock;
}

} // namespace program_folder
