#pragma once
// The steps a tool took, as kill_at_step.c logs them, read back: to check
// that the steps a test means to cut are among them (a copy made another way
// could take steps no kill sees), and that a power cut at any of them would
// lose nothing that a rename had already published.
//
// A kill leaves the page cache whole, so a tool that forgot a sync still
// passes every kill. The power cut is modelled from the log instead: a
// write, a new name or a deleted one stays unsynced until the file or the
// folder that holds the name is synced. A rename puts a thing in place: it
// must be whole on the disk before (nothing under the old name unsynced),
// and the folders of both names must be synced right after it, before the
// tool takes any other step, or a power cut could leave the old state with
// the steps that followed. An exchange of two names (renameat2 with
// RENAME_EXCHANGE, logged "renameat2-exchange", which puts a folder in
// place of an empty one) is such a rename: nothing under either name may
// be unsynced before it, and the folders of both names are synced after it.
// A stream opened to make or empty a file ("fopen", …) is a new name, as an
// open is; one opened to write over a file ("fopen-update", …) a write. A
// sync of a whole file system (syncfs) syncs every file and folder on the
// file system its descriptor lies on: that of the nearest folder of each
// name that is still there when the log is read.

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <sys/stat.h>

namespace testing {

struct Step
{
    int number = 0;
    QString call;
    QString path;
    // The old name of a rename, the target of a link.
    QString from;

    // "rename /…/data_folder", as the log names a step.
    QString text() const { return call + QLatin1Char(' ') + path; }
};

inline QVector<Step> readSteps(const QString& log)
{
    QVector<Step> steps;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return steps;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        if (raw.isEmpty())
            continue;
        const QString line = QString::fromUtf8(raw);
        const QStringList fields = line.section(QLatin1Char('\t'), 0, 0).split(QLatin1Char(' '));
        if (fields.size() < 3)
            continue;
        Step step;
        step.number = fields[0].toInt();
        step.call = fields[2];
        step.path = fields.mid(3).join(QLatin1Char(' '));
        if (line.contains(QLatin1Char('\t')))
            step.from = line.section(QLatin1Char('\t'), 1);
        steps << step;
    }
    return steps;
}

// The moments of `expected` (a description, and a pattern that the step's
// "call path" or, for a rename, "call path <- from" matches) that no step
// of `steps` is; empty when each is there.
inline QStringList missingMoments(
    const QVector<Step>& steps, const QList<QPair<QString, QString>>& expected)
{
    QStringList missing;
    for (const auto& [what, pattern] : expected) {
        const QRegularExpression match(pattern);
        bool found = false;
        for (const Step& step : steps) {
            const QString text = step.from.isEmpty()
                ? step.text()
                : step.text() + QStringLiteral(" <- ") + step.from;
            if (match.match(text).hasMatch()) {
                found = true;
                break;
            }
        }
        if (!found)
            missing << what;
    }
    return missing;
}

namespace detail {

inline QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : QStringLiteral("/");
}

inline bool under(const QString& path, const QString& root)
{
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// A guard's lock file says who holds the guard, for a message: no data.
inline bool isGuardFile(const QString& path)
{
    return path.endsWith(QLatin1String("/.vardelio-data.lock"));
}

inline bool isIn(const QStringList& calls, const QString& call)
{
    return calls.contains(call);
}

// The file system `path` lies on: that of the nearest folder of it that is
// still there (a copy may since have been renamed or deleted); `known`
// keeps what was looked up.
inline dev_t fileSystemOf(const QString& path, QHash<QString, dev_t>& known)
{
    for (QString at = path;; at = parentOf(at)) {
        if (const auto found = known.constFind(at); found != known.cend())
            return found.value();
        struct stat info;
        if (::lstat(QFile::encodeName(at).constData(), &info) == 0) {
            known.insert(at, info.st_dev);
            return info.st_dev;
        }
        if (at == QLatin1String("/"))
            return 0;
    }
}

} // namespace detail

// What a power cut at some step of `steps` could lose that a rename had
// already put in place, in words; empty when nothing.
inline QStringList unsafeAtPowerCut(const QVector<Step>& steps)
{
    using namespace detail;
    static const QStringList writes { "write", "pwrite", "pwrite64", "writev", "pwritev",
        "pwritev64", "pwritev2", "copy_file_range", "sendfile", "sendfile64", "ftruncate",
        "ftruncate64", "truncate", "truncate64", "fallocate", "fallocate64", "posix_fallocate",
        "posix_fallocate64", "fchmod", "chmod", "fchmodat", "utimensat", "futimens", "utime",
        "utimes", "lutimes", "futimes", "chown", "lchown", "fchown", "fchownat",
        // A stream opened to write over a file ("r+"): its name is not new.
        "fopen-update", "fopen64-update", "freopen-update", "freopen64-update" };
    static const QStringList makes { "open", "open64", "openat", "openat64", "creat", "creat64",
        "fopen", "fopen64", "freopen", "freopen64", "mkdir", "mkdirat", "mknod", "mknodat",
        "mkfifo", "symlink", "symlinkat", "link", "linkat" };
    static const QStringList deletes { "unlink", "unlinkat", "rmdir", "remove" };
    static const QStringList renames { "rename", "renameat", "renameat2", "renameat2-exchange" };
    static const QStringList syncs { "fsync", "fdatasync" };

    QSet<QString> unsynced; // files and folders with changes not yet on the disk
    QSet<QString> folderToSync; // folders a rename left to be synced at once
    QString lastRename;
    QStringList problems;
    QHash<QString, dev_t> fileSystems;
    const auto forget = [&](const QString& root) {
        for (auto it = unsynced.begin(); it != unsynced.end();)
            it = under(*it, root) ? unsynced.erase(it) : std::next(it);
    };
    for (const Step& step : steps) {
        if (isGuardFile(step.path))
            continue;
        if (isIn(syncs, step.call)) {
            unsynced.remove(step.path);
            folderToSync.remove(step.path);
            continue;
        }
        if (step.call == QLatin1String("syncfs")) {
            const dev_t synced = fileSystemOf(step.path, fileSystems);
            for (auto it = unsynced.begin(); it != unsynced.end();)
                it = fileSystemOf(*it, fileSystems) == synced ? unsynced.erase(it) : std::next(it);
            for (auto it = folderToSync.begin(); it != folderToSync.end();) {
                it = fileSystemOf(*it, fileSystems) == synced ? folderToSync.erase(it)
                                                              : std::next(it);
            }
            continue;
        }
        if (!folderToSync.isEmpty()) {
            problems << QStringLiteral("after %1, %2 was not synced before step %3 (%4)")
                            .arg(lastRename, QStringList(folderToSync.values()).join(", "))
                            .arg(step.number)
                            .arg(step.text());
            folderToSync.clear();
        }
        if (isIn(writes, step.call)) {
            unsynced.insert(step.path);
        } else if (isIn(makes, step.call)) {
            unsynced.insert(step.path);
            unsynced.insert(parentOf(step.path));
        } else if (isIn(deletes, step.call)) {
            forget(step.path);
            unsynced.insert(parentOf(step.path));
        } else if (isIn(renames, step.call)) {
            QStringList dirty;
            for (const QString& path : unsynced) {
                if (under(path, step.from)
                    || (step.call == QLatin1String("renameat2-exchange") && under(path, step.path)))
                    dirty << path;
            }
            if (!dirty.isEmpty()) {
                dirty.sort();
                problems << QStringLiteral("step %1 renamed %2 to %3 with %4 not yet synced")
                                .arg(step.number)
                                .arg(step.from, step.path, dirty.join(", "));
            }
            forget(step.from);
            if (step.call != QLatin1String("renameat2-exchange"))
                forget(step.path);
            lastRename
                = QStringLiteral("step %1 (%2 to %3)").arg(step.number).arg(step.from, step.path);
            folderToSync = { parentOf(step.path), parentOf(step.from) };
            unsynced.insert(parentOf(step.path));
            unsynced.insert(parentOf(step.from));
        }
    }
    if (!folderToSync.isEmpty())
        problems << QStringLiteral("after %1, %2 was never synced")
                        .arg(lastRename, QStringList(folderToSync.values()).join(", "));
    return problems;
}

} // namespace testing
