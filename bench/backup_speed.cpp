// Times a backup of the school's data with vardelio-backup, checking it
// (--check) and putting it back (--restore), each against what no such step
// can go below: for the backup, `cp -a` of the data folder, `sha256sum` of
// every file of the copy and one `sync`; for the check, `sha256sum -c` of
// the backup's list; for the restore, `cp -a` of the backup's data folder
// beside the data folder, `sha256sum -c` of the backup's list against the
// copy, one `sync`, and the two renames that set the data folder aside and
// put the copy in its place. Each and its floor run in turn (backup, floor,
// backup …) on two data
// folders made for the bench in a temporary folder, each in a program folder
// with the delivered database: about 300 MB in few files (three of 80 MB and
// 3,000 of 20 KB in 30 folders), and 20,000 files of 4 KB in 40 folders.
// Prints each one's times, the ratio of their medians, the processor time
// each spent in its own code and in the kernel, and what each step read
// (/proc/<pid>/io); it asserts nothing.
//
//   bench_backup_speed [runs] [folder]   (default 5 runs of each, in $TMPDIR)
//
// The folder (on the disk to be measured) holds the data and the copies;
// everything is deleted at the end. Each run starts with the disk synced
// and what it reads in the page cache, as a backup right after the day's
// work finds it. Each restore finds the data folder changed since the
// backup (a letter written since), as one put back for a reason does.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The files of a data folder, besides the database.
struct Shape
{
    const char* name;
    int largeFiles;
    qint64 largeSize;
    int smallFolders;
    int smallPerFolder;
    qint64 smallSize;

    qint64 bytes() const
    {
        return largeFiles * largeSize + qint64(smallFolders) * smallPerFolder * smallSize;
    }
    int files() const { return largeFiles + smallFolders * smallPerFolder; }
};

const Shape kShapes[] = {
    { "300 MB in few files", 3, 80 << 20, 30, 100, 20 << 10 },
    { "20,000 small files", 0, 0, 40, 500, 4 << 10 },
};

struct Figures
{
    std::vector<double> seconds;
    double at(double fraction) const
    {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::size_t(fraction * double(sorted.size() - 1) + 0.5)];
    }
    void print(const char* name) const
    {
        std::printf("%-48s median %6.2f s   min %6.2f   max %6.2f   (%zu runs)\n", name, at(0.5),
            at(0), at(1), seconds.size());
    }
};

// Bytes that do not compress and differ from file to file.
bool writeFileOf(const QString& path, qint64 size, quint64 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::vector<quint64> block(1 << 16);
    quint64 state = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (qint64 written = 0; written < size;) {
        for (quint64& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const qint64 part = std::min<qint64>(size - written, qint64(block.size() * 8));
        if (file.write(reinterpret_cast<const char*>(block.data()), part) != part)
            return false;
        written += part;
    }
    return true;
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return false;
    }
    return true;
}

// The program folder of the bench: the backup tool, the delivered database
// and the files of the data folder.
bool layOut(const QDir& build, const QString& folder, const Shape& shape)
{
    if (!QFile::copy(build.filePath(QStringLiteral("vardelio-backup")),
            QDir(folder).filePath(QStringLiteral("vardelio-backup"))))
        return false;
    qputenv("VARDELIO_ADMIN_PASSWORD", "bench");
    if (!run(build.filePath(QStringLiteral("vardelio-makedb")), { folder }))
        return false;
    const QDir data(QDir(folder).filePath(QStringLiteral("data_folder")));
    quint64 seed = 1;
    data.mkpath(QStringLiteral("scans"));
    for (int i = 0; i < shape.largeFiles; ++i) {
        if (!writeFileOf(
                data.filePath(QStringLiteral("scans/scan-%1.pdf").arg(i)), shape.largeSize, seed++))
            return false;
    }
    for (int f = 0; f < shape.smallFolders; ++f) {
        const QString under = QStringLiteral("letters-%1").arg(f);
        data.mkpath(under);
        for (int i = 0; i < shape.smallPerFolder; ++i) {
            if (!writeFileOf(data.filePath(under + QStringLiteral("/letter-%1.docx").arg(i)),
                    shape.smallSize, seed++))
                return false;
        }
    }
    return run(QStringLiteral("sync"), {});
}

// Deletes what `folder` holds whose name starts with `start`.
void removeUnder(const QString& folder, const QString& start)
{
    for (const QString& name :
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!name.startsWith(start))
            continue;
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

// What a run of a program took: its time, its processor time in the
// program's own code and in the kernel (its children's included), and the
// bytes it read through read() and its like (rchar). Negative seconds when
// it failed.
struct Run
{
    double seconds = -1;
    double user = 0;
    double kernel = 0;
    long long bytesRead = 0;
};

double secondsOf(const timeval& time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// Runs `program` with `arguments` and waits for it to end.
Run timed(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> texts { QFile::encodeName(program) };
    for (const QString& argument : arguments)
        texts.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Run run;
    if (spawned != 0)
        return run;
    siginfo_t ended {};
    ::waitid(P_PID, id_t(pid), &ended, WEXITED | WNOWAIT);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Read while it lies ended but not yet reaped.
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (io.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : io.readAll().split('\n')) {
            if (line.startsWith("rchar:"))
                run.bytesRead = line.mid(6).trimmed().toLongLong();
        }
    }
    int status = 0;
    struct rusage usage
    {
    };
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return run;
    }
    run.seconds = seconds;
    run.user = secondsOf(usage.ru_utime);
    run.kernel = secondsOf(usage.ru_stime);
    return run;
}

// The floor of copying `from` to `to`: the copy, the checksum of each file
// of the copy, one sync.
const QString kFloorScript = QStringLiteral(
    "cp -a \"$1\" \"$2\" && cd \"$2\" && find . -type f -print0 | xargs -0 sha256sum "
    ">/dev/null && sync");

// The floor of putting the backup `$1` back into the program folder `$2`:
// the copy beside the data folder, its check against the backup's list, one
// sync, the data folder set aside and the copy put in its place.
const QString kRestoreFloorScript = QStringLiteral(
    "mkdir \"$2/.floor\" && cp -a \"$1/data_folder\" \"$2/.floor/\" && cd \"$2/.floor\" && "
    "sha256sum -c --quiet \"$1/SHA256SUMS\" && sync && "
    "mv \"$2/data_folder\" \"$2/data_folder.floor-aside\" && "
    "mv \"$2/.floor/data_folder\" \"$2/data_folder\"");

// The floor of checking the backup `$1`.
const QString kCheckFloorScript = QStringLiteral("cd \"$1\" && sha256sum -c --quiet SHA256SUMS");

// A step and its floor, run in turn.
struct Pair
{
    Figures step;
    Figures floor;
    Figures stepUser, stepKernel, floorUser, floorKernel;
    std::vector<double> ratios;
    long long bytesRead = 0;

    bool add(const Run& stepRun, const Run& floorRun, bool counted)
    {
        if (stepRun.seconds < 0 || floorRun.seconds < 0)
            return false;
        if (counted) {
            step.seconds.push_back(stepRun.seconds);
            floor.seconds.push_back(floorRun.seconds);
            stepUser.seconds.push_back(stepRun.user);
            stepKernel.seconds.push_back(stepRun.kernel);
            floorUser.seconds.push_back(floorRun.user);
            floorKernel.seconds.push_back(floorRun.kernel);
            ratios.push_back(stepRun.seconds / floorRun.seconds);
            bytesRead = stepRun.bytesRead;
        }
        return true;
    }
    void print(const char* stepName, const char* floorName, const char* read, qint64 bytes)
    {
        step.print(stepName);
        floor.print(floorName);
        std::sort(ratios.begin(), ratios.end());
        std::printf("  %s / floor: %.2f (medians), run by run %.2f to %.2f\n", stepName,
            step.at(0.5) / floor.at(0.5), ratios.front(), ratios.back());
        std::printf("  processor time (medians): %s %.2f s in its own code, %.2f s in the "
                    "kernel; floor %.2f s and %.2f s\n",
            stepName, stepUser.at(0.5), stepKernel.at(0.5), floorUser.at(0.5), floorKernel.at(0.5));
        std::printf("  %s %.0f MB (%.2f times the data)\n", read, double(bytesRead) / (1 << 20),
            double(bytesRead) / double(bytes));
    }
};

// Times the backup, the check and the restore of one data folder, `runs` times each
// after one run not counted.
bool measure(const QDir& build, const QString& work, const Shape& shape, int runs)
{
    const QString folder = QDir(work).filePath(QStringLiteral("school"));
    const QString copies = QDir(work).filePath(QStringLiteral("stick"));
    QDir().mkpath(folder);
    QDir().mkpath(copies);
    if (!layOut(build, folder, shape))
        return false;
    const QString data = QDir(folder).filePath(QStringLiteral("data_folder"));
    const QString tool = QDir(folder).filePath(QStringLiteral("vardelio-backup"));
    std::printf("\n%s: a data folder of %.0f MB in %d files", shape.name,
        double(shape.bytes()) / (1 << 20), shape.files() + 1);
    if (shape.largeFiles > 0)
        std::printf(" (%d of %lld MB, %d of %lld KB)", shape.largeFiles, shape.largeSize >> 20,
            shape.smallFolders * shape.smallPerFolder, shape.smallSize >> 10);
    else
        std::printf(
            " (%d of %lld KB)", shape.smallFolders * shape.smallPerFolder, shape.smallSize >> 10);
    std::printf(", in %s\n", qPrintable(work));

    Pair backups;
    for (int i = -1; i < runs; ++i) {
        run(QStringLiteral("sync"), {});
        const Run backup = timed(tool, { copies });
        run(QStringLiteral("sync"), {});
        const Run floor = timed(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), kFloorScript, QStringLiteral("sh"), data,
                QDir(copies).filePath(QStringLiteral("copy")) });
        if (!backups.add(backup, floor, i >= 0))
            return false;
        removeUnder(copies, QString());
    }
    backups.print(
        "backup", "floor: cp -a + sha256sum of the copy + sync", "the backup read", shape.bytes());

    // One backup to put back, over a data folder changed since.
    if (timed(tool, { copies }).seconds < 0)
        return false;
    const QString backup
        = QDir(copies).filePath(QDir(copies).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0));
    Pair checks;
    for (int i = -1; i < runs; ++i) {
        const Run check = timed(tool, { QStringLiteral("--check"), backup });
        const Run floor = timed(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), kCheckFloorScript, QStringLiteral("sh"), backup });
        if (!checks.add(check, floor, i >= 0))
            return false;
    }
    checks.print("check", "floor: sha256sum -c", "the check read", shape.bytes());

    Pair restores;
    QDir program(folder);
    for (int i = -1; i < runs; ++i) {
        writeFileOf(QDir(data).filePath(QStringLiteral("letter-written-since.docx")), 20 << 10,
            quint64(1000 + i));
        run(QStringLiteral("sync"), {});
        const Run restore = timed(tool, { QStringLiteral("--restore"), backup });
        removeUnder(folder, QStringLiteral("data_folder.before-restore-"));
        run(QStringLiteral("sync"), {});
        const Run floor = timed(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), kRestoreFloorScript, QStringLiteral("sh"), backup, folder });
        // The data folder as the restore left it, for the next run.
        if (!program.rename(QStringLiteral("data_folder"), QStringLiteral(".floor/data_folder"))
            || !program.rename(
                QStringLiteral("data_folder.floor-aside"), QStringLiteral("data_folder"))
            || !QDir(program.filePath(QStringLiteral(".floor"))).removeRecursively())
            return false;
        if (!restores.add(restore, floor, i >= 0))
            return false;
    }
    restores.print("restore", "floor: cp -a + sha256sum -c + sync + 2 renames", "the restore read",
        shape.bytes());
    QDir(folder).removeRecursively();
    QDir(copies).removeRecursively();
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QDir build(QCoreApplication::applicationDirPath());
    QTemporaryDir work(argc > 2
            ? QDir(QString::fromLocal8Bit(argv[2]))
                  .filePath(QStringLiteral("bench_backup_speed-XXXXXX"))
            : QDir::temp().filePath(QStringLiteral("bench_backup_speed-XXXXXX")));
    if (!work.isValid())
        return 1;
    for (const Shape& shape : kShapes) {
        if (!measure(build, work.path(), shape, runs))
            return 1;
    }
    return 0;
}
