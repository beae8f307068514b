// Times a backup of the school's data with vardelio-backup against what no
// backup can go below: `cp -a` of the data folder, `sha256sum` of every file
// of the copy, and `sync`. The two run in turn (backup, floor, backup …) on
// a data folder of about 300 MB made for the bench in a temporary folder: a
// program folder with the delivered database, three large files (80 MB each)
// and 3,000 small ones (20 KB each) in 30 folders. Prints each one's times,
// the ratio of their medians, and what the backup read (/proc/<pid>/io); it
// asserts nothing.
//
//   bench_backup_speed [runs] [folder]   (default 5 runs of each, in $TMPDIR)
//
// The folder (on the disk to be measured) holds the data and both copies;
// everything is deleted at the end. Each run starts with the disk synced
// and the data in the page cache, as a backup right after the day's work
// finds it.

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
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kLargeFiles = 3;
constexpr qint64 kLargeSize = 80 << 20;
constexpr int kSmallFolders = 30;
constexpr int kSmallPerFolder = 100;
constexpr qint64 kSmallSize = 20 << 10;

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
        std::printf("%-44s median %6.2f s   min %6.2f   max %6.2f   (%zu runs)\n", name, at(0.5),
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
bool layOut(const QDir& build, const QString& folder)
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
    for (int i = 0; i < kLargeFiles; ++i) {
        if (!writeFileOf(
                data.filePath(QStringLiteral("scans/scan-%1.pdf").arg(i)), kLargeSize, seed++))
            return false;
    }
    for (int f = 0; f < kSmallFolders; ++f) {
        const QString under = QStringLiteral("letters-%1").arg(f);
        data.mkpath(under);
        for (int i = 0; i < kSmallPerFolder; ++i) {
            if (!writeFileOf(data.filePath(under + QStringLiteral("/letter-%1.docx").arg(i)),
                    kSmallSize, seed++))
                return false;
        }
    }
    return run(QStringLiteral("sync"), {});
}

// Runs `program` with `arguments` and waits for it to end; the seconds it
// took, and the bytes it read through read() and its like (rchar, read while
// it lies ended but not yet reaped). Negative seconds when it failed.
double timed(const QString& program, const QStringList& arguments, long long* bytesRead = nullptr)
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
    if (spawned != 0)
        return -1;
    siginfo_t ended {};
    ::waitid(P_PID, id_t(pid), &ended, WEXITED | WNOWAIT);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (bytesRead) {
        QFile io(QStringLiteral("/proc/%1/io").arg(pid));
        if (io.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : io.readAll().split('\n')) {
                if (line.startsWith("rchar:"))
                    *bytesRead = line.mid(6).trimmed().toLongLong();
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return -1;
    }
    return seconds;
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
    const QString folder = QDir(work.path()).filePath(QStringLiteral("school"));
    const QString copies = QDir(work.path()).filePath(QStringLiteral("stick"));
    QDir().mkpath(folder);
    QDir().mkpath(copies);
    if (!layOut(build, folder))
        return 1;
    const QString data = QDir(folder).filePath(QStringLiteral("data_folder"));
    const QString tool = QDir(folder).filePath(QStringLiteral("vardelio-backup"));
    const qint64 bytes = kLargeFiles * kLargeSize + kSmallFolders * kSmallPerFolder * kSmallSize;
    std::printf("data folder: %.0f MB in %d files (%d of %lld MB, %d of %lld KB), in %s\n",
        double(bytes) / (1 << 20), kLargeFiles + kSmallFolders * kSmallPerFolder + 1, kLargeFiles,
        kLargeSize >> 20, kSmallFolders * kSmallPerFolder, kSmallSize >> 10,
        qPrintable(work.path()));

    // The floor: the copy, the checksum of each file of the copy, the sync.
    const QString floorScript = QStringLiteral(
        "cp -a \"$1\" \"$2\" && cd \"$2\" && find . -type f -print0 | xargs -0 sha256sum "
        ">/dev/null && sync");
    Figures backups;
    Figures floors;
    std::vector<double> ratios;
    long long bytesRead = 0;
    // One run of each first, not counted.
    for (int i = -1; i < runs; ++i) {
        const QString floorCopy = QDir(copies).filePath(QStringLiteral("copy"));
        run(QStringLiteral("sync"), {});
        long long read = 0;
        const double backup = timed(tool, { copies }, &read);
        run(QStringLiteral("sync"), {});
        const double floor = timed(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), floorScript, QStringLiteral("sh"), data, floorCopy });
        if (backup < 0 || floor < 0)
            return 1;
        if (i >= 0) {
            backups.seconds.push_back(backup);
            floors.seconds.push_back(floor);
            ratios.push_back(backup / floor);
            bytesRead = read;
        }
        for (const QString& name :
            QDir(copies).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            QDir(QDir(copies).filePath(name)).removeRecursively();
    }
    backups.print("vardelio-backup");
    floors.print("cp -a + sha256sum of the copy + sync");
    std::sort(ratios.begin(), ratios.end());
    std::printf("backup / floor: %.2f (medians), run by run %.2f to %.2f\n",
        backups.at(0.5) / floors.at(0.5), ratios.front(), ratios.back());
    std::printf("the backup read %.0f MB (%.2f times the data)\n", double(bytesRead) / (1 << 20),
        double(bytesRead) / double(bytes));
    return 0;
}
