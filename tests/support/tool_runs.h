#pragma once
// Runs the program folder's tools as a user does, in a process of their own,
// and stops them at a chosen step of what they do to files (kill_at_step.c,
// loaded with LD_PRELOAD): every step the tool and the programs it starts
// take is counted in one counter file, and the tool is killed (or stopped)
// before the step asked for.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace testing {

// What a tool printed and how it ended.
struct ToolRun
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;

    QString described() const
    {
        return QStringLiteral("exit %1%2\nout: %3\nerr: %4")
            .arg(exitCode)
            .arg(crashed ? QStringLiteral(" (killed)") : QString())
            .arg(out, err);
    }
};

// Where a run's steps are counted and logged.
class StepCounter
{
public:
    explicit StepCounter(const QString& folder)
        : m_counter(QDir(folder).filePath(QStringLiteral("steps")))
        , m_log(QDir(folder).filePath(QStringLiteral("steps.log")))
    {
    }

    // Counted from one again, with nothing logged.
    void reset() const
    {
        QFile::remove(m_counter);
        QFile::remove(m_log);
    }

    // The steps taken so far.
    int taken() const
    {
        QFile file(m_counter);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }

    // The step numbered `n` as the log names it: "rename /…/data_folder".
    QString step(int n) const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray start = QByteArray::number(n) + ' ';
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith(start)) {
                const QList<QByteArray> fields = line.split('\t').first().split(' ');
                return QString::fromUtf8(fields.mid(2).join(' '));
            }
        }
        return QString();
    }

    // The log of every step, one a line (see step_log.h).
    QString logFile() const { return m_log; }

    // Where a run was killed, for a failure's message.
    QString where(int n) const
    {
        return QStringLiteral("killed before step %1 (%2)").arg(n).arg(step(n));
    }

    // The environment of a run counted here, killed before step `killAt`
    // or stopped before step `stopAt` (0: neither).
    void addTo(QProcessEnvironment& env, int killAt = 0, int stopAt = 0) const
    {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_AT_STEP_LIBRARY));
        env.insert(QStringLiteral("VARDELIO_TEST_STEP_COUNTER"), m_counter);
        env.insert(QStringLiteral("VARDELIO_TEST_STEP_LOG"), m_log);
        env.insert(QStringLiteral("VARDELIO_TEST_KILL_AT"), QString::number(killAt));
        env.insert(QStringLiteral("VARDELIO_TEST_STOP_AT"), QString::number(stopAt));
        // A tool built with the sanitizers would refuse a library loaded
        // ahead of their runtime.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                env.value(QStringLiteral("ASAN_OPTIONS"))
                    + QStringLiteral(":verify_asan_link_order=0"));
    }

private:
    QString m_counter;
    QString m_log;
};

// A tool's environment in a test: the database key `key`, a settings folder
// and a data folder (XDG_DATA_HOME) of its own under `home`, and no first administrator's password
// (a new database gets a random one, printed).
inline QProcessEnvironment toolEnvironment(const QString& home, const QString& key)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARDELIO_DB_KEY"), key);
    env.remove(QStringLiteral("VARDELIO_ADMIN_PASSWORD"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
    // The launcher a refresh puts in the desktop's menu goes there too, not
    // into the menu of the account that runs the tests.
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
    return env;
}

// `env` with the leak checker's suppressions file (LSAN_OPTIONS, under the
// sanitizers) copied where every account may read it, for a tool run as
// another account: the tool reads it as it ends, and the checkout may lie in
// a folder only its owner may enter. The copy lasts as long as the test.
inline QProcessEnvironment suppressionsInReach(QProcessEnvironment env)
{
    const QString options = env.value(QStringLiteral("LSAN_OPTIONS"));
    static const QRegularExpression named(QStringLiteral("suppressions=([^:]+)"));
    const QRegularExpressionMatch file = named.match(options);
    if (!file.hasMatch())
        return env;
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("lsan-XXXXXX")));
    const QString copy = folder.filePath(QStringLiteral("lsan.supp"));
    if (!QFileInfo::exists(copy)) {
        QFile::copy(file.captured(1), copy);
        const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QFile::setPermissions(copy, readable);
        QFile::setPermissions(folder.path(),
            readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    }
    env.insert(QStringLiteral("LSAN_OPTIONS"),
        options.left(file.capturedStart(1)) + copy + options.mid(file.capturedEnd(1)));
    return env;
}

inline ToolRun runTool(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    ToolRun run;
    if (!tool.waitForFinished(300000))
        return run;
    run.crashed = tool.exitStatus() != QProcess::NormalExit;
    run.exitCode = run.crashed ? -1 : tool.exitCode();
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

// The lock file of the guard of the school's data, which the program and
// the tools leave in the data folder: no part of the school's data.
inline const QString kGuardFile = QStringLiteral(".vardelio-data.lock");

// Every file under `root`, hidden ones included (the guard's lock file left
// out), by its path under `root`, with its bytes; a link by what it names.
inline QMap<QString, QByteArray> filesUnder(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(root).relativeFilePath(path);
        if (it.fileName() == kGuardFile)
            continue;
        if (it.fileInfo().isSymLink()) {
            files.insert(name, "link to " + QFile::encodeName(it.fileInfo().symLinkTarget()));
            continue;
        }
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

// Whether this machine lets a test make a mount point of its own (a mount
// namespace of its own, as `unshare` makes it, with no rights beyond the
// test's).
inline bool canMakeMountPoints()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
        { QStringLiteral("--mount"), QStringLiteral("--map-root-user"), QStringLiteral("true") });
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit
        && probe.exitCode() == 0;
}

// Runs a tool while `folder` is a mount point (the folder mounted on itself,
// in a mount namespace of the tool's own: nothing outside sees it).
inline ToolRun runWithMountPoint(const QString& folder, const QString& program,
    const QStringList& arguments, const QProcessEnvironment& env)
{
    return runTool(QStringLiteral("unshare"),
        QStringList { QStringLiteral("--mount"), QStringLiteral("--map-root-user"),
            QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount --bind \"$1\" \"$1\" && shift && exec \"$@\""),
            QStringLiteral("sh"), folder, program }
            + arguments,
        env);
}

// The environment of a tool run on a disk that cannot lock files: every lock
// of a file or folder under `folder` fails as on a network disk mounted
// without locks.
inline void withoutLocksUnder(QProcessEnvironment& env, const QString& folder)
{
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_LOCKS_LIBRARY));
    env.insert(QStringLiteral("VARDELIO_TEST_NO_LOCKS_UNDER"), folder);
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
            env.value(QStringLiteral("ASAN_OPTIONS"))
                + QStringLiteral(":verify_asan_link_order=0"));
}

// The environment of a tool run where a folder renamed to a name under
// `folder` loses what it holds, as a disk mounted through fusefat (a FUSE
// driver for FAT) does: the rename succeeds, the folder is empty after it
// (tests/support/bad_disk.c).
inline void badRenamesUnder(QProcessEnvironment& env, const QString& folder)
{
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(BAD_DISK_LIBRARY));
    env.insert(QStringLiteral("VARDELIO_TEST_BAD_RENAMES_UNDER"), folder);
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
            env.value(QStringLiteral("ASAN_OPTIONS"))
                + QStringLiteral(":verify_asan_link_order=0"));
}

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// Copies a folder whole, links and modes kept (the same scenario for each
// run of a loop).
inline void copyFolder(const QString& from, const QString& to)
{
    QProcess copy;
    copy.start(QStringLiteral("cp"), { QStringLiteral("-a"), QStringLiteral("--"), from, to });
    QVERIFY(copy.waitForFinished(60000));
    QVERIFY2(copy.exitCode() == 0, copy.readAllStandardError().constData());
}

// The share of a test's steps this run cuts: VARDELIO_TEST_STEP_SHARE
// "<share>/<shares>" (tests/support/run_share.sh sets it), so that the
// shares of one long test that cuts a tool at every step run side by side;
// every step once in all.
struct StepShare
{
    int share = 0;
    int shares = 1;
};

inline StepShare stepShare()
{
    const QStringList parts
        = qEnvironmentVariable("VARDELIO_TEST_STEP_SHARE").split(QLatin1Char('/'));
    StepShare share;
    if (parts.size() == 2 && parts[1].toInt() > 0) {
        share.share = parts[0].toInt() % parts[1].toInt();
        share.shares = parts[1].toInt();
    }
    return share;
}

// Calls `attempt(home, n)` for n = 1, 2, … until a run goes through to its
// end: each time in `home`, a fresh copy of the folder `scenario` (an empty
// folder when `scenario` is empty), with the steps counted by `steps`.
// `attempt` runs the tool killed before step n (StepCounter::addTo), then
// checks what the next run makes of what it left. Returns how many runs were
// killed, so that a test can tell that the steps were really cut. In a share
// of the steps (stepShare()), only the steps n of that share are cut, and
// the run that goes through is always one of them; the count is of all
// shares together, as if each cut as many.
template <typename Attempt>
int cutAtEveryStep(
    const QString& scenario, const QString& work, const StepCounter& steps, Attempt attempt)
{
    const StepShare share = stepShare();
    int killed = 0;
    for (int n = 1 + share.share;; n += share.shares) {
        const QString home = QDir(work).filePath(QStringLiteral("run-%1").arg(n));
        if (scenario.isEmpty())
            QDir().mkpath(home);
        else
            copyFolder(scenario, home);
        steps.reset();
        if (!QTest::currentTestFailed())
            attempt(home, n);
        const bool wasKilled = steps.taken() >= n;
        if (QTest::currentTestFailed() || !QDir(home).removeRecursively() || !wasKilled)
            return killed * share.shares;
        ++killed;
    }
}

// Waits until a process is stopped (SIGSTOP).
inline bool waitUntilStopped(qint64 pid)
{
    for (int i = 0; i < 6000; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const qsizetype end = line.lastIndexOf(')');
            if (end > 0 && line.mid(end + 2, 1) == "T")
                return true;
        }
        QThread::msleep(10);
    }
    return false;
}

} // namespace testing
