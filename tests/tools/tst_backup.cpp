// Backups of the school's data with vardelio-backup, which lies in the
// program folder beside the program: each backup is a whole folder of its
// own that never goes into another, its checksums tell whether it is still
// whole, and putting one back gives the data folder exactly what the backup
// holds, the data it held before kept beside it, whatever stops the run.

#include "core/db/database.h"
#include "core/program_folder/door/data_guard.h"
#include "core/program_folder/door/locks.h"
#include "core/program_folder/door/school_data.h"
#include "core/program_folder/files/files.h"
#include "core/program_folder/files/sha256.h"
#include "gui/app/school_data_guard.h"
#include "gui/ui/message.h"
#include "support/needs_root.h"
#include "support/step_log.h"
#include "support/tool_runs.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::badRenamesUnder;
using testing::bytesOf;
using testing::filesUnder;
using testing::ToolRun;
using testing::writeFile;

const QString kKey = QStringLiteral("مفتاح-backup");

QProcessEnvironment toolEnvironment(const QString& home)
{
    QProcessEnvironment env = testing::toolEnvironment(home, kKey);
    env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("secret"));
    return env;
}

void addStudent(const QString& database, const QString& id)
{
    db::Database connection;
    connection.open(database, kKey);
    connection.exec(QStringLiteral("insert into student (id_nom, nam) values (?, ?)"),
        { id, QStringLiteral("سارة") });
}

// A school's home: a program folder with the backup tool beside where the
// program lies, a database with a student, the logo and a stored template;
// and a USB stick.
class School
{
public:
    explicit School(const QString& home)
        : m_home(home)
    {
        QVERIFY(QDir().mkpath(folder()));
        QVERIFY(QDir().mkpath(usb()));
        QVERIFY(QFile::copy(QStringLiteral(TOOLS_FOR_TESTS "/vardelio-backup"), tool()));
        const ToolRun made = testing::runTool(QStringLiteral(TOOLS_FOR_TESTS "/vardelio-makedb"),
            { folder() }, toolEnvironment(home));
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        addStudent(data(QStringLiteral("vardelio.db")), QStringLiteral("1"));
        writeFile(data(QStringLiteral("shear.gif")), "GIF89a the logo");
        writeFile(data(QStringLiteral("2024-01-02-03-04-05.dotx")), "a notice template");
    }

    QString home() const { return m_home; }
    QString folder() const { return QDir(m_home).filePath(QStringLiteral("vardelio")); }
    QString usb() const { return QDir(m_home).filePath(QStringLiteral("usb")); }
    QString tool() const { return QDir(folder()).filePath(QStringLiteral("vardelio-backup")); }
    QString data(const QString& name = QString()) const
    {
        return QDir(folder()).filePath(QStringLiteral("data_folder/") + name);
    }

    ToolRun run(const QStringList& arguments, QProcessEnvironment env = {}) const
    {
        return testing::runTool(tool(), arguments, env.isEmpty() ? toolEnvironment(m_home) : env);
    }
    QProcessEnvironment environment() const { return toolEnvironment(m_home); }

    // A second program folder with its own backup tool whose data_folder is
    // a link to this school's data, as two staff accounts sharing the data
    // on one disk have it.
    QString secondFolder() const
    {
        const QString second = QDir(m_home).filePath(QStringLiteral("second"));
        if (!QFileInfo::exists(second)) {
            QDir().mkpath(second);
            QFile::copy(tool(), QDir(second).filePath(QStringLiteral("vardelio-backup")));
            // Relative, so that a copy of the whole home leads to its own copy.
            QFile::link(QStringLiteral("../vardelio/data_folder"),
                QDir(second).filePath(QStringLiteral("data_folder")));
        }
        return second;
    }
    QString secondTool() const
    {
        return QDir(secondFolder()).filePath(QStringLiteral("vardelio-backup"));
    }

    // The backups on the stick, by name.
    QStringList backups() const
    {
        return QDir(usb()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    // The folders that hold what the data folder held before a restore.
    QStringList keptAside() const
    {
        return QDir(folder()).entryList(
            { QStringLiteral("data_folder.before-restore-*") }, QDir::Dirs, QDir::Name);
    }
    // What a restore or a backup at work leaves beside the data folder
    // (.data_folder.restoring …): nothing once it has ended.
    QStringList workLeftBeside() const
    {
        return QDir(folder()).entryList(
            { QStringLiteral(".data_folder.*") }, QDir::AllEntries | QDir::Hidden);
    }

private:
    QString m_home;
};

// A school backed up onto its stick, then changed as a school goes on
// working after a backup (a student added): the backup, and what the data
// folder held when it was made and holds since.
class BackedUpSchool : public School
{
public:
    explicit BackedUpSchool(const QString& home)
        : School(home)
    {
        const ToolRun made = run({ usb() });
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        m_backupName = backups().value(0);
        m_backedUp = filesUnder(data());
        addStudent(data(QStringLiteral("vardelio.db")), QStringLiteral("2"));
        m_since = filesUnder(data());
    }

    QString backupName() const { return m_backupName; }
    QString backup() const { return QDir(usb()).filePath(m_backupName); }
    const QMap<QString, QByteArray>& backedUp() const { return m_backedUp; }
    const QMap<QString, QByteArray>& since() const { return m_since; }

private:
    QString m_backupName;
    QMap<QString, QByteArray> m_backedUp;
    QMap<QString, QByteArray> m_since;
};

// Whether `sha256sum -c`, as the README says, finds a backup whole.
bool checksumsHold(const QString& backup)
{
    QProcess check;
    check.setWorkingDirectory(backup);
    check.start(
        QStringLiteral("sha256sum"), { QStringLiteral("-c"), QStringLiteral("SHA256SUMS") });
    return check.waitForFinished(60000) && check.exitStatus() == QProcess::NormalExit
        && check.exitCode() == 0;
}

// Loads the library `library` into a tool ahead of everything else.
void preload(QProcessEnvironment& env, const QString& library)
{
    env.insert(QStringLiteral("LD_PRELOAD"), library);
    // A tool built with the sanitizers would refuse a library loaded ahead
    // of their runtime.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
            env.value(QStringLiteral("ASAN_OPTIONS"))
                + QStringLiteral(":verify_asan_link_order=0"));
}

// Names of files a school's data may hold that a list of checksums must
// write so that it reads them back, and `sha256sum -c` too; the name of
// each case, and the file's path under the data folder.
const std::pair<const char*, const char*> kUnusualNames[] = {
    { "a newline", "note\nx.dotx" },
    { "a backslash", "back\\slash.dotx" },
    { "only a backslash", "\\" },
    { "a backslash and an n, in a subfolder", "letters/x\\ny.dotx" },
    { "a newline, in a subfolder", "letters/x\ny.dotx" },
    { "a subfolder whose name holds a newline", "new\nletters/a.dotx" },
    { "a carriage return at the end", "note.dotx\r" },
    { "a carriage return inside", "a\rb.dotx" },
    { "bytes that are not UTF-8", "\xff\xfe.dotx" },
    { "leading spaces", "  lead.dotx" },
    { "trailing spaces", "trail.dotx  " },
    { "a tab", "a\tb.dotx" },
};

// Writes `bytes` as the file `path`, named byte for byte as it is given,
// with the folders it lies in.
void writeRawFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    QVERIFY(out.flush());
}

// Every file under `root` (the guard's lock file left out) by its path under
// it, byte for byte as the disk names it, with its bytes.
std::map<std::string, std::string> filesByRawName(const std::filesystem::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().filename() == program_folder::kGuardFile)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(root).string()]
            = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Which open of the data folder's file or folder `name` (by its last name,
// among the tool's opens of anything so named) is the one a backup of
// `school` copies it from: the last before the backup's own of that name is
// opened. Found from a backup of a copy of the school's home that logs
// every open (tests/support/count_lookups.c); 0 when none is.
int copysOpenOf(const School& school, const QString& name)
{
    QTemporaryDir work;
    const QString trial = work.filePath(QStringLiteral("trial"));
    testing::copyFolder(school.home(), trial);
    const QString log = work.filePath(QStringLiteral("lookups"));
    QProcessEnvironment env = toolEnvironment(trial);
    preload(env, QStringLiteral(COUNT_LOOKUPS_LIBRARY));
    env.insert(QStringLiteral("VARDELIO_TEST_LOOKUP_LOG"), log);
    const ToolRun made
        = testing::runTool(QDir(trial).filePath(QStringLiteral("vardelio/vardelio-backup")),
            { QDir(trial).filePath(QStringLiteral("usb")) }, env);
    if (made.exitCode != 0)
        return 0;
    static const QRegularExpression open(QStringLiteral("^open(at)?(64)? (.*)$"));
    int opens = 0;
    for (const QString& line : QString::fromUtf8(bytesOf(log)).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch call = open.match(line);
        if (!call.hasMatch() || QFileInfo(call.captured(3)).fileName() != name)
            continue;
        if (call.captured(3).contains(QLatin1String(".partial/")))
            return opens;
        ++opens;
    }
    return 0;
}

// The environment of a tool run where everything under `folder` lies on a
// disk that keeps no modes or owners (a USB stick formatted FAT32, exFAT or
// NTFS): every change of them fails with `error`, and of a time too when
// `timesToo` (tests/support/no_modes.c).
void withoutModesUnder(
    QProcessEnvironment& env, const QString& folder, const QString& error, bool timesToo)
{
    preload(env, QStringLiteral(NO_MODES_LIBRARY));
    env.insert(QStringLiteral("VARDELIO_TEST_NO_MODES_UNDER"), folder);
    env.insert(QStringLiteral("VARDELIO_TEST_NO_MODES_ERROR"), error);
    env.insert(QStringLiteral("VARDELIO_TEST_NO_TIMES"), timesToo ? "1" : "0");
    // ENOSYS is the answer of a disk mounted through FUSE, which says so.
    env.insert(QStringLiteral("VARDELIO_TEST_FUSE"), error == QLatin1String("ENOSYS") ? "1" : "0");
}

// The environment of a tool run where every sync of a folder under `folder`
// fails with `error`, as some disks mounted through FUSE answer.
void folderSyncFailsUnder(QProcessEnvironment& env, const QString& folder, const QString& error)
{
    preload(env, QStringLiteral(NO_MODES_LIBRARY));
    env.insert(QStringLiteral("VARDELIO_TEST_NO_MODES_UNDER"), folder);
    env.insert(QStringLiteral("VARDELIO_TEST_FOLDER_SYNC_ERROR"), error);
}

// The environment of a tool run where every file written under `folder` is
// stored with a byte other than the one written (tests/support/bad_disk.c).
void badWritesUnder(QProcessEnvironment& env, const QString& folder)
{
    preload(env, QStringLiteral(BAD_DISK_LIBRARY));
    env.insert(QStringLiteral("VARDELIO_TEST_BAD_WRITES_UNDER"), folder);
}

// The environment of a tool run where no file under `folder` can be read:
// every read fails with an I/O error, as on a failing disk.
void badReadsUnder(QProcessEnvironment& env, const QString& folder)
{
    preload(env, QStringLiteral(BAD_DISK_LIBRARY));
    env.insert(QStringLiteral("VARDELIO_TEST_BAD_READS_UNDER"), folder);
}

// The environment of a tool run where the sync `call` ("syncfs", or
// "fsync" of a file) of anything under `folder` fails with an I/O error.
void badSyncsUnder(QProcessEnvironment& env, const QString& folder, const QString& call)
{
    preload(env, QStringLiteral(BAD_DISK_LIBRARY));
    env.insert(QStringLiteral("VARDELIO_TEST_BAD_SYNCS_UNDER"), folder);
    env.insert(QStringLiteral("VARDELIO_TEST_BAD_SYNC"), call);
}

// The environment of a tool run where everything under `folder` lies on a
// disk mounted through FUSE (tests/support/fuse_disk.c): a file deleted
// while the tool holds it open stays as a hidden one until it is closed, and
// renameat2 can neither exchange two names nor refuse to replace one. Loaded
// after what `env` preloads already.
void onAFuseDisk(QProcessEnvironment& env, const QString& folder)
{
    const QString before = env.value(QStringLiteral("LD_PRELOAD"));
    preload(env,
        before.isEmpty() ? QStringLiteral(FUSE_DISK_LIBRARY)
                         : before + QStringLiteral(":" FUSE_DISK_LIBRARY));
    env.insert(QStringLiteral("VARDELIO_TEST_FUSE_UNDER"), folder);
}

// A disk image mounted through a real FUSE driver at `mountPoint`, for as
// long as this lives: NTFS through ntfs-3g, exFAT through exfat-fuse (on a
// loop device of its own, which that driver needs). Needs root.
class FuseMount
{
public:
    FuseMount(const QString& driver, const QString& image, const QString& mountPoint)
        : m_mountPoint(mountPoint)
    {
        QDir().mkpath(mountPoint);
        if (!run(
                QStringLiteral("truncate"), { QStringLiteral("-s"), QStringLiteral("64M"), image }))
            return;
        if (driver == QLatin1String("ntfs-3g")) {
            m_mounted
                = run(QStringLiteral("mkntfs"),
                      { QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-f"), image })
                && run(QStringLiteral("ntfs-3g"), { image, mountPoint });
            return;
        }
        QProcess loop;
        loop.start(
            QStringLiteral("losetup"), { QStringLiteral("-f"), QStringLiteral("--show"), image });
        if (!loop.waitForFinished(60000) || loop.exitCode() != 0)
            return;
        m_loop = QString::fromLocal8Bit(loop.readAllStandardOutput()).trimmed();
        m_mounted = run(QStringLiteral("mkfs.exfat"), { m_loop })
            && run(QStringLiteral("mount.exfat-fuse"), { m_loop, mountPoint });
    }
    ~FuseMount()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), { m_mountPoint });
        if (!m_loop.isEmpty())
            run(QStringLiteral("losetup"), { QStringLiteral("-d"), m_loop });
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;
    bool mounted() const { return m_mounted; }

private:
    static bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
    QString m_mountPoint;
    QString m_loop;
    bool m_mounted = false;
};

// The environment of a tool run where the syncs of the folder `folder`
// itself fail with an I/O error from the `from`-th on, the ones before it
// succeeding (tests/support/bad_disk.c).
void badFolderSyncsFrom(QProcessEnvironment& env, const QString& folder, int from)
{
    preload(env, QStringLiteral(BAD_DISK_LIBRARY));
    env.insert(QStringLiteral("VARDELIO_TEST_BAD_SYNCS_UNDER"), folder);
    env.insert(QStringLiteral("VARDELIO_TEST_BAD_SYNC"), QStringLiteral("folder"));
    env.insert(QStringLiteral("VARDELIO_TEST_BAD_SYNC_FROM"), QString::number(from));
}

// Whether the process `pid` is stopped, as /proc says.
bool isStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end > 0 && text.mid(end + 2, 1) == "T";
}

// The number of the first step of `log` that `pattern` matches ("call path",
// or for a rename "call path <- from"); 0 when none does.
int firstStepMatching(const QString& log, const QString& pattern)
{
    const QRegularExpression match(pattern);
    for (const testing::Step& step : testing::readSteps(log)) {
        const QString text
            = step.from.isEmpty() ? step.text() : step.text() + QStringLiteral(" <- ") + step.from;
        if (match.match(text).hasMatch())
            return step.number;
    }
    return 0;
}

// A group this process may give a folder other than its own primary one
// (any group for root); -1 when there is none.
gid_t anotherGroup()
{
    gid_t groups[256];
    const int count = ::getgroups(256, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] != ::getegid())
            return groups[i];
    }
    if (::geteuid() == 0) {
        for (const char* name : { "users", "staff" }) {
            if (const group* found = ::getgrnam(name))
                return found->gr_gid;
        }
    }
    return gid_t(-1);
}

struct Ownership
{
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};

Ownership ownershipOf(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return { info.st_uid, info.st_gid, mode_t(info.st_mode & 07777) };
}

// What is wrong with the owner, group and mode of `path` and of everything
// under it: `top` for `path` itself, `inside` for each file and folder in it
// (a folder's mode being the file's with the setgid bit and the right to
// enter for whoever may read); empty when nothing is.
QString ownershipProblem(const QString& path, const Ownership& top, const Ownership& inside)
{
    const auto described = [](const QString& at, const Ownership& found, const Ownership& wanted) {
        return QStringLiteral("%1: owner %2 group %3 mode %4, not %5 %6 %7")
            .arg(at)
            .arg(found.owner)
            .arg(found.group)
            .arg(found.mode, 0, 8)
            .arg(wanted.owner)
            .arg(wanted.group)
            .arg(wanted.mode, 0, 8);
    };
    const Ownership own = ownershipOf(path);
    if (own.owner != top.owner || own.group != top.group || own.mode != top.mode)
        return described(path, own, top);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString at = it.next();
        Ownership wanted = inside;
        if (it.fileInfo().isDir())
            wanted.mode = (inside.mode & 0660) == 0660 ? 02770 : 0700;
        const Ownership found = ownershipOf(at);
        if (found.owner != wanted.owner || found.group != wanted.group || found.mode != wanted.mode)
            return described(at, found, wanted);
    }
    return QString();
}

// The number of the first step of putting the backup `backupName` of the
// stick back into the school of `home` that `pattern` matches, from the
// steps of the same restore run whole in a copy of that home; 0 when none
// does.
int stepOfAWholeRestore(const QString& home, const QString& backupName, const QString& pattern)
{
    QTemporaryDir work;
    const QString trial = work.filePath(QStringLiteral("trial"));
    testing::copyFolder(home, trial);
    const testing::StepCounter steps(work.path());
    QProcessEnvironment env = toolEnvironment(trial);
    steps.addTo(env);
    const ToolRun whole = testing::runTool(
        QDir(trial).filePath(QStringLiteral("vardelio/vardelio-backup")),
        { QStringLiteral("--restore"), QDir(trial).filePath(QStringLiteral("usb/") + backupName) },
        env);
    if (whole.exitCode != 0) {
        QTest::qFail(qPrintable(whole.described()), __FILE__, __LINE__);
        return 0;
    }
    return firstStepMatching(steps.logFile(), pattern);
}

// Puts the backup `backupName` of the stick back into `school`, killed
// before its step `n` (of stepOfAWholeRestore).
void restoreKilledAt(const School& school, const QString& backupName, int n)
{
    QTemporaryDir work;
    const testing::StepCounter steps(work.path());
    QProcessEnvironment env = school.environment();
    steps.addTo(env, n);
    school.run({ QStringLiteral("--restore"), QDir(school.usb()).filePath(backupName) }, env);
}

// Puts the backup `backupName` of the stick back into `school`, killed
// before the backup's copy takes the data folder's name: the data folder set
// aside, with the record of that beside it, and the copy whole.
// `dataFolder` is where the data lies (where a data_folder link, relative
// within the home, leads); the program folder's data_folder when empty.
void restoreKilledAtItsLastRename(
    const School& school, const QString& backupName, QString dataFolder = QString())
{
    if (dataFolder.isEmpty())
        dataFolder = QDir::cleanPath(school.data());
    const QString name = QFileInfo(dataFolder).fileName();
    const QString beside = QFileInfo(dataFolder).path();
    const int n = stepOfAWholeRestore(school.home(), backupName,
        QStringLiteral("^rename\\w* .*/%1 <- .*/\\.%1\\.restored$").arg(name));
    QVERIFY(n > 0);
    restoreKilledAt(school, backupName, n);
    QVERIFY(!QFileInfo::exists(dataFolder));
    QCOMPARE(
        QDir(beside).entryList({ name + QStringLiteral(".before-restore-*") }, QDir::Dirs).size(),
        1);
    QVERIFY(QFileInfo::exists(
        QDir(beside).filePath(QLatin1Char('.') + name + QStringLiteral(".restore-record"))));
}

// The program's start on `folder` up to the guard of its data, as the
// program starts: what it said, when it refused to go on.
QString programStartRefusal(const QString& folder)
{
    const QByteArray keyBefore = qgetenv("VARDELIO_DB_KEY");
    qputenv("VARDELIO_DB_KEY", kKey.toUtf8());
    ui::MessageHook hook;
    const bool started = app::guardSchoolData(folder).has_value();
    qputenv("VARDELIO_DB_KEY", keyBefore);
    return started ? QString() : hook.texts().join(QLatin1Char('\n'));
}

// The program's start or one of the tools run on `school`'s program folder
// by `caller` ("program", "maker", "backup", "restore" of the stick's first
// backup, or the refresh): what it said, and its exit code in `exitCode` (-1
// when it crashed).
QString runAs(const School& school, const QString& caller, int* exitCode)
{
    const QString build = school.home() + QStringLiteral("/build");
    writeFile(QDir(build).filePath(QStringLiteral("program_files.txt")), "");
    if (caller == QLatin1String("program")) {
        const QString said = programStartRefusal(school.folder());
        *exitCode = said.isEmpty() ? 0 : 1;
        return said;
    }
    const ToolRun ran = caller == QLatin1String("maker")
        ? testing::runTool(QStringLiteral(TOOLS_FOR_TESTS "/vardelio-makedb"), { school.folder() },
            toolEnvironment(school.home()))
        : caller == QLatin1String("backup") ? school.run({ school.usb() })
        : caller == QLatin1String("restore")
        ? school.run(
            { QStringLiteral("--restore"), QDir(school.usb()).filePath(school.backups().value(0)) })
        : testing::runTool(QStringLiteral(TOOLS_FOR_TESTS "/vardelio-update-folder"),
            { build, school.folder() }, toolEnvironment(school.home()));
    *exitCode = ran.crashed ? -1 : ran.exitCode;
    return ran.out + ran.err;
}

// The lines of a message that are shell commands, without the marks that
// keep a path whole in an Arabic message.
QStringList commandLines(const QString& said)
{
    QStringList commands;
    for (QString line : said.split(QLatin1Char('\n'))) {
        line.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}\\x{200e}\\x{200f}]")));
        line = line.trimmed();
        if (line.startsWith(QLatin1String("mv ")) || line.startsWith(QLatin1String("rm ")))
            commands << line;
    }
    return commands;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Two backups in the same minute: two whole folders side by side, each
    // the data folder as it stood, neither inside the other.
    void backupsNeverNest()
    {
        QTemporaryDir home;
        School school(home.path());
        const QMap<QString, QByteArray> first = filesUnder(school.data());
        const ToolRun one = school.run({ school.usb() });
        QVERIFY2(one.exitCode == 0, qPrintable(one.described()));
        addStudent(school.data(QStringLiteral("vardelio.db")), QStringLiteral("2"));
        const QMap<QString, QByteArray> second = filesUnder(school.data());
        const ToolRun two = school.run({ school.usb() });
        QVERIFY2(two.exitCode == 0, qPrintable(two.described()));

        const QStringList backups = school.backups();
        QCOMPARE(backups.size(), 2);
        // The second takes "-2" after the first's name; only when the two
        // runs fell on either side of a minute's turn (a slow machine) has
        // it a later minute's name of its own.
        const QRegularExpression stamp(
            QStringLiteral("^vardelio-backup-\\d{4}-\\d{2}-\\d{2}-\\d{4}$"));
        QVERIFY2(backups[1] == backups[0] + QStringLiteral("-2")
                || (stamp.match(backups[0]).hasMatch() && stamp.match(backups[1]).hasMatch()
                    && backups[1] > backups[0]),
            qPrintable(backups.join(' ')));
        const QMap<QString, QMap<QString, QByteArray>> expected { { backups[0], first },
            { backups[1], second } };
        for (const QString& name : backups) {
            const QString backup = QDir(school.usb()).filePath(name);
            QVERIFY2((one.out + two.out).contains(QStringLiteral("Made the backup ") + backup),
                qPrintable(one.out + two.out));
            QCOMPARE(QDir(backup).entryList(
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                QStringList({ QStringLiteral("SHA256SUMS"), QStringLiteral("data_folder") }));
            // The guard's lock file is no part of the school's data.
            QVERIFY(QFileInfo::exists(school.data(testing::kGuardFile)));
            QVERIFY(!QFileInfo::exists(
                QDir(backup).filePath(QStringLiteral("data_folder/") + testing::kGuardFile)));
            QCOMPARE(filesUnder(QDir(backup).filePath(QStringLiteral("data_folder"))),
                expected.value(name));
            QVERIFY(checksumsHold(backup));
            const ToolRun check = school.run({ QStringLiteral("--check"), backup });
            QVERIFY2(check.exitCode == 0 && check.out.contains(QStringLiteral("is a whole backup")),
                qPrintable(check.described()));
        }
    }

    // A backup that changed after it was made is told, and not put back.
    void checkTellsWhatIsWrong_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");
        QTest::newRow("a file changed") << "changed"
                                        << "does not match its checksum";
        QTest::newRow("a file added") << "added"
                                      << "is not in its list of checksums";
        QTest::newRow("a file lost") << "lost"
                                     << "is missing";
        QTest::newRow("no checksums") << "no sums"
                                      << "holds no list of checksums";
        QTest::newRow("a checksum of a file outside") << "outside"
                                                      << "names a file outside the backup";
        QTest::newRow("an empty folder added") << "empty folder"
                                               << "(a folder that holds no file)";
        QTest::newRow("a link added") << "link"
                                      << "is a link, which no backup holds";
        QTest::newRow("the list a link to a list") << "sums a link"
                                                   << "SHA256SUMS is a link (to ";
        QTest::newRow("the list empty") << "sums empty"
                                        << "SHA256SUMS is empty: it lists no file";
    }
    void checkTellsWhatIsWrong()
    {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString backup = school.backup();
        const QDir data(QDir(backup).filePath(QStringLiteral("data_folder")));
        const QString sums = QDir(backup).filePath(QStringLiteral("SHA256SUMS"));
        if (damage == QLatin1String("changed"))
            writeFile(data.filePath(QStringLiteral("shear.gif")), "GIF89a another logo");
        else if (damage == QLatin1String("added"))
            writeFile(data.filePath(QStringLiteral("stray.txt")), "stray");
        else if (damage == QLatin1String("lost"))
            QVERIFY(QFile::remove(data.filePath(QStringLiteral("shear.gif"))));
        else if (damage == QLatin1String("no sums"))
            QVERIFY(QFile::remove(sums));
        else if (damage == QLatin1String("empty folder"))
            QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("added"))));
        else if (damage == QLatin1String("link"))
            QVERIFY(QFile::link(sums, data.filePath(QStringLiteral("sums.txt"))));
        else if (damage == QLatin1String("sums a link")) {
            // The list kept elsewhere, whole, and linked to.
            const QString kept = QDir(home.path()).filePath(QStringLiteral("SHA256SUMS"));
            QVERIFY(QFile::rename(sums, kept));
            QVERIFY(QFile::link(kept, sums));
        } else if (damage == QLatin1String("sums empty"))
            writeFile(sums, QByteArray());
        else
            writeFile(
                sums, bytesOf(sums) + QByteArray(64, 'a') + "  data_folder/../../etc/passwd\n");
        const QMap<QString, QByteArray> before = filesUnder(school.data());

        const ToolRun check = school.run({ QStringLiteral("--check"), backup });
        QCOMPARE(check.exitCode, 1);
        QVERIFY2(check.err.contains(said), qPrintable(check.described()));
        const ToolRun restore = school.run({ QStringLiteral("--restore"), backup });
        QCOMPARE(restore.exitCode, 1);
        QVERIFY2(restore.err.contains(QStringLiteral("Nothing was changed: ") + backup
                     + QStringLiteral(" is not a whole backup ("))
                && restore.err.contains(said),
            qPrintable(restore.described()));
        QCOMPARE(filesUnder(school.data()), before);
        QVERIFY(school.keptAside().isEmpty());
        QCOMPARE(school.workLeftBeside(), QStringList());
    }

    // A stick too full for the backup is told as full, never as the error a
    // driver answers for it (fusefat says "Operation not permitted" on a full
    // FAT stick): refused before anything is written when its disk says so,
    // and told when it fills up on the way, with nothing left on it.
    void fullStickIsToldFull_data()
    {
        QTest::addColumn<bool>("roomToldAtFirst");
        QTest::addColumn<QString>("said");
        QTest::newRow("too little room from the start") << false << "has room for ";
        QTest::newRow("filled up while written")
            << true << "filled up while the backup was written";
    }
    void fullStickIsToldFull()
    {
        QFETCH(bool, roomToldAtFirst);
        QFETCH(QString, said);
        QTemporaryDir home;
        School school(home.path());
        qint64 bytes = 0;
        for (const QByteArray& content : filesUnder(school.data()))
            bytes += content.size();
        QVERIFY(bytes > 8192);
        const QMap<QString, QByteArray> data = filesUnder(school.data());
        QProcessEnvironment env = school.environment();
        preload(env, QStringLiteral(BAD_DISK_LIBRARY));
        env.insert(QStringLiteral("VARDELIO_TEST_FULL_UNDER"), school.usb());
        // The writes stop 4 KB short of the data; the room told at first is
        // that, or that and the ends of clusters a FAT disk counts free.
        env.insert(QStringLiteral("VARDELIO_TEST_FULL_ROOM"), QString::number(bytes - 4096));
        env.insert(QStringLiteral("VARDELIO_TEST_FULL_SLACK"),
            QString::number(roomToldAtFirst ? 16384 : 0));

        const ToolRun run = school.run({ school.usb() }, env);

        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(
                     QStringLiteral("Nothing was backed up: the disk that holds ") + school.usb())
                && run.err.contains(said)
                && run.err.contains(QStringLiteral("Make room on the stick"))
                && !run.err.contains(QStringLiteral("Operation not permitted")),
            qPrintable(run.described()));
        QCOMPARE(
            QDir(school.usb()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
        QCOMPARE(filesUnder(school.data()), data);
    }

    // Putting a backup back gives the data folder exactly what the backup
    // holds, readable by its owner alone, and keeps what it held before.
    void restorePutsBackExactlyTheBackup()
    {
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString backup = school.backup();
        const QMap<QString, QByteArray>& backedUp = school.backedUp();
        writeFile(
            school.data(QStringLiteral("2025-05-06-07-08-09.docx")), "a template added since");
        const QMap<QString, QByteArray> since = filesUnder(school.data());

        const ToolRun restore = school.run({ QStringLiteral("--restore"), backup });
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.described()));
        QCOMPARE(filesUnder(school.data()), backedUp);
        QCOMPARE(school.keptAside().size(), 1);
        const QString aside = QDir(school.folder()).filePath(school.keptAside().first());
        QVERIFY2(restore.out.contains(QStringLiteral("What it held before is in ") + aside),
            qPrintable(restore.described()));
        QCOMPARE(filesUnder(aside), since);
        QCOMPARE(QFile::permissions(school.data()) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(school.data(QStringLiteral("vardelio.db"))) & 0x0077,
            QFileDevice::Permissions());
        // The copies kept aside are counted, with the room they take, and
        // the way to delete them is given.
        QVERIFY2(restore.out.contains(QStringLiteral("1 copy of the data folder set aside by "
                                                     "putting backups back lies beside it"))
                && restore.out.contains(QStringLiteral("rm -r '") + aside + "'"),
            qPrintable(restore.described()));

        // The same backup again: the data folder already holds it, and
        // nothing changes, not even another copy aside.
        const ToolRun again = school.run({ QStringLiteral("--restore"), backup });
        QVERIFY2(again.exitCode == 0, qPrintable(again.described()));
        QVERIFY2(again.out.contains(QStringLiteral("already holds exactly what ") + backup
                     + QStringLiteral(" holds: nothing was changed")),
            qPrintable(again.described()));
        QCOMPARE(filesUnder(school.data()), backedUp);
        QCOMPARE(school.keptAside().size(), 1);
    }

    // A file of the school's data, whatever its name, is written to the
    // backup's list so that --check and `sha256sum -c` in the backup, run as
    // the tool prints them, and --restore read it back: the data put back is
    // the data backed up.
    void everyNameIsBackedUpCheckedAndPutBack_data()
    {
        QTest::addColumn<QByteArray>("file"); // its path under the data folder
        for (const auto& [name, file] : kUnusualNames)
            QTest::newRow(name) << QByteArray(file);
    }
    void everyNameIsBackedUpCheckedAndPutBack()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir home;
        // Qt reads no name that is not UTF-8, and cannot delete it.
        const auto removeHome = qScopeGuard([&] {
            std::error_code ignored;
            std::filesystem::remove_all(home.path().toStdString(), ignored);
        });
        School school(home.path());
        const std::filesystem::path data = school.data().toStdString();
        writeRawFile(data / file.toStdString(), "a template named " + file.toStdString());
        const auto backedUp = filesByRawName(data);

        const ToolRun made = school.run({ school.usb() });
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        const QString backup = QDir(school.usb()).filePath(school.backups().value(0));
        // Both checks the tool prints, run as printed.
        static const QRegularExpression printed(QStringLiteral("^(To check it later| +or): (.*)$"),
            QRegularExpression::MultilineOption);
        QStringList checks;
        for (const QRegularExpressionMatch& line : printed.globalMatch(made.out))
            checks << line.captured(2);
        QCOMPARE(checks.size(), 2);
        const ToolRun check = testing::runTool(
            QStringLiteral("bash"), { QStringLiteral("-c"), checks[0] }, school.environment());
        QVERIFY2(
            check.exitCode == 0 && check.out.contains(QStringLiteral("is a whole backup: 4 files")),
            qPrintable(checks[0] + check.described()));
        const ToolRun sums = testing::runTool(
            QStringLiteral("bash"), { QStringLiteral("-c"), checks[1] }, school.environment());
        QVERIFY2(sums.exitCode == 0 && sums.out.count(QStringLiteral(": OK")) == 4,
            qPrintable(checks[1] + sums.described()));

        // The school works on: the file goes, a student comes.
        QVERIFY(std::filesystem::remove(data / file.toStdString()));
        addStudent(school.data(QStringLiteral("vardelio.db")), QStringLiteral("2"));
        const ToolRun restore = school.run({ QStringLiteral("--restore"), backup });
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.described()));
        QVERIFY(filesByRawName(data) == backedUp);
    }

    // A file whose path in a backup is longer than `sha256sum -c` can open
    // (the system's limit on a name it opens) is refused, named, before
    // anything is called a backup.
    void pathTooLongForTheListIsRefused()
    {
        QTemporaryDir home;
        // Deleted by rm, which reaches what lies deep through each folder on
        // the way, as Qt does not.
        const auto removeHome = qScopeGuard([&] {
            QProcess::execute(QStringLiteral("rm"), { QStringLiteral("-rf"), home.path() });
        });
        School school(home.path());
        // Made folder by folder, as no single name may be so long.
        const QString deep = school.data(QStringLiteral("deep"));
        QVERIFY(QDir().mkpath(deep));
        int folder = ::open(QFile::encodeName(deep).constData(), O_RDONLY | O_DIRECTORY);
        const std::string name(250, 'a');
        for (int depth = 0; depth < 17 && folder >= 0; ++depth) {
            QVERIFY(::mkdirat(folder, name.c_str(), 0700) == 0);
            const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(folder);
            folder = inner;
        }
        QVERIFY(folder >= 0);
        const int file = ::openat(folder, "x.dotx", O_WRONLY | O_CREAT | O_EXCL, 0600);
        ::close(folder);
        QVERIFY(file >= 0 && ::write(file, "deep", 4) == 4);
        ::close(file);
        const QByteArray database = bytesOf(school.data(QStringLiteral("vardelio.db")));

        const ToolRun made = school.run({ school.usb() });
        QCOMPARE(made.exitCode, 1);
        QVERIFY2(made.err.startsWith(QStringLiteral("Nothing was backed up: the path of ") + deep
                     + QLatin1Char('/'))
                && made.err.contains(QStringLiteral(
                    "/x.dotx in a backup (data_folder/…) is longer than sha256sum -c can open")),
            qPrintable(made.described()));
        QCOMPARE(school.backups(), QStringList());
        QCOMPARE(bytesOf(school.data(QStringLiteral("vardelio.db"))), database);
    }

    // The record a restore keeps beside the data folder gives back the name
    // the data folder is set aside as, and each file of the backup's copy,
    // whatever the names of the two.
    void restoreRecordHoldsEveryName_data()
    {
        QTest::addColumn<QByteArray>("dataFolder"); // the name of the folder the data lies in
        QTest::newRow("data_folder") << QByteArray("data_folder");
        QTest::newRow("a folder whose name holds a newline") << QByteArray("school\n2");
        QTest::newRow("a folder whose name starts with a backslash") << QByteArray("\\school");
        QTest::newRow("a folder whose name ends with a carriage return") << QByteArray("school\r");
    }
    void restoreRecordHoldsEveryName()
    {
        QFETCH(QByteArray, dataFolder);
        namespace pf = program_folder;
        QTemporaryDir work;
        const pf::fs::path top = work.path().toStdString();
        // The data folder where a data_folder link leads.
        const pf::DataPlace place { .programFolder = top / "vardelio",
            .named = top / "vardelio" / pf::kDataFolderName,
            .folder = top / dataFolder.toStdString(),
            .linked = true };
        const std::string aside
            = dataFolder.toStdString() + pf::kBeforeRestoreMark + "2026-12-14-0805";
        QVERIFY(pf::fs::create_directory(top / aside));
        pf::Checksums restoring;
        pf::Sha256 hash;
        for (const auto& [name, file] : kUnusualNames) {
            hash.add(file, std::strlen(file));
            restoring[file] = hash.hex();
        }

        pf::writeRestoreRecord(place, aside, restoring);
        const std::optional<pf::RestoreRecord> record = pf::readRestoreRecord(place);
        QVERIFY(record.has_value());
        QCOMPARE(QByteArray::fromStdString(record->aside.string()),
            QByteArray::fromStdString((top / aside).string()));
        QVERIFY(record->restoring.has_value());
        QVERIFY(*record->restoring == restoring);
    }

    // While the program is open from the folder, nothing is backed up or
    // put back: the database could change under the copy.
    void refusedWhileTheProgramIsOpen()
    {
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString backup = school.backup();
        const QMap<QString, QByteArray> before = filesUnder(school.data());
        const auto program = program_folder::takeProgramLock(
            school.folder().toStdString(), program_folder::Work::Program);
        QVERIFY(program);

        for (const QStringList& arguments :
            { QStringList { school.usb() }, QStringList { QStringLiteral("--restore"), backup } }) {
            const ToolRun run = school.run(arguments);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(
                run.err.contains(QStringLiteral("The program is open from ") + school.folder()),
                qPrintable(run.described()));
        }
        QCOMPARE(school.backups().size(), 1);
        QCOMPARE(filesUnder(school.data()), before);
        QVERIFY(school.keptAside().isEmpty());
    }

    // A backup killed before each of its steps: no folder that is not a
    // whole backup ever carries a backup's name, and the next backup, from
    // this program folder or from a second one on the same data, is whole
    // and clears what the cut one left. Every step of the copy and the
    // rename into place was cut, and a power cut at any of them would lose
    // nothing a rename had put in place.
    void backupKilledAtEveryStep_data()
    {
        QTest::addColumn<bool>("nextFromSecond");
        QTest::newRow("then backed up again") << false;
        QTest::newRow("then backed up from a second program folder on the same data") << true;
    }
    void backupKilledAtEveryStep()
    {
        QFETCH(bool, nextFromSecond);
        QTemporaryDir pristine;
        const QString scenario = pristine.filePath(QStringLiteral("home"));
        School school(scenario);
        school.secondFolder();
        const QMap<QString, QByteArray> data = filesUnder(school.data());
        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        const int killed = testing::cutAtEveryStep(
            scenario, work.path(), steps, [&](const QString& home, int n) {
                const QString usb = QDir(home).filePath(QStringLiteral("usb"));
                const QString tool
                    = QDir(home).filePath(QStringLiteral("vardelio/vardelio-backup"));
                QProcessEnvironment env = toolEnvironment(home);
                steps.addTo(env, n);
                testing::runTool(tool, { usb }, env);
                const QString where = steps.where(n);
                for (const QString& name : QDir(usb).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    const QString backup = QDir(usb).filePath(name);
                    QVERIFY2(checksumsHold(backup), qPrintable(where + QLatin1Char(' ') + name));
                    QCOMPARE(
                        filesUnder(QDir(backup).filePath(QStringLiteral("data_folder"))), data);
                }
                const QString nextTool = nextFromSecond
                    ? QDir(home).filePath(QStringLiteral("second/vardelio-backup"))
                    : tool;
                const ToolRun next = testing::runTool(nextTool, { usb }, toolEnvironment(home));
                QVERIFY2(
                    next.exitCode == 0, qPrintable(where + QLatin1Char('\n') + next.described()));
                for (const QString& name :
                    QDir(usb).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
                    QVERIFY2(name.startsWith(QLatin1String("vardelio-backup-")),
                        qPrintable(where + QLatin1Char(' ') + name));
                    QVERIFY2(checksumsHold(QDir(usb).filePath(name)), qPrintable(where));
                }
                QCOMPARE(
                    filesUnder(QDir(home).filePath(QStringLiteral("vardelio/data_folder"))), data);
            });
        QVERIFY2(killed > 10, qPrintable(QString::number(killed)));
        // The last run went through: its steps are the whole backup's.
        const QVector<testing::Step> taken = testing::readSteps(steps.logFile());
        const QStringList missing = testing::missingMoments(taken,
            { { "a write into the copy",
                  "^(write|pwrite\\w*|writev|copy_file_range|sendfile\\w*) "
                  ".*/\\.vardelio-backup-.*\\.partial/data_folder/vardelio\\.db$" },
                { "the sync of the copy's file system", "^syncfs .*\\.partial/data_folder$" },
                { "a sync of the copy's folder", "^fsync .*\\.partial/data_folder$" },
                { "the checksums written", "^write .*\\.partial/SHA256SUMS$" },
                { "the checksums synced", "^fsync .*\\.partial/SHA256SUMS$" },
                { "the rename into place",
                    "^rename\\w* .*/usb/vardelio-backup-[0-9-]+ <- .*\\.partial$" },
                { "the sync of the backups' folder", "^fsync .*/usb$" } });
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        const QStringList unsafe = testing::unsafeAtPowerCut(taken);
        QVERIFY2(unsafe.isEmpty(), qPrintable(unsafe.join('\n')));
    }

    // Putting a backup back killed before each of its steps, then either
    // put back again (from this program folder or a second one on the same
    // data) or the program folder brought up to date (run.sh): the data
    // folder is always there, either as it was or as the backup holds it,
    // and what it held is never lost.
    void restoreKilledAtEveryStep_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("fuse");
        QTest::newRow("then put back again") << "restore" << false;
        QTest::newRow("then put back from a second program folder on the same data")
            << "second" << false;
        QTest::newRow("then brought up to date by run.sh") << "refresh" << false;
        // Its driver keeps a file deleted while open as a hidden one, and
        // can neither exchange two names nor refuse to replace one.
        QTest::newRow("on a disk mounted through FUSE, then put back again") << "restore" << true;
    }
    void restoreKilledAtEveryStep()
    {
        QFETCH(QString, next);
        QFETCH(bool, fuse);
        QTemporaryDir pristine;
        const QString scenario = pristine.filePath(QStringLiteral("home"));
        BackedUpSchool school(scenario);
        school.secondFolder();
        const QString backupName = school.backupName();
        const QMap<QString, QByteArray>& backedUp = school.backedUp();
        const QMap<QString, QByteArray>& current = school.since();
        // An empty build: the refresh of run.sh has nothing to copy.
        const QString build = QDir(scenario).filePath(QStringLiteral("build"));
        writeFile(QDir(build).filePath(QStringLiteral("program_files.txt")), "");

        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        const int killed = testing::cutAtEveryStep(
            scenario, work.path(), steps, [&](const QString& home, int n) {
                const QString folder = QDir(home).filePath(QStringLiteral("vardelio"));
                const QString data = QDir(folder).filePath(QStringLiteral("data_folder"));
                const QString tool = QDir(folder).filePath(QStringLiteral("vardelio-backup"));
                const QString backup = QDir(home).filePath(QStringLiteral("usb/") + backupName);
                QProcessEnvironment env = toolEnvironment(home);
                steps.addTo(env, n);
                QProcessEnvironment nextEnv = toolEnvironment(home);
                if (fuse) {
                    onAFuseDisk(env, home);
                    onAFuseDisk(nextEnv, home);
                }
                testing::runTool(tool, { QStringLiteral("--restore"), backup }, env);
                const QString where = steps.where(n);

                ToolRun after;
                if (next == QLatin1String("refresh"))
                    after = testing::runTool(
                        QStringLiteral(TOOLS_FOR_TESTS "/vardelio-update-folder"),
                        { QDir(home).filePath(QStringLiteral("build")), folder }, nextEnv);
                else
                    after = testing::runTool(next == QLatin1String("second")
                            ? QDir(home).filePath(QStringLiteral("second/vardelio-backup"))
                            : tool,
                        { QStringLiteral("--restore"), backup }, nextEnv);
                QVERIFY2(
                    after.exitCode == 0, qPrintable(where + QLatin1Char('\n') + after.described()));
                QVERIFY2(
                    !after.out.contains(QStringLiteral("First administrator")), qPrintable(where));
                const QMap<QString, QByteArray> now = filesUnder(data);
                QVERIFY2(now == backedUp || (next == QLatin1String("refresh") && now == current),
                    qPrintable(where));
                // What the data folder held before is somewhere, whole.
                bool kept = now == current;
                for (const QString& name : QDir(folder).entryList(
                         { QStringLiteral("data_folder.before-restore-*") }, QDir::Dirs))
                    kept = kept || filesUnder(QDir(folder).filePath(name)) == current;
                QVERIFY2(kept, qPrintable(where));
                for (const char* left : { ".data_folder.restoring", ".data_folder.restored" })
                    QVERIFY2(!QFileInfo::exists(QDir(folder).filePath(left)),
                        qPrintable(where + QLatin1Char(' ') + left));
            });
        QVERIFY2(killed > 10, qPrintable(QString::number(killed)));
        const QVector<testing::Step> taken = testing::readSteps(steps.logFile());
        const QStringList missing = testing::missingMoments(taken,
            { { "a write into the copy",
                  "^(write|pwrite\\w*|writev|copy_file_range|sendfile\\w*) "
                  ".*/\\.data_folder\\.restoring/vardelio\\.db$" },
                { "the sync of the copy's file system", "^syncfs .*/\\.data_folder\\.restoring$" },
                { "the compared copy named whole",
                    "^rename\\w* .*/\\.data_folder\\.restored <- .*/\\.data_folder\\.restoring$" },
                { "the data folder set aside",
                    "^rename\\w* .*/data_folder\\.before-restore-[0-9-]+ <- .*/data_folder$" },
                { "the copy put in place",
                    "^rename\\w* .*/vardelio/data_folder <- .*/\\.data_folder\\.restored$" },
                { "the sync of the program folder", "^fsync .*/vardelio$" } });
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        // The log does not say which calls failed: on that disk every
        // renameat2 fails before the rename that follows it, which the model
        // would take for two renames.
        if (fuse)
            return;
        const QStringList unsafe = testing::unsafeAtPowerCut(taken);
        QVERIFY2(unsafe.isEmpty(), qPrintable(unsafe.join('\n')));
    }

    // The school's data on a disk mounted through a real FUSE driver (the
    // README's "data on another disk": data_folder a link to it): a restore
    // killed before each of its steps is settled by the next restore, which
    // puts the backup back whole, with nothing of either left on the disk.
    void restoreKilledOnARealFuseDisk_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("NTFS through ntfs-3g") << "ntfs-3g";
        QTest::newRow("exFAT through exfat-fuse") << "exfat-fuse";
    }
    void restoreKilledOnARealFuseDisk()
    {
        QFETCH(QString, driver);
        if (::geteuid() != 0)
            SKIP_OR_FAIL_IN_CI("Mounting a disk image through FUSE needs root");
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString backup = school.backup();
        const QMap<QString, QByteArray>& backedUp = school.backedUp();
        const QString pristine = home.filePath(QStringLiteral("pristine"));
        QVERIFY(QDir().rename(school.data(), pristine));
        const QString disk = home.filePath(QStringLiteral("disk"));
        const FuseMount mount(driver, home.filePath(QStringLiteral("disk.img")), disk);
        if (!mount.mounted())
            SKIP_OR_FAIL_IN_CI("The disk image could not be mounted through FUSE");
        const QString data = QDir(disk).filePath(QStringLiteral("school"));
        QVERIFY(QFile::link(data, QDir::cleanPath(school.data())));

        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        int killed = 0;
        for (int n = 1;; ++n) {
            // The disk as the school had it: its data, nothing else.
            for (const QFileInfo& entry :
                QDir(disk).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                QVERIFY(entry.isDir() ? QDir(entry.filePath()).removeRecursively()
                                      : QFile::remove(entry.filePath()));
            QProcess copy;
            copy.start(QStringLiteral("cp"), { QStringLiteral("-r"), pristine, data });
            QVERIFY(copy.waitForFinished(60000) && copy.exitCode() == 0);
            steps.reset();
            QProcessEnvironment env = school.environment();
            steps.addTo(env, n);
            school.run({ QStringLiteral("--restore"), backup }, env);
            if (steps.taken() < n)
                break;
            ++killed;
            const QString where = steps.where(n);
            const ToolRun next = school.run({ QStringLiteral("--restore"), backup });
            QVERIFY2(next.exitCode == 0, qPrintable(where + QLatin1Char('\n') + next.described()));
            QVERIFY2(filesUnder(data) == backedUp, qPrintable(where));
            QCOMPARE(QDir(disk).entryList(
                         { QStringLiteral(".school.*") }, QDir::AllEntries | QDir::Hidden),
                QStringList());
        }
        QVERIFY2(killed > 10, qPrintable(QString::number(killed)));
    }

    // The model of a power cut sees a sync taken out: in the steps of a
    // whole restore, without the sync of the program folder that follows
    // putting the copy in place, a power cut could lose that rename.
    void powerCutModelSeesAMissingSync()
    {
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString backup = school.backup();
        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        QProcessEnvironment env = school.environment();
        steps.addTo(env);
        QCOMPARE(school.run({ QStringLiteral("--restore"), backup }, env).exitCode, 0);
        QVector<testing::Step> taken = testing::readSteps(steps.logFile());
        QCOMPARE(testing::unsafeAtPowerCut(taken), QStringList());

        int putInPlace = -1;
        for (int i = 0; i < taken.size(); ++i) {
            if (taken[i].call.startsWith(QLatin1String("rename"))
                && taken[i].from.endsWith(QLatin1String("/.data_folder.restored")))
                putInPlace = i;
        }
        QVERIFY(putInPlace >= 0);
        QVERIFY(putInPlace + 1 < taken.size());
        QCOMPARE(taken[putInPlace + 1].call, QStringLiteral("fsync"));
        QCOMPARE(taken[putInPlace + 1].path, school.folder());
        taken.remove(putInPlace + 1);
        const QStringList unsafe = testing::unsafeAtPowerCut(taken);
        QVERIFY2(!unsafe.isEmpty() && unsafe.first().contains(school.folder()),
            qPrintable(unsafe.join('\n')));

        // And without the sync of the copy's file system before the copy is
        // named.
        taken = testing::readSteps(steps.logFile());
        const auto synced = std::find_if(taken.begin(), taken.end(), [](const testing::Step& step) {
            return step.call == QLatin1String("syncfs")
                && step.path.endsWith(QLatin1String("/.data_folder.restoring"));
        });
        QVERIFY(synced != taken.end());
        taken.erase(synced);
        const QStringList lost = testing::unsafeAtPowerCut(taken);
        QVERIFY2(!lost.isEmpty() && lost.first().contains(QLatin1String("vardelio.db")),
            qPrintable(lost.join('\n')));
    }

    // A destination where a backup would break something is refused at
    // once, with nothing written: inside the data folder (the backup would
    // copy itself into itself), inside an earlier backup (which would then
    // no longer be whole), or in the program folder (the same disk as the
    // data: no backup at all).
    void destinationsThatBreakSomethingAreRefused_data()
    {
        QTest::addColumn<QString>("destination"); // under the school's home
        QTest::addColumn<QString>("said");
        QTest::newRow("the data folder") << "vardelio/data_folder"
                                         << "lies inside the school's data folder";
        QTest::newRow("a folder in the data folder") << "vardelio/data_folder/exports"
                                                     << "lies inside the school's data folder";
        QTest::newRow("the data folder through a second program folder's link")
            << "second/data_folder"
            << "lies inside the school's data folder";
        QTest::newRow("an earlier backup") << "@backup"
                                           << "lies inside the backup";
        QTest::newRow("an earlier backup's data folder") << "@backup/data_folder"
                                                         << "lies inside the backup";
        QTest::newRow("the program folder") << "vardelio"
                                            << "on the same disk as the data: that is not a backup";
        QTest::newRow("a folder in the program folder")
            << "vardelio/backups"
            << "on the same disk as the data: that is not a backup";
    }
    void destinationsThatBreakSomethingAreRefused()
    {
        QFETCH(QString, destination);
        QFETCH(QString, said);
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        school.secondFolder();
        const QString backup = school.backup();
        const QString place = destination.startsWith(QLatin1Char('@'))
            ? backup + destination.mid(QStringLiteral("@backup").size())
            : home.filePath(destination);
        QVERIFY(QDir().mkpath(place));
        const QMap<QString, QByteArray> data = filesUnder(school.data());
        const QMap<QString, QByteArray> backedUp = filesUnder(backup);
        const QMap<QString, QByteArray> there = filesUnder(place);

        const ToolRun run = school.run({ place });
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Nothing was backed up: ") + place)
                && run.err.contains(said),
            qPrintable(run.described()));
        QCOMPARE(filesUnder(place), there);
        QCOMPARE(QDir(place)
                     .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                     .filter(QStringLiteral("vardelio-backup")),
            QStringList());
        QCOMPARE(filesUnder(school.data()), data);
        QCOMPARE(filesUnder(backup), backedUp);
        QVERIFY(checksumsHold(backup));
        QCOMPARE(school.run({ QStringLiteral("--check"), backup }).exitCode, 0);
    }

    // A link in the data folder is refused before anything is written,
    // naming it and saying what to do: a backup would hold the link and not
    // what it leads to. The command it gives, run as it stands, puts a copy
    // in the link's place, and the data is then backed up. On a disk that
    // lists names without their kinds, each is looked at as itself, never
    // as what a link leads to.
    void linkInTheDataFolderIsRefusedUpFront_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("kindsListed"); // the disk lists each name with its kind
        QTest::newRow("link to a file") << "letterhead.gif" << false << false << true;
        QTest::newRow("link to a folder") << "letters" << true << false << true;
        QTest::newRow("relative link to a folder") << "letters" << true << true << true;
        QTest::newRow("link to a file, on a disk that lists no kinds")
            << "letterhead.gif" << false << false << false;
        QTest::newRow("link to a folder, on a disk that lists no kinds")
            << "letters" << true << false << false;
    }
    void linkInTheDataFolderIsRefusedUpFront()
    {
        QFETCH(QString, target);
        QFETCH(bool, isFolder);
        QFETCH(bool, relative);
        QFETCH(bool, kindsListed);
        QTemporaryDir home;
        School school(home.path());
        const QString elsewhere = home.filePath(target);
        const QString file
            = isFolder ? elsewhere + QStringLiteral("/a letter's head.gif") : elsewhere;
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        writeFile(file, "GIF89a a letterhead kept elsewhere");
        const QString link = school.data(target);
        QVERIFY(QFile::link(
            relative ? QDir(QFileInfo(link).path()).relativeFilePath(elsewhere) : elsewhere, link));
        QProcessEnvironment env = school.environment();
        if (!kindsListed) {
            preload(env, QStringLiteral(COUNT_LOOKUPS_LIBRARY));
            env.insert(QStringLiteral("VARDELIO_TEST_NO_KINDS"), QStringLiteral("1"));
        }

        const ToolRun run = school.run({ school.usb() }, env);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Nothing was backed up: ") + link
                     + QStringLiteral(" is a link (to ")),
            qPrintable(run.described()));
        QVERIFY2(!run.err.contains(QStringLiteral("Too many levels")), qPrintable(run.described()));
        QVERIFY(school.backups().isEmpty());
        const QRegularExpressionMatch advice
            = QRegularExpression(QStringLiteral("in its place \\((.*)\\), or move it out"))
                  .match(run.err);
        QVERIFY2(advice.hasMatch(), qPrintable(run.described()));

        // Put in its place as the message says, it is backed up.
        const ToolRun done = testing::runTool(QStringLiteral("sh"),
            { QStringLiteral("-c"), advice.captured(1) }, QProcessEnvironment::systemEnvironment());
        QVERIFY2(done.exitCode == 0, qPrintable(advice.captured(1) + done.described()));
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(school.run({ school.usb() }).exitCode, 0);
        QCOMPARE(school.backups().size(), 1);
    }

    // A folder that holds no file holds nothing of the school's: a backup
    // leaves it out, so that one found in a backup was added and is told.
    void emptyFoldersAreLeftOut()
    {
        QTemporaryDir home;
        School school(home.path());
        QVERIFY(QDir().mkpath(school.data(QStringLiteral("old/empty"))));
        QVERIFY(QDir().mkpath(school.data(QStringLiteral("letters"))));
        writeFile(school.data(QStringLiteral("letters/2024-01-02.dotx")), "a template in a folder");

        const ToolRun run = school.run({ school.usb() });
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        const QString backup = QDir(school.usb()).filePath(school.backups().value(0));
        QVERIFY(!QFileInfo::exists(QDir(backup).filePath(QStringLiteral("data_folder/old"))));
        QCOMPARE(filesUnder(QDir(backup).filePath(QStringLiteral("data_folder"))),
            filesUnder(school.data()));
        QVERIFY(checksumsHold(backup));
        QCOMPARE(school.run({ QStringLiteral("--check"), backup }).exitCode, 0);
    }

    // While the program is open on the school's data, from this program
    // folder or from another whose data_folder leads to the same data,
    // nothing is backed up or put back, and the tool says which program
    // folder has it open.
    void refusedWhileTheProgramIsOpenOnTheData_data()
    {
        QTest::addColumn<bool>("fromSecond"); // the tool of the second program folder
        QTest::addColumn<bool>("openInSecond"); // the program open from the second
        QTest::newRow("the program open from a second program folder") << false << true;
        QTest::newRow("the tool of a second program folder") << true << false;
    }
    void refusedWhileTheProgramIsOpenOnTheData()
    {
        QFETCH(bool, fromSecond);
        QFETCH(bool, openInSecond);
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString backup = school.backup();
        const QString second = school.secondFolder();
        const QString openFrom = openInSecond ? second : school.folder();
        const QMap<QString, QByteArray> before = filesUnder(school.data());
        // The guard the program holds on the data for as long as it runs.
        namespace pf = program_folder;
        const auto program = pf::DataGuard::tryTake(QDir::cleanPath(school.data()).toStdString(),
            { pf::Work::Program, openFrom.toStdString() });
        QVERIFY(program);

        const QString tool = fromSecond ? school.secondTool() : school.tool();
        for (const QStringList& arguments :
            { QStringList { school.usb() }, QStringList { QStringLiteral("--restore"), backup } }) {
            const ToolRun run = testing::runTool(tool, arguments, school.environment());
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(
                run.err.contains(QStringLiteral("The program is open on the school's data in "))
                    && run.err.contains(QStringLiteral("from the program folder ") + openFrom),
                qPrintable(run.described()));
        }
        QCOMPARE(school.backups().size(), 1);
        QCOMPARE(filesUnder(school.data()), before);
        QVERIFY(school.keptAside().isEmpty());
    }

    // A restore cut off once the data folder was set aside leaves the
    // backup's whole copy beside it: whatever runs next, the database maker,
    // the refresh of run.sh, a backup, finishes putting it back before it
    // does anything else, and never makes a new, empty school in its place.
    void cutOffRestoreIsFinishedByWhateverRunsNext_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("the database maker") << "maker";
        QTest::newRow("the refresh of run.sh") << "refresh";
        QTest::newRow("a backup") << "backup";
        QTest::newRow("a backup from a second program folder on the same data") << "second";
    }
    void cutOffRestoreIsFinishedByWhateverRunsNext()
    {
        QFETCH(QString, next);
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString backup = school.backup();
        const QMap<QString, QByteArray>& backedUp = school.backedUp();
        const QMap<QString, QByteArray>& current = school.since();
        if (next == QLatin1String("second"))
            school.secondFolder();
        // As a restore cut off between its two renames leaves it.
        const QString data = QDir::cleanPath(school.data());
        const QString aside = data + QStringLiteral(".before-restore-2026-12-14-0805");
        QVERIFY(QDir().rename(data, aside));
        testing::copyFolder(QDir(backup).filePath(QStringLiteral("data_folder")),
            QDir(school.folder()).filePath(QStringLiteral(".data_folder.restored")));

        ToolRun run;
        if (next == QLatin1String("maker")) {
            run = testing::runTool(QStringLiteral(TOOLS_FOR_TESTS "/vardelio-makedb"),
                { school.folder() }, school.environment());
        } else if (next == QLatin1String("refresh")) {
            const QString build = home.filePath(QStringLiteral("build"));
            writeFile(QDir(build).filePath(QStringLiteral("program_files.txt")), "");
            run = testing::runTool(QStringLiteral(TOOLS_FOR_TESTS "/vardelio-update-folder"),
                { build, school.folder() }, school.environment());
        } else {
            const QString tool
                = next == QLatin1String("second") ? school.secondTool() : school.tool();
            run = testing::runTool(tool, { school.usb() }, school.environment());
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        QVERIFY2(
            run.out.contains(QStringLiteral("Finished putting back a backup, which was cut off")),
            qPrintable(run.described()));
        QVERIFY2(
            !run.out.contains(QStringLiteral("First administrator")), qPrintable(run.described()));
        QCOMPARE(filesUnder(data), backedUp);
        QCOMPARE(filesUnder(aside), current);
        QVERIFY(!QFileInfo::exists(
            QDir(school.folder()).filePath(QStringLiteral(".data_folder.restored"))));
    }

    // A data folder that is a mount point (a disk of its own) cannot be set
    // aside in one step: putting a backup back is refused up front, plainly,
    // with nothing left behind.
    void restoreIntoAMountPointIsToldPlainly()
    {
        if (!testing::canMakeMountPoints())
            SKIP_OR_FAIL_IN_CI("This machine lets no test make a mount point (unshare --mount).");
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString backup = school.backup();
        const QMap<QString, QByteArray>& before = school.since();

        const ToolRun run = testing::runWithMountPoint(QDir::cleanPath(school.data()),
            school.tool(), { QStringLiteral("--restore"), backup }, school.environment());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("is a mount point (a disk of its own)")),
            qPrintable(run.described()));
        QVERIFY2(!run.err.contains(QStringLiteral("Device or resource busy")),
            qPrintable(run.described()));
        QCOMPARE(filesUnder(school.data()), before);
        QCOMPARE(
            QDir(school.folder())
                .entryList({ QStringLiteral(".data_folder.*"), QStringLiteral("data_folder.*") },
                    QDir::AllEntries | QDir::Hidden),
            QStringList());
        // Nothing is left that a later run would take for a cut-off restore.
        const ToolRun later = school.run({ school.usb() });
        QVERIFY2(later.exitCode == 0 && !later.out.contains(QStringLiteral("cut off")),
            qPrintable(later.described()));
    }

    // A disk that cannot lock files (a network disk mounted without locks):
    // data there is refused plainly, for nothing could keep a second program
    // off it; a backup made onto such a disk is whole and leaves nothing
    // unfinished behind.
    void diskWithoutLocks_data()
    {
        QTest::addColumn<bool>("dataOnIt");
        QTest::newRow("the school's data on it") << true;
        QTest::newRow("the backup's destination on it") << false;
    }
    void diskWithoutLocks()
    {
        QFETCH(bool, dataOnIt);
        QTemporaryDir home;
        School school(home.path());
        const QMap<QString, QByteArray> before = filesUnder(school.data());
        QProcessEnvironment env = school.environment();
        testing::withoutLocksUnder(env, dataOnIt ? QDir::cleanPath(school.data()) : school.usb());

        const ToolRun run = school.run({ school.usb() }, env);
        if (dataOnIt) {
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(QStringLiteral("lies on a disk that cannot lock files")),
                qPrintable(run.described()));
            QVERIFY(school.backups().isEmpty());
        } else {
            QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
            QCOMPARE(school.backups().size(), 1);
            QVERIFY(school.backups().first().startsWith(QLatin1String("vardelio-backup-")));
            QVERIFY(checksumsHold(QDir(school.usb()).filePath(school.backups().first())));
        }
        QCOMPARE(filesUnder(school.data()), before);
    }

    // The checksums a backup takes are SHA-256's: the published answers for
    // the empty string, "abc", the two-block message and a million 'a',
    // given at once or in pieces that split the 64-byte blocks, and files
    // read a chunk (1 MiB) at a time, one exactly a chunk long and one that
    // runs into a third chunk.
    void checksumsAreSha256_data()
    {
        QTest::addColumn<QByteArray>("unit");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("piece"); // bytes added at a time; 0: from a file
        QTest::addColumn<QByteArray>("expected");
        const QByteArray empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        const QByteArray abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        const QByteArray million
            = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
        QTest::newRow("the empty string") << QByteArray() << 0 << 1 << empty;
        QTest::newRow("an empty file") << QByteArray() << 0 << 0 << empty;
        QTest::newRow("abc") << QByteArray("abc") << 1 << 3 << abc;
        QTest::newRow("abc, a byte at a time") << QByteArray("abc") << 1 << 1 << abc;
        QTest::newRow("two blocks")
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq") << 1 << 56
            << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        QTest::newRow("a million a at once") << QByteArray("a") << 1000000 << 1000000 << million;
        QTest::newRow("a million a in pieces of 7") << QByteArray("a") << 1000000 << 7 << million;
        QTest::newRow("a million a in a file") << QByteArray("a") << 1000000 << 0 << million;
        QTest::newRow("a file of exactly one chunk")
            << QByteArray("abcdefgh") << 131072 << 0
            << QByteArray("fbe8fc990d4770b55fcedfa0bf160fc168c322cb214e4786c173de06aecbd875");
        QTest::newRow("a file into a third chunk")
            << QByteArray("abc") << 700000 << 0
            << QByteArray("4e98d1c077705da58a1539b85fd0e829e6ccc59fa5fa76ce292fb2fb5f173e51");
    }
    void checksumsAreSha256()
    {
        QFETCH(QByteArray, unit);
        QFETCH(int, times);
        QFETCH(int, piece);
        QFETCH(QByteArray, expected);
        const QByteArray bytes = unit.repeated(times);
        std::string hex;
        if (piece == 0) {
            QTemporaryDir folder;
            const QString file = folder.filePath(QStringLiteral("file"));
            writeFile(file, bytes);
            hex = program_folder::sha256Of(file.toStdString());
        } else {
            program_folder::Sha256 hash;
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                hash.add(
                    bytes.constData() + at, size_t(std::min<qsizetype>(piece, bytes.size() - at)));
            hex = hash.hex();
        }
        QCOMPARE(QByteArray::fromStdString(hex), expected);
    }

    // The report of a backup and of its check counts the files in words:
    // "1 file", never "1 files".
    void filesAreCountedInWords_data()
    {
        QTest::addColumn<bool>("databaseAlone");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("checked");
        QTest::newRow("one file") << true << "1 file of the school's data, read back"
                                  << "is a whole backup: 1 file, matching its checksum.";
        QTest::newRow("three files") << false << "3 files of the school's data, each read back"
                                     << "is a whole backup: 3 files, each matching its checksum.";
    }
    void filesAreCountedInWords()
    {
        QFETCH(bool, databaseAlone);
        QFETCH(QString, made);
        QFETCH(QString, checked);
        QTemporaryDir home;
        School school(home.path());
        if (databaseAlone) {
            QVERIFY(QFile::remove(school.data(QStringLiteral("shear.gif"))));
            QVERIFY(QFile::remove(school.data(QStringLiteral("2024-01-02-03-04-05.dotx"))));
        }
        const ToolRun run = school.run({ school.usb() });
        QVERIFY2(run.exitCode == 0 && run.out.contains(made), qPrintable(run.described()));
        const QString backup = QDir(school.usb()).filePath(school.backups().value(0));
        const ToolRun check = school.run({ QStringLiteral("--check"), backup });
        QVERIFY2(check.exitCode == 0 && check.out.contains(checked), qPrintable(check.described()));
    }

    // A USB stick formatted FAT32, exFAT or NTFS keeps no modes or owners and
    // refuses every change of them (EPERM from the kernel's FAT driver,
    // ENOSYS through FUSE, EOPNOTSUPP), and through FUSE it may refuse to
    // set a time too. A backup onto it, its check and putting it back go
    // through as on any disk, even with the school's data on such a disk.
    void disksWithoutModes_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("timesToo");
        QTest::addColumn<QString>("step");
        const QList<QPair<QString, bool>> disks { { QStringLiteral("EPERM"), false },
            { QStringLiteral("ENOSYS"), true }, { QStringLiteral("EOPNOTSUPP"), false } };
        for (const auto& [error, timesToo] : disks) {
            for (const char* step : { "backup", "check", "restore" })
                QTest::addRow("%s%s, %s", qPrintable(error), timesToo ? " (times too)" : "", step)
                    << error << timesToo << QString::fromLatin1(step);
        }
    }
    void disksWithoutModes()
    {
        QFETCH(QString, error);
        QFETCH(bool, timesToo);
        QFETCH(QString, step);
        QTemporaryDir home;
        School school(home.path());
        QProcessEnvironment env = school.environment();
        withoutModesUnder(env, home.path(), error, timesToo);
        const QMap<QString, QByteArray> data = filesUnder(school.data());

        const ToolRun made = school.run({ school.usb() }, env);
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        QCOMPARE(school.backups().size(), 1);
        const QString backup = QDir(school.usb()).filePath(school.backups().first());
        QVERIFY(school.backups().first().startsWith(QLatin1String("vardelio-backup-")));
        QCOMPARE(filesUnder(QDir(backup).filePath(QStringLiteral("data_folder"))), data);
        QVERIFY(checksumsHold(backup));
        if (step == QLatin1String("check")) {
            const ToolRun check = school.run({ QStringLiteral("--check"), backup }, env);
            QVERIFY2(check.exitCode == 0 && check.out.contains(QStringLiteral("is a whole backup")),
                qPrintable(check.described()));
        } else if (step == QLatin1String("restore")) {
            addStudent(school.data(QStringLiteral("vardelio.db")), QStringLiteral("2"));
            const QMap<QString, QByteArray> since = filesUnder(school.data());
            const ToolRun restore = school.run({ QStringLiteral("--restore"), backup }, env);
            QVERIFY2(restore.exitCode == 0, qPrintable(restore.described()));
            QCOMPARE(filesUnder(school.data()), data);
            QCOMPARE(school.keptAside().size(), 1);
            QCOMPARE(filesUnder(QDir(school.folder()).filePath(school.keptAside().first())), since);
        }
    }

    // A disk mounted through FUSE may refuse to sync a folder (EINVAL, or
    // ENOSYS): that is its nature, and the backup onto it is made. A disk
    // that fails (an I/O error) fails the backup, with nothing left on it.
    void folderSyncsOnAStick_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("made");
        QTest::newRow("a disk that cannot sync a folder (EINVAL)") << "EINVAL" << true;
        QTest::newRow("a disk that cannot sync a folder (ENOSYS)") << "ENOSYS" << true;
        QTest::newRow("a disk that fails (EIO)") << "EIO" << false;
    }
    void folderSyncsOnAStick()
    {
        QFETCH(QString, error);
        QFETCH(bool, made);
        QTemporaryDir home;
        School school(home.path());
        QProcessEnvironment env = school.environment();
        folderSyncFailsUnder(env, school.usb(), error);
        const QMap<QString, QByteArray> data = filesUnder(school.data());

        const ToolRun run = school.run({ school.usb() }, env);
        if (made) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
            QCOMPARE(school.backups().size(), 1);
            QVERIFY(checksumsHold(QDir(school.usb()).filePath(school.backups().first())));
        } else {
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(QStringLiteral("Nothing was backed up"))
                    && run.err.contains(QStringLiteral("Input/output error")),
                qPrintable(run.described()));
            QCOMPARE(school.backups(), QStringList());
        }
        QCOMPARE(filesUnder(school.data()), data);
    }

    // A sync that fails with an I/O error means that the disk could not
    // write what it was given: the step fails, whether the whole file
    // system's sync or a file's, and nothing is left that takes a backup's
    // name or the data folder's place.
    void failedSyncsFailTheStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("call");
        QTest::newRow("a backup whose file system's sync fails") << "backup"
                                                                 << "syncfs";
        QTest::newRow("a backup whose sync of a file fails") << "backup"
                                                             << "fsync";
        QTest::newRow("a restore whose file system's sync fails") << "restore"
                                                                  << "syncfs";
        // There each file of the copy is synced on its own (syncFile), and
        // only those fail: the record the restore writes beside them syncs.
        QTest::newRow("a restore onto a disk mounted through FUSE whose sync of a copied file "
                      "fails")
            << "restore on FUSE"
            << "fsync";
        // The one sync of a file that the refresh copies in (copyFile), and
        // no other, fails.
        QTest::newRow("a refresh whose sync of a program file it copies fails") << "refresh"
                                                                                << "fsync";
    }
    void failedSyncsFailTheStep()
    {
        QFETCH(QString, step);
        QFETCH(QString, call);
        QTemporaryDir home;
        School school(home.path());
        const bool restore = step.startsWith(QLatin1String("restore"));
        const bool fuse = step.endsWith(QLatin1String("on FUSE"));
        const bool refresh = step == QLatin1String("refresh");
        if (restore) {
            QVERIFY(school.run({ school.usb() }).exitCode == 0);
            addStudent(school.data(QStringLiteral("vardelio.db")), QStringLiteral("2"));
        }
        const QString build = QDir(school.home()).filePath(QStringLiteral("build"));
        const QString installed = QDir(school.folder()).filePath(QStringLiteral("doc/help.txt"));
        if (refresh) {
            writeFile(
                QDir(build).filePath(QStringLiteral("program_files.txt")), "own\tdoc/help.txt\n");
            writeFile(QDir(build).filePath(QStringLiteral("doc/help.txt")), "the program's help");
        }
        const QStringList backups = school.backups();
        const QMap<QString, QByteArray> data = filesUnder(school.data());
        QProcessEnvironment env = school.environment();
        if (fuse)
            withoutModesUnder(env, school.folder(), QStringLiteral("ENOSYS"), false);
        const QString failing = fuse
            ? QDir(school.folder()).filePath(QStringLiteral(".data_folder.restoring"))
            : refresh ? QFileInfo(installed).path()
            : restore ? school.folder()
                      : school.usb();
        const QString before = env.value(QStringLiteral("LD_PRELOAD"));
        badSyncsUnder(env, failing, call);
        if (fuse)
            env.insert(QStringLiteral("LD_PRELOAD"), before + QStringLiteral(":" BAD_DISK_LIBRARY));

        const ToolRun run = refresh
            ? testing::runTool(QStringLiteral(TOOLS_FOR_TESTS "/vardelio-update-folder"),
                { build, school.folder() }, env)
            : restore
            ? school.run(
                { QStringLiteral("--restore"), QDir(school.usb()).filePath(backups.value(0)) }, env)
            : school.run({ school.usb() }, env);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            run.err.contains(QStringLiteral("Input/output error")), qPrintable(run.described()));
        QVERIFY2(refresh
                || run.err.contains(restore ? QStringLiteral("Nothing was changed: ")
                                            : QStringLiteral("Nothing was backed up: ")),
            qPrintable(run.described()));
        QVERIFY(!QFileInfo::exists(installed));
        QCOMPARE(school.backups(), backups);
        QCOMPARE(filesUnder(school.data()), data);
        QVERIFY(school.keptAside().isEmpty());
        QCOMPARE(school.workLeftBeside(), QStringList());
    }

    // A sync of the folder the data folder lies in that fails (a failing
    // disk), each of a step's in turn: the step says what it changed and what
    // is left to do, never the bare error. A backup, and a restore before it
    // sets the data folder aside, change nothing and say so; a restore cut
    // between its renames leaves the data set aside and the backup's copy
    // waiting, which the next run puts in place; one whose last sync fails
    // has put the backup back and says how to learn whether the disk wrote
    // it.
    void failedSyncOfTheDataFoldersFolderIsTold_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("a backup") << false;
        QTest::newRow("a restore") << true;
    }
    void failedSyncOfTheDataFoldersFolderIsTold()
    {
        QFETCH(bool, restore);
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString backup = school.backup();
        const QMap<QString, QByteArray>& backedUp = school.backedUp();
        const QMap<QString, QByteArray>& before = school.since();
        const QString pristine = QDir(home.path()).filePath(QStringLiteral("pristine"));
        testing::copyFolder(school.folder(), pristine);

        QSet<QString> outcomes;
        int from = 1;
        for (;; ++from) {
            QVERIFY2(from < 60, "the step never ended without a failed sync");
            // Each run starts from the school as it was.
            QVERIFY(QDir(school.folder()).removeRecursively());
            testing::copyFolder(pristine, school.folder());
            const QStringList backups = school.backups();
            QProcessEnvironment env = school.environment();
            badFolderSyncsFrom(env, school.folder(), from);
            const ToolRun run = restore ? school.run({ QStringLiteral("--restore"), backup }, env)
                                        : school.run({ school.usb() }, env);
            if (run.exitCode == 0)
                break;
            const QString told = QStringLiteral("sync %1: %2").arg(from).arg(run.described());
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(QStringLiteral("Input/output error"))
                    && !run.err.startsWith(school.folder()),
                qPrintable(told));
            QCOMPARE(school.backups(), backups);
            if (!restore) {
                QVERIFY2(run.err.startsWith(QStringLiteral("Nothing was backed up: ")),
                    qPrintable(told));
                QCOMPARE(filesUnder(school.data()), before);
                outcomes << QStringLiteral("nothing");
            } else if (run.err.startsWith(QStringLiteral("Nothing was changed: "))) {
                QCOMPARE(filesUnder(school.data()), before);
                QVERIFY(school.keptAside().isEmpty());
                QCOMPARE(school.workLeftBeside(), QStringList());
                outcomes << QStringLiteral("nothing");
            } else if (run.err.contains(QStringLiteral("the backup's copy waits in"))) {
                QVERIFY2(run.err.contains(QStringLiteral("Nothing is lost")), qPrintable(told));
                QCOMPARE(school.keptAside().size(), 1);
                // The next run puts the backup in place.
                const ToolRun next = school.run({ QStringLiteral("--check"), backup });
                QVERIFY2(next.exitCode == 0, qPrintable(next.described()));
                const ToolRun settled = school.run({ school.usb() });
                QVERIFY2(settled.exitCode == 0
                        && settled.out.contains(QStringLiteral("Finished putting back a backup")),
                    qPrintable(settled.described()));
                QCOMPARE(filesUnder(school.data()), backedUp);
                outcomes << QStringLiteral("set aside");
            } else {
                QVERIFY2(run.err.startsWith(QStringLiteral("The backup was put back: "))
                        && run.err.contains(QStringLiteral("sync -f '%1'").arg(school.folder())),
                    qPrintable(told));
                QCOMPARE(filesUnder(school.data()), backedUp);
                QCOMPARE(school.keptAside().size(), 1);
                QCOMPARE(school.workLeftBeside(), QStringList());
                outcomes << QStringLiteral("put back");
            }
        }
        QVERIFY(from > 1);
        const QSet<QString> expected = restore ? QSet<QString> { QStringLiteral("nothing"),
            QStringLiteral("set aside"), QStringLiteral("put back") }
                                               : QSet<QString> { QStringLiteral("nothing") };
        QCOMPARE(outcomes, expected);
    }

    // A disk mounted through FUSE (ntfs-3g, exfat-fuse) is not asked to
    // sync when its file system is: a backup onto it syncs each file it
    // copies, and a power cut at any of its steps loses nothing that was
    // named a backup.
    void backupOntoAFuseDiskSyncsEachFile()
    {
        QTemporaryDir home;
        School school(home.path());
        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        QProcessEnvironment env = school.environment();
        steps.addTo(env);
        env.insert(QStringLiteral("LD_PRELOAD"),
            QStringLiteral(KILL_AT_STEP_LIBRARY ":" NO_MODES_LIBRARY));
        env.insert(QStringLiteral("VARDELIO_TEST_NO_MODES_UNDER"), school.usb());
        env.insert(QStringLiteral("VARDELIO_TEST_NO_MODES_ERROR"), QStringLiteral("ENOSYS"));
        env.insert(QStringLiteral("VARDELIO_TEST_FUSE"), QStringLiteral("1"));

        const ToolRun run = school.run({ school.usb() }, env);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        QCOMPARE(school.backups().size(), 1);
        QVERIFY(checksumsHold(QDir(school.usb()).filePath(school.backups().first())));
        const QVector<testing::Step> taken = testing::readSteps(steps.logFile());
        const QStringList missing = testing::missingMoments(taken,
            { { "a sync of each copied file", "^fsync .*\\.partial/data_folder/shear\\.gif$" },
                { "a sync of the database's copy",
                    "^fsync .*\\.partial/data_folder/vardelio\\.db$" } });
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        for (const testing::Step& step : taken)
            QVERIFY2(step.call != QLatin1String("syncfs"), qPrintable(step.text()));
        const QStringList unsafe = testing::unsafeAtPowerCut(taken);
        QVERIFY2(unsafe.isEmpty(), qPrintable(unsafe.join('\n')));
    }

    // A disk that stores other bytes than it was given (a failing stick, a
    // failing disk): the copy, read back, does not hold what was read from
    // the original, and nothing is taken for whole. No backup is left on the
    // stick, and a backup put back changes nothing.
    void damagedCopyIsNeverTakenForWhole_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("a backup onto such a stick") << false;
        QTest::newRow("a backup put back beside the data on such a disk") << true;
    }
    void damagedCopyIsNeverTakenForWhole()
    {
        QFETCH(bool, restore);
        QTemporaryDir home;
        School school(home.path());
        QProcessEnvironment env = school.environment();
        if (restore) {
            QVERIFY(school.run({ school.usb() }).exitCode == 0);
            addStudent(school.data(QStringLiteral("vardelio.db")), QStringLiteral("2"));
            badWritesUnder(
                env, QDir(school.folder()).filePath(QStringLiteral(".data_folder.restoring")));
        } else {
            badWritesUnder(env, school.usb());
        }
        const QStringList backups = school.backups();
        const QMap<QString, QByteArray> data = filesUnder(school.data());

        const ToolRun run = restore
            ? school.run(
                { QStringLiteral("--restore"), QDir(school.usb()).filePath(backups.value(0)) }, env)
            : school.run({ school.usb() }, env);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains((restore ? QStringLiteral("Nothing was changed: ")
                                           : QStringLiteral("Nothing was backed up: "))
                     + QStringLiteral("the copy did not match ")),
            qPrintable(run.described()));
        QCOMPARE(school.backups(), backups);
        QCOMPARE(filesUnder(school.data()), data);
        QVERIFY(school.keptAside().isEmpty());
        QCOMPARE(school.workLeftBeside(), QStringList());
    }

    // Whether the data folder already holds the backup is told by names and
    // sizes before a byte is read: a data folder that differs there is not
    // read at all, and a restore costs no reading of data it replaces. A data
    // folder that holds the backup's names and sizes but cannot be read (a
    // failing disk) is taken as different: the backup is put back over it all
    // the same, it is set aside as it is, and the run says it could not be
    // read.
    void restoreGoesThroughOverDataThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("read"); // whether the data folder is read to compare it
        QTest::newRow("a file added since") << "added" << false;
        QTest::newRow("a file of another size since") << "resized" << false;
        QTest::newRow("the backup's names and sizes, other bytes") << "rewritten" << true;
    }
    void restoreGoesThroughOverDataThatCannotBeRead()
    {
        QFETCH(QString, change);
        QFETCH(bool, read);
        QTemporaryDir home;
        School school(home.path());
        QVERIFY(school.run({ school.usb() }).exitCode == 0);
        const QString backup = QDir(school.usb()).filePath(school.backups().value(0));
        const QMap<QString, QByteArray> backedUp = filesUnder(school.data());
        if (change == QLatin1String("added"))
            writeFile(school.data(QStringLiteral("2025-05-06-07-08-09.docx")), "added since");
        else if (change == QLatin1String("resized"))
            writeFile(school.data(QStringLiteral("shear.gif")), "GIF89a a larger logo since then");
        else
            writeFile(school.data(QStringLiteral("shear.gif")), "GIF89a THE LOGO");
        const QMap<QString, QByteArray> since = filesUnder(school.data());
        QVERIFY(since != backedUp);
        QProcessEnvironment env = school.environment();
        badReadsUnder(env, QDir::cleanPath(school.data()));

        const ToolRun restore = school.run({ QStringLiteral("--restore"), backup }, env);
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.described()));
        QCOMPARE(filesUnder(school.data()), backedUp);
        QCOMPARE(school.keptAside().size(), 1);
        const QString aside = QDir(school.folder()).filePath(school.keptAside().first());
        QCOMPARE(filesUnder(aside), since);
        QVERIFY2(restore.out.contains(QStringLiteral("What it held before is in ") + aside),
            qPrintable(restore.described()));
        const QString unreadable = QDir::cleanPath(school.data())
            + QStringLiteral(" could not be read to be compared with the backup (");
        QVERIFY2(restore.out.contains(unreadable) == read
                && restore.out.contains(QStringLiteral("Input/output error")) == read,
            qPrintable(restore.described()));
    }

    // Each file of the school is looked up by its name (opened, looked at,
    // its rights asked) in each place it lies only as often as the work
    // needs, so that a school of many small files is backed up, checked and
    // put back at the speed of its disk: a backup reads each file once, then
    // makes its copy and reads that back once; a check reads each file of
    // the backup once; a restore reads each file of the backup once, then
    // makes its copy and reads that back once. The files are found through
    // each folder's listing, which gives each name's kind. A disk that lists
    // names without their kinds has each name looked at for its kind as
    // well, each time its folder is read: the data folder is read by the
    // guard of the data, for what the backup cannot hold, and to copy it.
    void eachFileIsLookedUpOnlyAsTheWorkNeeds_data()
    {
        QTest::addColumn<bool>("kindsListed");
        QTest::addColumn<int>("most"); // the lookups of a file in one place
        QTest::newRow("a disk that lists each name's kind") << true << 2;
        QTest::newRow("a disk that lists names without their kinds") << false << 4;
    }
    void eachFileIsLookedUpOnlyAsTheWorkNeeds()
    {
        QFETCH(bool, kindsListed);
        QFETCH(int, most);
        QTemporaryDir home;
        School school(home.path());
        for (int i = 0; i < 3; ++i)
            writeFile(
                school.data(QStringLiteral("letters/2024/letter-%1.docx").arg(i)), "a letter");
        const QMap<QString, QByteArray> backedUp = filesUnder(school.data());
        // The database aside: the guard of the data opens it too.
        QStringList files = backedUp.keys();
        files.removeAll(QStringLiteral("vardelio.db"));
        QTemporaryDir work;
        const auto run = [&](const QString& step, const QStringList& arguments) {
            const QString log = work.filePath(step + QStringLiteral(".log"));
            QProcessEnvironment env = school.environment();
            preload(env, QStringLiteral(COUNT_LOOKUPS_LIBRARY));
            env.insert(QStringLiteral("VARDELIO_TEST_LOOKUP_LOG"), log);
            env.insert(QStringLiteral("VARDELIO_TEST_NO_KINDS"), kindsListed ? "0" : "1");
            const ToolRun ran = school.run(arguments, env);
            QVERIFY2(ran.exitCode == 0, qPrintable(ran.described()));
            // Each place a file of the school lies in, and how often it was
            // looked up there.
            QMap<QString, int> lookups;
            QFile lines(log);
            QVERIFY(lines.open(QIODevice::ReadOnly));
            for (const QByteArray& line : lines.readAll().split('\n')) {
                const QString path = QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
                for (const QString& file : files) {
                    if (path.endsWith(QLatin1Char('/') + file))
                        ++lookups[path];
                }
            }
            QVERIFY2(!lookups.isEmpty(), qPrintable(step));
            for (auto [path, times] : lookups.asKeyValueRange())
                QVERIFY2(times <= most,
                    qPrintable(
                        QStringLiteral("%1: %2 looked up %3 times").arg(step, path).arg(times)));
        };
        run(QStringLiteral("backup"), { school.usb() });
        if (QTest::currentTestFailed())
            return;
        const QString backup = QDir(school.usb()).filePath(school.backups().value(0));
        QVERIFY(checksumsHold(backup));
        run(QStringLiteral("check"), { QStringLiteral("--check"), backup });
        if (QTest::currentTestFailed())
            return;
        writeFile(
            school.data(QStringLiteral("2025-05-06-07-08-09.docx")), "a template added since");
        run(QStringLiteral("restore"), { QStringLiteral("--restore"), backup });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(filesUnder(school.data()), backedUp);
    }

    // A file the school's program changes while the backup copies it, after
    // the backup has looked at its size and before it reads it: the backup
    // holds the file as it read it, whole, and its list gives the checksum
    // of those bytes; the size it was told first is no end of the file.
    void fileChangedWhileItIsCopiedIsBackedUpAsRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("size"); // the file's size once changed
        QTest::newRow("a file that grows") << "grow" << 4096 + 5000;
        QTest::newRow("a file cut short") << "shrink" << 1;
    }
    void fileChangedWhileItIsCopiedIsBackedUpAsRead()
    {
        QFETCH(QString, change);
        QFETCH(int, size);
        QTemporaryDir home;
        School school(home.path());
        const QString changing = school.data(QStringLiteral("letters/changing.docx"));
        writeFile(changing, QByteArray(4096, 'x'));
        QProcessEnvironment env = school.environment();
        preload(env, QStringLiteral(CHANGING_FILE_LIBRARY));
        env.insert(QStringLiteral("VARDELIO_TEST_CHANGING_FILE"), QStringLiteral("changing.docx"));
        env.insert(QStringLiteral("VARDELIO_TEST_CHANGES_TO"), change);
        const ToolRun backedUp = school.run({ school.usb() }, env);
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
        QCOMPARE(bytesOf(changing).size(), size);
        QCOMPARE(school.backups().size(), 1);
        const QString backup = QDir(school.usb()).filePath(school.backups().value(0));
        QCOMPARE(filesUnder(QDir(backup).filePath(QStringLiteral("data_folder"))),
            filesUnder(school.data()));
        QVERIFY(checksumsHold(backup));
    }

    // A file or a folder swapped for a link to another outside the data
    // between its folder's listing and its open (by another hand that may
    // write in the data folder, or on the stick): a backup never follows the
    // link, and nothing is backed up; a check never reads through it, and
    // the backup is not called whole. What the link leads to is never taken
    // for the school's.
    void swappedForALinkIsNeverFollowed_data()
    {
        QTest::addColumn<QString>("name"); // of the file or folder swapped
        QTest::addColumn<bool>("isFolder");
        // The open of it the swap comes before; 0: the one the copy into the
        // backup makes, after every look at what the data folder holds.
        QTest::addColumn<int>("atOpen");
        QTest::addColumn<bool>("check"); // swapped in the backup while it is checked
        QTest::addColumn<QString>("said"); // the system's reason for refusing the link
        const QString loop = QStringLiteral("Too many levels of symbolic links");
        const QString notFolder = QStringLiteral("Not a directory");
        QTest::newRow("the database, while it is backed up")
            << "vardelio.db" << false << 0 << false << loop;
        QTest::newRow("a folder of letters, while it is backed up")
            << "letters" << true << 0 << false << notFolder;
        QTest::newRow("the data folder itself, while it is backed up")
            << "data_folder" << true << 0 << false << notFolder;
        QTest::newRow("the logo, while the backup is checked")
            << "shear.gif" << false << 1 << true << loop;
    }
    void swappedForALinkIsNeverFollowed()
    {
        QFETCH(QString, name);
        QFETCH(bool, isFolder);
        QFETCH(int, atOpen);
        QFETCH(bool, check);
        QFETCH(QString, said);
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString swapped = QDir::cleanPath(check
                ? QDir(school.backup()).filePath(QStringLiteral("data_folder/") + name)
                : name == QLatin1String("data_folder") ? school.data()
                                                       : school.data(name));
        // Elsewhere, what it holds to the byte: only following the link
        // could read it.
        const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
        if (isFolder) {
            writeFile(QDir(swapped).filePath(QStringLiteral("letter.dotx")), "a letter");
            testing::copyFolder(swapped, elsewhere);
        } else {
            QVERIFY(QFile::copy(swapped, elsewhere));
        }
        if (atOpen == 0)
            atOpen = copysOpenOf(school, name);
        QVERIFY(atOpen > 0);
        QProcessEnvironment env = school.environment();
        preload(env, QStringLiteral(CHANGING_FILE_LIBRARY));
        env.insert(QStringLiteral("VARDELIO_TEST_CHANGING_FILE"), name);
        env.insert(QStringLiteral("VARDELIO_TEST_CHANGES_TO"), QStringLiteral("link"));
        env.insert(QStringLiteral("VARDELIO_TEST_CHANGES_AT_OPEN"), QString::number(atOpen));
        env.insert(QStringLiteral("VARDELIO_TEST_LINKED_TO"), elsewhere);

        const QStringList before = school.backups();
        const ToolRun run
            = school.run(check ? QStringList { QStringLiteral("--check"), school.backup() }
                               : QStringList { school.usb() },
                env);
        QCOMPARE(QFileInfo(swapped).symLinkTarget(), elsewhere);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(swapped + QStringLiteral(": ") + said)
                && !run.out.contains(QStringLiteral("whole")),
            qPrintable(run.described()));
        if (!check)
            QVERIFY2(run.err.startsWith(QStringLiteral("Nothing was backed up: "))
                    && run.err.contains(QStringLiteral("The data is unchanged.")),
                qPrintable(run.described()));
        QCOMPARE(school.backups(), before);
    }

    // A copy holds each thing as it is: a link as a link to the same place,
    // never followed to what it leads to; the modes and times of a file and
    // of a folder; a file's bytes, whatever its size against the chunks it
    // is read in, with the checksum of those bytes.
    void copyKeepsEachThingAsItIs_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<qint64>("size"); // of a file
        QTest::newRow("a link to a file outside") << "link to a file" << qint64(0);
        QTest::newRow("a link to a folder outside") << "link to a folder" << qint64(0);
        QTest::newRow("a link that leads nowhere") << "link to nothing" << qint64(0);
        QTest::newRow("a file and a folder of their own modes and times") << "modes" << qint64(10);
        QTest::newRow("an empty file") << "file" << qint64(0);
        QTest::newRow("a file of one chunk") << "file" << qint64(1 << 20);
        QTest::newRow("a file one byte over a chunk") << "file" << qint64((1 << 20) + 1);
        QTest::newRow("a file of chunks and a part") << "file" << qint64(3'500'000);
    }
    void copyKeepsEachThingAsItIs()
    {
        QFETCH(QString, thing);
        QFETCH(qint64, size);
        QTemporaryDir work;
        const QDir dir(work.path());
        const std::string from = dir.filePath(QStringLiteral("from")).toStdString();
        const std::string to = dir.filePath(QStringLiteral("to")).toStdString();
        QVERIFY(dir.mkpath(QStringLiteral("from/sub")));
        QVERIFY(dir.mkpath(QStringLiteral("outside/folder")));
        writeFile(dir.filePath(QStringLiteral("outside/secret.txt")), "not to be copied");
        const std::string sub = from + "/sub";
        const std::string at = sub + "/thing";
        const timespec past[2] = { { 981'173'106, 123'456'789 }, { 981'173'106, 987'654'321 } };
        QByteArray bytes(int(size), '\0');
        for (qint64 i = 0; i < size; ++i)
            bytes[int(i)] = char((i * 7919) >> 3);
        if (thing == QLatin1String("link to a file"))
            QVERIFY(::symlink("../../outside/secret.txt", at.c_str()) == 0);
        else if (thing == QLatin1String("link to a folder"))
            QVERIFY(::symlink("../../outside/folder", at.c_str()) == 0);
        else if (thing == QLatin1String("link to nothing"))
            QVERIFY(::symlink("no such file", at.c_str()) == 0);
        else
            writeFile(QString::fromStdString(at), bytes);
        if (thing == QLatin1String("modes")) {
            QVERIFY(::chmod(at.c_str(), 0604) == 0);
            QVERIFY(::chmod(sub.c_str(), 02751) == 0);
            QVERIFY(::utimensat(AT_FDCWD, at.c_str(), past, 0) == 0);
            QVERIFY(::utimensat(AT_FDCWD, sub.c_str(), past, 0) == 0);
        }
        struct stat before[2];
        QVERIFY(::lstat(at.c_str(), &before[0]) == 0 && ::lstat(sub.c_str(), &before[1]) == 0);

        // Checksums are taken of a copy that holds no link (a backup's).
        const bool link = thing.startsWith(QLatin1String("link"));
        program_folder::Checksums sums;
        try {
            program_folder::copyTree(from, to, {}, {}, link ? nullptr : &sums);
        } catch (const program_folder::StepFailed& failure) {
            QFAIL(failure.what());
        }

        const std::string copied = to + "/sub/thing";
        struct stat after[2];
        QVERIFY(::lstat(copied.c_str(), &after[0]) == 0
            && ::lstat((to + "/sub").c_str(), &after[1]) == 0);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(after[i].st_mode, before[i].st_mode);
            QCOMPARE(after[i].st_mtim.tv_sec, before[i].st_mtim.tv_sec);
            QCOMPARE(after[i].st_mtim.tv_nsec, before[i].st_mtim.tv_nsec);
        }
        if (link) {
            char target[256] = {};
            QVERIFY(::readlink(copied.c_str(), target, sizeof target - 1) > 0);
            char original[256] = {};
            QVERIFY(::readlink(at.c_str(), original, sizeof original - 1) > 0);
            QCOMPARE(QByteArray(target), QByteArray(original));
            // A link, as its mode said, to where the original leads.
            return;
        }
        QCOMPARE(bytesOf(QString::fromStdString(copied)), bytes);
        QCOMPARE(sums.size(), size_t(1));
        QCOMPARE(sums["sub/thing"], program_folder::sha256Of(at));
    }

    // A folder's tree is read once, with what each name is: its regular
    // files by their paths, its folders that hold no file, the first thing
    // that is neither a file nor a folder, and no guard's lock file; each
    // file's checksum is then taken through its own folder, files of the same
    // name in folders of like names told apart.
    void treeIsReadWithEachFilesChecksum_data()
    {
        QTest::addColumn<QString>("odd"); // what else the tree holds
        QTest::newRow("files and folders alone") << "";
        QTest::newRow("a link") << "link";
        QTest::newRow("a pipe") << "pipe";
    }
    void treeIsReadWithEachFilesChecksum()
    {
        QFETCH(QString, odd);
        QTemporaryDir work;
        const QDir top(work.path());
        const QStringList files { QStringLiteral("x"), QStringLiteral("a/x"),
            QStringLiteral("a/b/x"), QStringLiteral("ab/x"), QStringLiteral("a/y") };
        for (const QString& file : files)
            writeFile(top.filePath(file), file.toUtf8());
        QVERIFY(top.mkpath(QStringLiteral("empty/inner")));
        QVERIFY(top.mkpath(QStringLiteral("a/none")));
        writeFile(top.filePath(QString::fromLatin1(program_folder::kGuardFile)), "");
        const std::string oddPath = top.filePath(QStringLiteral("a/b/odd")).toStdString();
        if (odd == QLatin1String("link"))
            QVERIFY(::symlink("../x", oddPath.c_str()) == 0);
        else if (odd == QLatin1String("pipe"))
            QVERIFY(::mkfifo(oddPath.c_str(), 0600) == 0);

        const program_folder::FolderTree tree = program_folder::readTree(work.path().toStdString());

        QStringList found;
        for (const std::string& file : tree.files)
            found << QString::fromStdString(file);
        QStringList wanted = files;
        wanted.sort();
        found.sort();
        QCOMPARE(found, wanted);
        QStringList empty;
        for (const std::string& folder : tree.emptyFolders)
            empty << QString::fromStdString(folder);
        empty.sort();
        QCOMPARE(empty,
            QStringList({ QStringLiteral("a/none"), QStringLiteral("empty"),
                QStringLiteral("empty/inner") }));
        QCOMPARE(tree.odd.has_value(), !odd.isEmpty());
        if (tree.odd) {
            QCOMPARE(QString::fromStdString(*tree.odd), QStringLiteral("a/b/odd"));
            QCOMPARE(tree.oddIsLink, odd == QLatin1String("link"));
        }

        QMap<QString, QString> sums;
        program_folder::forEachChecksum(work.path().toStdString(), tree.files,
            [&](const std::string& file, const std::string& sum) {
                sums.insert(QString::fromStdString(file), QString::fromStdString(sum));
                return true;
            });
        QCOMPARE(sums.size(), files.size());
        for (const QString& file : files)
            QCOMPARE(sums.value(file),
                QString::fromStdString(program_folder::sha256Of(top.filePath(file).toStdString())));
    }

    // A stick whose driver loses what a folder holds when it renames the
    // folder (fusefat, a FUSE driver for FAT, does): the backup, empty
    // under its name, is told and deleted, and no folder named as a backup
    // is left that is none.
    void backupOntoADiskThatLosesWhatItRenames()
    {
        QTemporaryDir home;
        School school(home.path());
        QProcessEnvironment env = school.environment();
        badRenamesUnder(env, school.usb());
        const QMap<QString, QByteArray> data = filesUnder(school.data());

        const ToolRun run = school.run({ school.usb() }, env);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Nothing was backed up: "))
                && run.err.contains(QStringLiteral("lost what it held when it was given that name"))
                && run.err.contains(QStringLiteral("Mount the stick with the system's own driver")),
            qPrintable(run.described()));
        QCOMPARE(school.backups(), QStringList());
        QCOMPARE(filesUnder(school.data()), data);
    }

    // A disk whose driver loses what a folder holds when it renames the
    // folder (fusefat does) never sees the school's data renamed: the
    // restore finds it out first, with a probe folder of its own beside the
    // data folder, wherever a link leads it, and refuses with the data as it
    // was and nothing of its own left there.
    void restoreOntoADiskThatLosesWhatItRenames_data()
    {
        QTest::addColumn<bool>("linked"); // data_folder leads to a folder on another disk
        QTest::newRow("the program folder on such a disk") << false;
        QTest::newRow("data_folder a link to a folder on such a disk") << true;
    }
    void restoreOntoADiskThatLosesWhatItRenames()
    {
        QFETCH(bool, linked);
        QTemporaryDir home;
        School school(home.path());
        QString disk = school.folder();
        QString dataName = QStringLiteral("data_folder");
        if (linked) {
            disk = home.filePath(QStringLiteral("stick"));
            dataName = QStringLiteral("school");
            QVERIFY(QDir().mkpath(disk));
            const QString moved = QDir(disk).filePath(dataName);
            QVERIFY(QDir().rename(school.data(), moved));
            QVERIFY(
                QFile::link(moved, QDir(school.folder()).filePath(QStringLiteral("data_folder"))));
        }
        QVERIFY(school.run({ school.usb() }).exitCode == 0);
        const QString backup = QDir(school.usb()).filePath(school.backups().value(0));
        addStudent(school.data(QStringLiteral("vardelio.db")), QStringLiteral("2"));
        const QMap<QString, QByteArray> since = filesUnder(school.data());
        QProcessEnvironment env = school.environment();
        badRenamesUnder(env, disk);

        const ToolRun run = school.run({ QStringLiteral("--restore"), backup }, env);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("Nothing was changed: ") + disk
                     + QStringLiteral(" lies on a disk whose driver loses what a folder holds when "
                                      "it renames the folder"))
                && run.err.contains(QStringLiteral("Mount the disk with the system's own driver")),
            qPrintable(run.described()));
        QVERIFY2(!run.out.contains(QStringLiteral("Put back")), qPrintable(run.described()));
        QCOMPARE(filesUnder(school.data()), since);
        QCOMPARE(QDir(disk).entryList({ QLatin1Char('.') + dataName + QStringLiteral(".*"),
                                          dataName + QStringLiteral(".before-restore-*") },
                     QDir::AllEntries | QDir::Hidden),
            QStringList());
    }

    // A restore cut off before its copy took the data folder's name, on a
    // disk whose driver loses what a renamed folder holds (a stick cut off
    // mid-restore, opened again through fusefat): the next run finishes it
    // only through the disk's rename check, which refuses, and the data
    // folder never comes out empty, nor a new school made.
    void cutOffRestoreIsNotFinishedOnADiskThatLosesWhatItRenames_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("then the maker") << "maker";
        QTest::newRow("then put back again") << "restore";
    }
    void cutOffRestoreIsNotFinishedOnADiskThatLosesWhatItRenames()
    {
        QFETCH(QString, next);
        QTemporaryDir pristine;
        BackedUpSchool school(pristine.filePath(QStringLiteral("home")));
        restoreKilledAtItsLastRename(school, school.backupName());
        if (QTest::currentTestFailed())
            return;
        const QString backupName = school.backupName();
        const QMap<QString, QByteArray>& backedUp = school.backedUp();
        const QMap<QString, QByteArray>& current = school.since();
        const QString copy
            = QDir(school.folder()).filePath(QStringLiteral(".data_folder.restored"));
        const QString aside = QDir(school.folder()).filePath(school.keptAside().value(0));
        QProcessEnvironment env = school.environment();
        badRenamesUnder(env, school.folder());

        const ToolRun run = next == QLatin1String("maker")
            ? testing::runTool(
                QStringLiteral(TOOLS_FOR_TESTS "/vardelio-makedb"), { school.folder() }, env)
            : school.run(
                { QStringLiteral("--restore"), QDir(school.usb()).filePath(backupName) }, env);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Nothing was done: ") + school.folder()
                     + QStringLiteral(" lies on a disk whose driver loses what a folder holds"))
                && run.err.contains(aside),
            qPrintable(run.described()));
        QVERIFY2(
            !run.out.contains(QLatin1String("First administrator")), qPrintable(run.described()));
        QVERIFY(!QFileInfo::exists(school.data()));
        QCOMPARE(filesUnder(copy), backedUp);
        QCOMPARE(filesUnder(aside), current);
    }

    // A driver that keeps the probe whole and loses the school's data when
    // the restore renames its copy into place: the restore looks at what it
    // put in place under its final name, as a backup does, fails saying
    // where the data lies, and the next run makes no new school.
    void restoreLookedAtUnderItsFinalName()
    {
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString backup = school.backup();
        const QMap<QString, QByteArray>& current = school.since();
        QProcessEnvironment env = school.environment();
        preload(env, QStringLiteral(BAD_DISK_LIBRARY));
        env.insert(
            QStringLiteral("VARDELIO_TEST_BAD_RENAMES_ONTO"), QDir::cleanPath(school.data()));

        const ToolRun run = school.run({ QStringLiteral("--restore"), backup }, env);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QDir::cleanPath(school.data())
                     + QStringLiteral(" lost what it held when it was given that name")),
            qPrintable(run.described()));
        QCOMPARE(school.keptAside().size(), 1);
        const QString aside = QDir(school.folder()).filePath(school.keptAside().value(0));
        QVERIFY2(run.err.contains(aside), qPrintable(run.described()));
        QCOMPARE(filesUnder(aside), current);

        const ToolRun made = testing::runTool(QStringLiteral(TOOLS_FOR_TESTS "/vardelio-makedb"),
            { school.folder() }, school.environment());
        QVERIFY2(made.exitCode != 0 && !made.out.contains(QLatin1String("First administrator"))
                && made.err.contains(QStringLiteral("mv -T '") + aside + QLatin1Char('\'')),
            qPrintable(made.described()));
    }

    // data_folder a link (the school's data on another disk), or a chain of
    // two (data_folder -> disk/current -> disk/school), a restore cut off at
    // its last rename and its copy of the backup deleted since: the link
    // leads nowhere, and every caller looks beside where the whole chain
    // leads, says where the school's data lies with the commands that put it
    // back, and that the link must stay; none makes a new school. The
    // commands work. With the restore's record gone too (as a school renamed
    // away by hand beside an earlier restore's copy leaves it), no record
    // names that copy: it is named as a copy to look into but not offered,
    // the link is told to lead to a folder that is not there, and nothing is
    // made or moved.
    void linkedCutOffRestoreMakesNoNewSchool_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<bool>("chain");
        QTest::addColumn<bool>("recordGone");
        for (const char* caller : { "maker", "refresh", "backup", "program" }) {
            QTest::newRow(caller) << QString::fromLatin1(caller) << false << false;
            QTest::addRow("%s, through a chain of two links", caller)
                << QString::fromLatin1(caller) << true << false;
        }
        for (const char* caller : { "maker", "refresh", "backup", "program" })
            QTest::addRow("%s, the record gone too", caller)
                << QString::fromLatin1(caller) << false << true;
    }
    void linkedCutOffRestoreMakesNoNewSchool()
    {
        QFETCH(QString, caller);
        QFETCH(bool, chain);
        QFETCH(bool, recordGone);
        QTemporaryDir pristine;
        School school(pristine.filePath(QStringLiteral("home")));
        const QString disk = QDir(school.home()).filePath(QStringLiteral("disk"));
        const QString data = QDir(disk).filePath(QStringLiteral("school"));
        QVERIFY(QDir().mkpath(disk));
        QVERIFY(QDir().rename(school.data(), data));
        const QString link = QDir::cleanPath(school.data());
        // Relative, so that the copy of the home a trial run takes leads to
        // its own copy.
        if (chain) {
            QVERIFY(QFile::link(
                QStringLiteral("school"), QDir(disk).filePath(QStringLiteral("current"))));
            QVERIFY(QFile::link(QStringLiteral("../disk/current"), link));
        } else {
            QVERIFY(QFile::link(QStringLiteral("../disk/school"), link));
        }
        QVERIFY(school.run({ school.usb() }).exitCode == 0);
        const QString backupName = school.backups().value(0);
        addStudent(QDir(data).filePath(QStringLiteral("vardelio.db")), QStringLiteral("2"));
        const QMap<QString, QByteArray> current = filesUnder(data);
        restoreKilledAtItsLastRename(school, backupName, data);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QDir(QDir(disk).filePath(QStringLiteral(".school.restored"))).removeRecursively());
        if (recordGone)
            QVERIFY(QFile::remove(QDir(disk).filePath(QStringLiteral(".school.restore-record"))));
        const QString aside = QDir(disk).filePath(
            QDir(disk)
                .entryList({ QStringLiteral("school.before-restore-*") }, QDir::Dirs)
                .value(0));
        const QStringList onDisk
            = QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        int exitCode = 0;
        const QString said = runAs(school, caller, &exitCode);
        QVERIFY2(exitCode != 0, qPrintable(said));
        QVERIFY2(!said.contains(QLatin1String("First administrator")), qPrintable(said));
        QVERIFY(!QFileInfo::exists(data));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(
            QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), onDisk);
        QCOMPARE(filesUnder(aside), current);
        const QString putBack
            = QStringLiteral("mv -T '") + aside + QStringLiteral("' '") + data + QLatin1Char('\'');
        if (recordGone) {
            // The copy is named for the school to look into, never offered.
            QVERIFY2(said.contains(QLatin1String("which is not there in "))
                    || said.contains(QStringLiteral("رابط إلى مجلد ليس موجوداً في")),
                qPrintable(said));
            QVERIFY2(said.contains(aside) && commandLines(said).isEmpty(), qPrintable(said));
        } else {
            QVERIFY2(!said.contains(QLatin1String("not a folder that can be reached")),
                qPrintable(said));
            // The link named as what must stay, in the tools' words or the
            // program's.
            QVERIFY2(said.contains(QStringLiteral("Do not delete or change the link ") + link)
                    || (said.contains(QStringLiteral("لا تحذف الرابط")) && said.contains(link)),
                qPrintable(said));
            QVERIFY2(commandLines(said).contains(putBack), qPrintable(said));
        }

        QProcess shell;
        shell.start(QStringLiteral("bash"), { QStringLiteral("-ec"), putBack });
        QVERIFY(shell.waitForFinished(60000));
        QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0,
            shell.readAllStandardError().constData());
        const QString again = runAs(school, caller, &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(again));
        QVERIFY2(!again.contains(QLatin1String("First administrator")), qPrintable(again));
        QCOMPARE(filesUnder(data), current);
    }

    // Putting a backup back holds the guard of the school's data from its
    // check until the copy is in place: stopped at its moments in between,
    // the guard of the data folder, and of the copy once it is made, says
    // that this restore holds it, so that no program opens the data
    // meanwhile.
    void restoreHoldsTheGuardUntilTheCopyIsInPlace_data()
    {
        QTest::addColumn<QString>("moment"); // the step it is stopped before
        QTest::newRow("while the copy is written")
            << "^write .*/\\.data_folder\\.restoring/vardelio\\.db$";
        QTest::newRow("before the compared copy is named whole")
            << "^rename\\w* .*/\\.data_folder\\.restored <- .*/\\.data_folder\\.restoring$";
        QTest::newRow("before the data folder is set aside")
            << "^rename\\w* .*/data_folder\\.before-restore-[0-9-]+ <- .*/data_folder$";
    }
    void restoreHoldsTheGuardUntilTheCopyIsInPlace()
    {
        QFETCH(QString, moment);
        namespace pf = program_folder;
        QTemporaryDir pristine;
        const QString scenario = pristine.filePath(QStringLiteral("home"));
        BackedUpSchool school(scenario);
        const QString backupName = school.backupName();
        const QMap<QString, QByteArray>& backedUp = school.backedUp();
        const int n = stepOfAWholeRestore(scenario, backupName, moment);
        QVERIFY2(n > 0, qPrintable(moment));

        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        QProcessEnvironment env = school.environment();
        steps.addTo(env, 0, n);
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(school.tool(),
            { QStringLiteral("--restore"), QDir(school.usb()).filePath(backupName) });
        QVERIFY(tool.waitForStarted());
        const qint64 pid = tool.processId();
        QTRY_VERIFY_WITH_TIMEOUT(isStopped(pid) || tool.state() == QProcess::NotRunning, 120000);
        QVERIFY2(isStopped(pid), qPrintable(tool.readAllStandardError()));
        const QString data = QDir::cleanPath(school.data());
        for (const QString& folder :
            { data, QDir(school.folder()).filePath(QStringLiteral(".data_folder.restoring")),
                QDir(school.folder()).filePath(QStringLiteral(".data_folder.restored")) }) {
            if (folder != data && !QFileInfo::exists(folder))
                continue;
            const auto holder = pf::DataGuard::holderOf(folder.toStdString());
            QVERIFY2(
                holder && holder->known && holder->work == pf::Work::Restore && holder->pid == pid,
                qPrintable(folder
                    + QStringLiteral(" is not guarded by the restore, stopped before ")
                    + steps.step(n)));
        }
        ::kill(pid_t(pid), SIGCONT);
        QVERIFY(tool.waitForFinished(120000));
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
            tool.readAllStandardError().constData());
        QCOMPARE(filesUnder(school.data()), backedUp);
    }

    // A restore cut off at its last step, the copy about to take the data
    // folder's name, while something made the data folder again (a mkdir,
    // an earlier version): whatever runs next puts the backup's copy in
    // place of the empty folder, and never takes the data for as it was nor
    // makes a new school over the one set aside.
    void restoreCutOffWhileTheDataFolderIsMadeAgain_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("the backup tool") << "backup";
        QTest::newRow("the database maker") << "maker";
    }
    void restoreCutOffWhileTheDataFolderIsMadeAgain()
    {
        QFETCH(QString, next);
        QTemporaryDir pristine;
        const QString scenario = pristine.filePath(QStringLiteral("home"));
        BackedUpSchool school(scenario);
        const QString backupName = school.backupName();
        const QMap<QString, QByteArray>& backedUp = school.backedUp();
        const QMap<QString, QByteArray>& before = school.since();
        const int n = stepOfAWholeRestore(scenario, backupName,
            QStringLiteral("^rename\\w* .*/data_folder <- .*/\\.data_folder\\.restored$"));
        QVERIFY(n > 0);

        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        QProcessEnvironment env = school.environment();
        steps.addTo(env, 0, n);
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(school.tool(),
            { QStringLiteral("--restore"), QDir(school.usb()).filePath(backupName) });
        QVERIFY(tool.waitForStarted());
        const qint64 pid = tool.processId();
        QTRY_VERIFY_WITH_TIMEOUT(isStopped(pid) || tool.state() == QProcess::NotRunning, 120000);
        QVERIFY2(isStopped(pid), qPrintable(tool.readAllStandardError()));
        QVERIFY(QDir().mkpath(school.data()));
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(tool.waitForFinished(120000));

        const ToolRun after = next == QLatin1String("backup")
            ? school.run({ school.usb() })
            : testing::runTool(QStringLiteral(TOOLS_FOR_TESTS "/vardelio-makedb"),
                { school.folder() }, school.environment());
        QVERIFY2(after.exitCode == 0, qPrintable(after.described()));
        QVERIFY2(after.out.contains(QLatin1String("Finished putting back a backup"))
                && !after.out.contains(QLatin1String("is as it was"))
                && !after.out.contains(QLatin1String("First administrator")),
            qPrintable(after.described()));
        QCOMPARE(filesUnder(school.data()), backedUp);
        QCOMPARE(school.keptAside().size(), 1);
        QCOMPARE(filesUnder(QDir(school.folder()).filePath(school.keptAside().first())), before);
    }

    // A restore cut off at its last step, the data folder set aside and the
    // backup's copy about to take its name, and then what a school may do:
    // make the data folder again and put a file there, follow the advice to
    // delete the backup's copy, delete only the copy, or only the record.
    // Whatever runs next (the database maker, the refresh of run.sh, the
    // program's start) makes no new school while the school's data lies set
    // aside: it changes nothing, says where the data lies (what the school
    // had, the backup's data) with the commands that put it back, and offers
    // to delete the backup's copy only where the data folder holds a
    // database of its own. The commands it gives put the school back, or
    // keep what the data folder holds, and the next run goes on. The copy
    // set aside is offered only as the restore's record names it.
    void cutOffRestoreMakesNoNewSchool_data()
    {
        QTest::addColumn<QString>("after"); // what the school did after the cut
        QTest::addColumn<QString>("caller");
        const char* const afters[] = {
            "made again holding a file",
            "made again holding a file, then the backup's copy deleted",
            "the backup's copy deleted",
            "made again holding a file, then the record deleted",
            "made again holding a database of its own",
            "made again holding a database of its own, kept",
        };
        for (const char* after : afters) {
            for (const char* caller : { "maker", "refresh", "program" })
                QTest::addRow("%s; %s", after, caller)
                    << QString::fromLatin1(after) << QString::fromLatin1(caller);
        }
    }
    void cutOffRestoreMakesNoNewSchool()
    {
        QFETCH(QString, after);
        QFETCH(QString, caller);
        QTemporaryDir pristine;
        BackedUpSchool school(pristine.filePath(QStringLiteral("home")));
        restoreKilledAtItsLastRename(school, school.backupName());
        if (QTest::currentTestFailed())
            return;
        const QString backupName = school.backupName();
        const QMap<QString, QByteArray>& backedUp = school.backedUp();
        const QMap<QString, QByteArray>& current = school.since();

        const QString data = QDir::cleanPath(school.data());
        const QString aside = QDir(school.folder()).filePath(school.keptAside().value(0));
        const QString copy
            = QDir(school.folder()).filePath(QStringLiteral(".data_folder.restored"));
        const QString record
            = QDir(school.folder()).filePath(QStringLiteral(".data_folder.restore-record"));
        const QByteArray recorded = bytesOf(record);
        if (after.startsWith(QLatin1String("made again holding a file")))
            writeFile(QDir(data).filePath(QStringLiteral("notes.txt")), "made since");
        if (after.contains(QLatin1String("a database of its own"))) {
            QVERIFY(QDir().mkpath(data));
            QVERIFY(
                QFile::copy(QDir(school.usb())
                                .filePath(backupName + QStringLiteral("/data_folder/vardelio.db")),
                    QDir(data).filePath(QStringLiteral("vardelio.db"))));
        }
        if (after.contains(QLatin1String("the backup's copy deleted")))
            QVERIFY(QDir(copy).removeRecursively());
        if (after.contains(QLatin1String("the record deleted")))
            QVERIFY(QFile::remove(record));
        const bool copyKept = QFileInfo::exists(copy);
        const bool recordKept = QFileInfo::exists(record);
        const bool dataFolderMade = QFileInfo::exists(data);
        const QMap<QString, QByteArray> madeAgain = filesUnder(data);

        int exitCode = 0;
        const QString said = runAs(school, caller, &exitCode);

        // Nothing changed, no new school.
        QVERIFY2(exitCode != 0, qPrintable(said));
        QVERIFY2(!said.contains(QLatin1String("First administrator")), qPrintable(said));
        QCOMPARE(QFileInfo::exists(data), dataFolderMade);
        QCOMPARE(filesUnder(data), madeAgain);
        QCOMPARE(filesUnder(aside), current);
        QCOMPARE(QFileInfo::exists(copy), copyKept);
        if (copyKept)
            QCOMPARE(filesUnder(copy), backedUp);
        QCOMPARE(QFileInfo::exists(record), recordKept);
        if (recordKept)
            QCOMPARE(bytesOf(record), recorded);

        // Where the school's data lies, and the commands that put it back:
        // what the school had, as the restore's record names it; without the
        // record, nothing tells that copy from an earlier restore's, and the
        // backup's copy alone is offered.
        QCOMPARE(said.contains(aside), recordKept);
        const QString quotedData = QLatin1Char('\'') + data + QLatin1Char('\'');
        const QString putBack = QStringLiteral("mv -T '") + (recordKept ? aside : copy)
            + QStringLiteral("' ") + quotedData;
        const QStringList commands = commandLines(said);
        QVERIFY2(commands.contains(putBack), qPrintable(said));
        QVERIFY2(!copyKept
                || (said.contains(copy)
                    && commands.contains(
                        QStringLiteral("mv -T '") + copy + QStringLiteral("' ") + quotedData)),
            qPrintable(said));
        const QString clearWay = QStringLiteral("mv -T ") + quotedData + QStringLiteral(" '") + data
            + (madeAgain.contains(QStringLiteral("vardelio.db")) ? QStringLiteral(".made-again-")
                                                                 : QStringLiteral(".empty-"));
        QStringList clearing;
        for (const QString& command : commands) {
            if (command.startsWith(clearWay))
                clearing << command;
        }
        QCOMPARE(!clearing.isEmpty(), dataFolderMade);
        // The backup's copy is offered for deletion only beside a database
        // of the data folder's own: otherwise it may be all the school has.
        const bool offered = said.contains(QStringLiteral("rm -r '") + copy + QLatin1Char('\''));
        QVERIFY2(!said.contains(QStringLiteral("delete ") + copy), qPrintable(said));
        QVERIFY2(offered == (copyKept && madeAgain.contains(QStringLiteral("vardelio.db"))),
            qPrintable(said));

        // What the school had, put back with the commands given; or what the
        // data folder holds now kept, the backup's copy deleted as offered.
        const bool keep = after.endsWith(QLatin1String(", kept"));
        QStringList run = clearing.mid(0, 1) + QStringList { putBack };
        if (keep) {
            QVERIFY(offered);
            run = commands.filter(QRegularExpression(QStringLiteral("^rm -r ")));
            QCOMPARE(run.size(), 1);
        }
        QProcess shell;
        shell.start(QStringLiteral("bash"), { QStringLiteral("-ec"), run.join('\n') });
        QVERIFY(shell.waitForFinished(60000));
        QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0,
            shell.readAllStandardError().constData());
        // The restore's record goes with the backup's copy, so that nothing
        // is left for the settling to take for a restore still to confirm.
        if (keep)
            QVERIFY(!QFileInfo::exists(record));
        const QString again = runAs(school, caller, &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(again));
        QVERIFY2(!again.contains(QLatin1String("First administrator")), qPrintable(again));
        if (keep) {
            QCOMPARE(filesUnder(data), madeAgain);
            QCOMPARE(filesUnder(aside), current);
            return;
        }
        QCOMPARE(filesUnder(data), recordKept ? current : backedUp);
        if (dataFolderMade)
            QCOMPARE(filesUnder(clearing.first().section(QLatin1Char('\''), 3, 3)), madeAgain);
    }

    // A restore whose last rename does not give the data folder what the
    // backup's copy held: a driver that loses a file of it, or one that
    // reports the rename done and does not do it. The restore says where the
    // data lies, never a bare "No such file or directory". Whatever runs next
    // confirms the data folder against the backup's list before it lets the
    // restore's record go: one that lost a file is never kept as the
    // school's data, it is told with where the school's data lies and the
    // commands that put it back, which work, and the backup then goes back
    // whole; a copy the rename left where it was is put in place.
    // A cut restore's copy that the next run puts in place is confirmed
    // against the backup's list after that run's own rename too: a driver
    // that loses a file there leaves nothing kept as the school's data, and
    // the run says where the school's data lies.
    void copyPutInPlaceBySettlingIsConfirmed()
    {
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString data = QDir::cleanPath(school.data());
        QProcessEnvironment env = school.environment();
        preload(env, QStringLiteral(BAD_DISK_LIBRARY));
        env.insert(QStringLiteral("VARDELIO_TEST_BAD_RENAMES_ONTO"), data);
        env.insert(QStringLiteral("VARDELIO_TEST_BAD_RENAME_UNDONE"), QStringLiteral("1"));
        const ToolRun restore = school.run({ QStringLiteral("--restore"), school.backup() }, env);
        QCOMPARE(restore.exitCode, 1);
        QVERIFY(!QFileInfo::exists(data));
        QCOMPARE(school.keptAside().size(), 1);
        const QString aside = QDir(school.folder()).filePath(school.keptAside().first());

        env.remove(QStringLiteral("VARDELIO_TEST_BAD_RENAME_UNDONE"));
        env.insert(QStringLiteral("VARDELIO_TEST_BAD_RENAME_LOSES"), QStringLiteral("shear.gif"));
        const ToolRun next = school.run({ school.usb() }, env);
        QVERIFY2(next.exitCode != 0, qPrintable(next.described()));
        QVERIFY2(next.err.contains(aside) && next.err.contains(QStringLiteral("shear.gif")),
            qPrintable(next.described()));
        QCOMPARE(filesUnder(aside), school.since());
        QCOMPARE(school.backups().size(), 1);
    }

    void restoreWhoseLastRenameFailsIsNeverKept_data()
    {
        QTest::addColumn<bool>("loses"); // a file lost; otherwise the rename not done
        QTest::addColumn<QString>("caller");
        for (const char* caller : { "refresh", "maker", "backup", "restore", "program" }) {
            QTest::addRow("a file lost, then %s", caller) << true << QString::fromLatin1(caller);
            QTest::addRow("the rename not done, then %s", caller)
                << false << QString::fromLatin1(caller);
        }
    }
    void restoreWhoseLastRenameFailsIsNeverKept()
    {
        QFETCH(bool, loses);
        QFETCH(QString, caller);
        QTemporaryDir home;
        BackedUpSchool school(home.path());
        const QString data = QDir::cleanPath(school.data());
        QProcessEnvironment env = school.environment();
        preload(env, QStringLiteral(BAD_DISK_LIBRARY));
        env.insert(QStringLiteral("VARDELIO_TEST_BAD_RENAMES_ONTO"), data);
        if (loses)
            env.insert(
                QStringLiteral("VARDELIO_TEST_BAD_RENAME_LOSES"), QStringLiteral("shear.gif"));
        else
            env.insert(QStringLiteral("VARDELIO_TEST_BAD_RENAME_UNDONE"), QStringLiteral("1"));

        const ToolRun restore = school.run({ QStringLiteral("--restore"), school.backup() }, env);
        QCOMPARE(restore.exitCode, 1);
        QCOMPARE(school.keptAside().size(), 1);
        const QString aside = QDir(school.folder()).filePath(school.keptAside().first());
        QCOMPARE(filesUnder(aside), school.since());
        QVERIFY2(restore.err.contains(aside) && restore.err.contains(school.backup())
                && !restore.err.contains(QLatin1String("No such file or directory")),
            qPrintable(restore.described()));
        QMap<QString, QByteArray> incomplete = school.backedUp();
        incomplete.remove(QStringLiteral("shear.gif"));
        if (loses)
            QCOMPARE(filesUnder(data), incomplete);
        else
            QVERIFY(!QFileInfo::exists(data));

        int exitCode = 0;
        const QString said = runAs(school, caller, &exitCode);
        QVERIFY2(!said.contains(QLatin1String("First administrator")), qPrintable(said));
        QCOMPARE(filesUnder(aside), school.since());
        if (!loses) {
            // The copy, whole, is put in place by the next run.
            QVERIFY2(exitCode == 0, qPrintable(said));
            QVERIFY2(caller == QLatin1String("program")
                    || said.contains(QLatin1String("Finished putting back a backup")),
                qPrintable(said));
            QCOMPARE(filesUnder(data), school.backedUp());
            return;
        }
        QVERIFY2(exitCode != 0, qPrintable(said));
        QCOMPARE(filesUnder(data), incomplete);
        QVERIFY2(
            said.contains(aside) && said.contains(QStringLiteral("shear.gif")), qPrintable(said));
        const QStringList commands = commandLines(said);
        const QString quotedData = QLatin1Char('\'') + data + QLatin1Char('\'');
        const QStringList clearing = commands.filter(QRegularExpression(
            QStringLiteral("^mv -T %1 '%2\\.incomplete-[0-9-]+'$")
                .arg(QRegularExpression::escape(quotedData), QRegularExpression::escape(data))));
        const QString putBack
            = QStringLiteral("mv -T '") + aside + QStringLiteral("' ") + quotedData;
        QVERIFY2(clearing.size() == 1 && commands.contains(putBack), qPrintable(said));

        QProcess shell;
        shell.start(QStringLiteral("bash"),
            { QStringLiteral("-ec"), (clearing + QStringList { putBack }).join('\n') });
        QVERIFY(shell.waitForFinished(60000));
        QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0,
            shell.readAllStandardError().constData());
        const QString again = runAs(school, caller, &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(again));
        if (caller == QLatin1String("restore")) {
            QCOMPARE(filesUnder(data), school.backedUp());
            return;
        }
        QCOMPARE(filesUnder(data), school.since());
        const ToolRun restored = school.run({ QStringLiteral("--restore"), school.backup() });
        QVERIFY2(restored.exitCode == 0, qPrintable(restored.described()));
        QCOMPARE(filesUnder(data), school.backedUp());
    }

    // A restore killed while it checks the disk with a probe folder of its
    // own beside the data folder leaves the probe there, under its first name
    // or the one it is renamed to: whatever runs next deletes it, the school
    // left as it was (a restore deletes it as it checks the disk again).
    void renameProbeLeftIsDeletedByWhateverRunsNext_data()
    {
        QTest::addColumn<QString>("left"); // the probe's name when the restore was killed
        QTest::addColumn<QString>("caller");
        for (const char* caller : { "refresh", "maker", "backup", "program" }) {
            QTest::addRow("%s, killed before the probe is renamed", caller)
                << ".data_folder.rename-probe" << QString::fromLatin1(caller);
            QTest::addRow("%s, killed once it is renamed", caller)
                << ".data_folder.rename-probe.renamed" << QString::fromLatin1(caller);
        }
    }
    void renameProbeLeftIsDeletedByWhateverRunsNext()
    {
        QFETCH(QString, left);
        QFETCH(QString, caller);
        QTemporaryDir pristine;
        BackedUpSchool school(pristine.filePath(QStringLiteral("home")));
        const QString probe = QDir(school.folder()).filePath(left);
        // Killed as it reads the probe's file back under the renamed name, or
        // as it renames it.
        const int n = stepOfAWholeRestore(school.home(), school.backupName(),
            left.endsWith(QLatin1String(".renamed"))
                ? QStringLiteral("^\\w+ .*/\\.data_folder\\.rename-probe\\.renamed/probe$")
                : QStringLiteral("^rename\\w* .*/\\.data_folder\\.rename-probe\\.renamed <- "));
        QVERIFY(n > 0);
        restoreKilledAt(school, school.backupName(), n);
        QVERIFY(QFileInfo::exists(probe));
        QCOMPARE(filesUnder(school.data()), school.since());

        int exitCode = 0;
        const QString said = runAs(school, caller, &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(said));
        QCOMPARE(school.workLeftBeside(), QStringList());
        QCOMPARE(filesUnder(school.data()), school.since());
    }

    // A data folder that several accounts share through a group: the
    // restored one keeps its owner, group and mode, and everything in it
    // gets what that folder gives what is made in it (the group's rights
    // and the group), so that the other accounts can still use the data.
    // One kept to its owner stays his alone; with no data folder, the
    // folder it lies in says.
    void restoreKeepsTheSharingOfWhatItReplaces_data()
    {
        QTest::addColumn<QString>("replaced");
        QTest::newRow("a data folder shared through a group") << "shared";
        QTest::newRow("a shared data folder of another account") << "another owner";
        QTest::newRow("a data folder kept to its owner") << "own";
        QTest::newRow("no data folder, in a folder shared through a group") << "none";
    }
    void restoreKeepsTheSharingOfWhatItReplaces()
    {
        QFETCH(QString, replaced);
        const gid_t group = anotherGroup();
        if (group == gid_t(-1))
            SKIP_OR_FAIL_IN_CI("This account belongs to no group other than its own.");
        const uid_t owner = replaced == QLatin1String("another owner") ? 65534 : ::geteuid();
        if (owner != ::geteuid() && ::geteuid() != 0)
            SKIP_OR_FAIL_IN_CI("Only root may give a folder to another account.");
        QTemporaryDir home;
        School school(home.path());
        writeFile(school.data(QStringLiteral("letters/2024-01-02.dotx")), "a template in a folder");
        QVERIFY(school.run({ school.usb() }).exitCode == 0);
        const QString backup = QDir(school.usb()).filePath(school.backups().value(0));
        const QMap<QString, QByteArray> backedUp
            = filesUnder(QDir(backup).filePath(QStringLiteral("data_folder")));
        addStudent(school.data(QStringLiteral("vardelio.db")), QStringLiteral("2"));
        const QByteArray data = QFile::encodeName(QDir::cleanPath(school.data()));
        const QByteArray folder = QFile::encodeName(school.folder());
        Ownership top { ::geteuid(), ::getegid(), 0700 };
        Ownership inside { ::geteuid(), ::getegid(), 0600 };
        if (replaced == QLatin1String("none")) {
            QVERIFY(QDir().rename(school.data(), home.filePath(QStringLiteral("elsewhere"))));
            QCOMPARE(::chown(folder.constData(), uid_t(-1), group), 0);
            QCOMPARE(::chmod(folder.constData(), 02770), 0);
            top = { ::geteuid(), group, 02770 };
            inside = { ::geteuid(), group, 0660 };
        } else if (replaced == QLatin1String("own")) {
            QCOMPARE(::chmod(data.constData(), 0700), 0);
        } else {
            QCOMPARE(::chown(data.constData(), owner, group), 0);
            QCOMPARE(::chmod(data.constData(), 02770), 0);
            top = { owner, group, 02770 };
            inside = { owner, group, 0660 };
        }

        const ToolRun restore = school.run({ QStringLiteral("--restore"), backup });
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.described()));
        QCOMPARE(filesUnder(school.data()), backedUp);
        const QString problem = ownershipProblem(QDir::cleanPath(school.data()), top, inside);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
