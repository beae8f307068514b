// Times the start of the program up to its login window's first frame
// against a bare Qt window on the same display, run in turn (program, bare,
// program, bare …), and one opening of the encrypted database (one key
// derivation). Prints the figures; it asserts nothing.
//
//   bench_startup [runs] [sinbraq]   (default 21 runs of each)
//
// Given another build's sinbraq (one that knows VARDELIO_EXIT_WHEN_SHOWN),
// it is timed in the same turns, to compare two versions.
//
// Both programs are started as processes and print "shown" when their first
// frame is drawn (VARDELIO_EXIT_WHEN_SHOWN); the time is taken from the
// start of the process to that line. The display is the one the environment
// names (an X display, e.g. under xvfb-run); without one the programs run
// on Qt's offscreen platform.

#include "core/app/config.h"
#include "core/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures
{
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    double at(double fraction) const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::size_t(fraction * double(sorted.size() - 1) + 0.5)];
    }
    void print(const char* name) const
    {
        std::printf("%-34s median %6.1f ms   min %6.1f   max %6.1f   (%zu runs)\n", name, at(0.5),
            at(0), at(1), ms.size());
    }
};

// Milliseconds from the start of `program` to its "shown" line; negative
// when it never said so.
double timeToFirstFrame(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARDELIO_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    double shown = -1;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        if (process.canReadLine()) {
            if (process.readLine().startsWith("shown")) {
                shown = double(timer.nsecsElapsed()) / 1e6;
                break;
            }
            continue;
        }
        if (!process.waitForReadyRead(30000))
            break;
    }
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished();
    if (shown < 0)
        std::fprintf(stderr, "%s did not show its window:\n%s\n", qPrintable(program),
            process.readAllStandardError().constData());
    return shown;
}

// A program folder of the bench's own for `executable`, with the delivered
// database and the school's logo: the build's folder and its lock are left
// alone. Returns the copied executable, or empty on failure.
QString layOutProgramFolder(const QString& executable, const QString& folder)
{
    const QDir build(QCoreApplication::applicationDirPath());
    const QString program = QDir(folder).filePath(QStringLiteral("sinbraq"));
    if (!QFile::copy(executable, program)) {
        std::fprintf(stderr, "could not copy %s\n", qPrintable(executable));
        return {};
    }
    QProcess makeDatabase;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("bench"));
    makeDatabase.setProcessEnvironment(environment);
    makeDatabase.setStandardOutputFile(QProcess::nullDevice());
    makeDatabase.start(build.filePath(QStringLiteral("vardelio-makedb")), { folder });
    if (!makeDatabase.waitForFinished(60000) || makeDatabase.exitCode() != 0) {
        std::fprintf(stderr, "vardelio-makedb failed\n");
        return {};
    }
    QFile::copy(build.filePath(QStringLiteral("doc/Zorederu vu Zazududad.gif")),
        QDir(folder).filePath(QStringLiteral("data_folder/shear.gif")));
    return program;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 21;
    const QDir build(QCoreApplication::applicationDirPath());

    struct Subject
    {
        QString name;
        QString program;
        Figures figures;
    };
    QTemporaryDir thisFolder;
    QTemporaryDir otherFolder;
    std::vector<Subject> subjects;
    subjects.push_back({ QStringLiteral("program to its login window"),
        layOutProgramFolder(build.filePath(QStringLiteral("sinbraq")), thisFolder.path()), {} });
    if (argc > 2)
        subjects.push_back({ QStringLiteral("the other program"),
            layOutProgramFolder(QString::fromLocal8Bit(argv[2]), otherFolder.path()), {} });
    subjects.push_back({ QStringLiteral("bare Qt window"),
        build.filePath(QStringLiteral("bench_bare_window")), {} });
    for (const Subject& subject : subjects) {
        if (subject.program.isEmpty())
            return 1;
    }

    std::printf("platform: %s\n",
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
            ? qPrintable(QStringLiteral("the display %1").arg(qEnvironmentVariable("DISPLAY")))
            : qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM")));

    // One run of each first, not counted: the files come into the cache.
    for (const Subject& subject : subjects)
        timeToFirstFrame(subject.program, {});
    const QString database
        = QDir(thisFolder.path()).filePath(QStringLiteral("data_folder/vardelio.db"));
    Figures openFigures;
    for (int i = 0; i < runs; ++i) {
        for (Subject& subject : subjects) {
            const double shown = timeToFirstFrame(subject.program, {});
            if (shown < 0)
                return 1;
            subject.figures.add(shown);
        }
        db::Database connection;
        QElapsedTimer timer;
        timer.start();
        connection.open(database, app::databaseKey());
        openFigures.add(double(timer.nsecsElapsed()) / 1e6);
    }

    for (const Subject& subject : subjects)
        subject.figures.print(qPrintable(subject.name));
    openFigures.print("opening the database (one key)");
    const double bound = 2 * subjects.back().figures.at(0.5) + openFigures.at(0.5);
    std::printf("twice the bare window plus one opening: %.1f ms; the program's median is %.2f of "
                "it\n",
        bound, subjects.front().figures.at(0.5) / bound);
    return 0;
}
