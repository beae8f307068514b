// Imports a students' export of the largest size a sheet can hold: 1,048,576
// rows of eight columns (identity number, four name parts, nationality,
// class, section). Prints the size of the document, the time of the import
// and the peak resident memory of the process that ran it; it asserts
// nothing. Given a path to an existing export, it imports that one instead;
// with "--shared" the export it writes keeps its strings in the shared
// strings part, as spreadsheet programs write them, instead of inline.

#include "core/app/config.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/import/people_import.h"
#include "core/platform/sheet/workbook.h"
#include "students_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

long peakKilobytes(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
#ifndef HAVE_XLSXWRITER
    std::puts("libxlsxwriter is missing: the document cannot be generated.");
    return 1;
#else
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("data_folder"));
    app::setSettingsFile(folder.filePath(QStringLiteral("settings.ini")));
    // An existing export named on the command line is imported as it is.
    QStringList arguments = application.arguments();
    const bool shared = arguments.removeAll(QStringLiteral("--shared")) > 0;
    const bool given = arguments.size() > 1 && QFile::exists(arguments.at(1));
    const QString documentPath
        = given ? arguments.at(1) : folder.filePath(QStringLiteral("students.xlsx"));

    QElapsedTimer clock;
    clock.start();
    // Written in a child process too: the writer's memory (a gigabyte for
    // shared strings) must not count in the import's peak.
    if (!given) {
        const pid_t writer = fork();
        if (writer == 0)
            _exit(bench::writeStudentsExport(documentPath, shared) ? 0 : 1);
        int written = 1;
        waitpid(writer, &written, 0);
        if (!WIFEXITED(written) || WEXITSTATUS(written) != 0) {
            std::puts("The document could not be written.");
            return 1;
        }
    }
    std::printf("generated %d rows x 8 columns in %lld ms (%.1f MB)\n",
        bench::kExportRows - bench::kExportFirstRow + 1, clock.elapsed(),
        double(QFile(documentPath).size()) / 1e6);

    // The import runs in a child process so that its peak memory is its own.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        db::Database database;
        database.open(folder.filePath(QStringLiteral("data_folder/vardelio.db")),
            app::databaseKey(), db::Database::Opening::CreatingIfMissing);
        db::schema::createTables(database);
        db::schema::fillDelivered(database,
            { QStringLiteral("admin"), QStringLiteral("1"), QStringLiteral("bench-password") });
        const long before = peakKilobytes(RUSAGE_SELF);
        int progressCalls = 0;
        QElapsedTimer timer;
        timer.start();
        const auto workbook = platform::sheet::Workbook::open(documentPath);
        const int added = imports::importStudents(database, workbook, { 1, bench::kExportFirstRow },
            {}, [&](int, int) { ++progressCalls; });
        const qint64 importMs = timer.elapsed();
        const int stored
            = database.query(QStringLiteral("SELECT COUNT(*) FROM student")).rows[0][0].toInt();
        std::printf("import: %lld ms, %d rows added, %d stored, progress told %d times\n", importMs,
            added, stored, progressCalls);
        std::printf("peak memory before the import: %.1f MB\n", double(before) / 1024);
        std::fflush(stdout);
        _exit(stored == bench::kExportRows - bench::kExportFirstRow + 1 ? 0 : 1);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    std::printf("peak memory of the importing process: %.1f MB\n", double(usage.ru_maxrss) / 1024);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
#endif
}
