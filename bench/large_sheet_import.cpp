// Imports a students' export of the largest size a sheet can hold: 1,048,576
// rows of eight columns (identity number, four name parts, nationality,
// class, section). Prints the size of the document, the time of the import
// and the peak resident memory of the process that ran it; it asserts
// nothing. Given a path to an existing export, it imports that one instead.

#include "app/config.h"
#include "db/database.h"
#include "db/schema.h"
#include "import/people_import.h"
#include "platform/sheet/workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#ifdef HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace {

constexpr int kRows = 1048576;
constexpr int kFirstRow = 2;

const char* const kNames[] = { "محمد", "أحمد", "عبدالله", "خالد", "سعد", "فهد", "عبدالرحمن", "ناصر",
    "سلمان", "فيصل", "تركي", "ماجد" };
const char* const kFamilies[]
    = { "العتيبي", "القحطاني", "الشمري", "الدوسري", "الغامدي", "الزهراني", "الحربي", "المطيري" };
const char* const kClasses[] = { "الأول المتوسط", "الثاني المتوسط", "الثالث المتوسط" };

#ifdef HAVE_XLSXWRITER
bool writeExport(const QString& path)
{
    // Constant-memory mode writes each row as it goes, strings inline.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!workbook)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    worksheet_write_string(sheet, 0, 2, "رقم الهوية", nullptr);
    for (int r = kFirstRow - 1; r < kRows; ++r) {
        worksheet_write_number(sheet, r, 2, 1000000000.0 + r, nullptr); // C
        worksheet_write_string(sheet, r, 3, kNames[r % 12], nullptr); // D
        worksheet_write_string(sheet, r, 4, kNames[(r / 12) % 12], nullptr); // E
        worksheet_write_string(sheet, r, 5, kNames[(r / 144) % 12], nullptr); // F
        worksheet_write_string(sheet, r, 6, kFamilies[r % 8], nullptr); // G
        worksheet_write_string(sheet, r, 7, "سعودي", nullptr); // H
        worksheet_write_string(sheet, r, 8, kClasses[r % 3], nullptr); // I
        worksheet_write_number(sheet, r, 9, 1 + r % 6, nullptr); // J
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}
#endif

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
    const QStringList arguments = application.arguments();
    const bool given = arguments.size() > 1 && QFile::exists(arguments.at(1));
    const QString documentPath
        = given ? arguments.at(1) : folder.filePath(QStringLiteral("students.xlsx"));

    QElapsedTimer clock;
    clock.start();
    if (!given && !writeExport(documentPath)) {
        std::puts("The document could not be written.");
        return 1;
    }
    std::printf("generated %d rows x 8 columns in %lld ms (%.1f MB)\n", kRows - kFirstRow + 1,
        clock.elapsed(), double(QFile(documentPath).size()) / 1e6);

    // The import runs in a child process so that its peak memory is its own.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        db::Database database;
        database.open(
            folder.filePath(QStringLiteral("data_folder/vardelio.db")), app::databaseKey(), true);
        db::schema::createTables(database);
        db::schema::fillDelivered(database,
            { QStringLiteral("admin"), QStringLiteral("1"), QStringLiteral("bench-password") });
        const long before = peakKilobytes(RUSAGE_SELF);
        int progressCalls = 0;
        QElapsedTimer timer;
        timer.start();
        const auto workbook = platform::sheet::Workbook::open(documentPath);
        const int added = imports::importStudents(
            database, workbook, { 1, kFirstRow }, {}, [&](int, int) { ++progressCalls; });
        const qint64 importMs = timer.elapsed();
        const int stored
            = database.query(QStringLiteral("SELECT COUNT(*) FROM student")).rows[0][0].toInt();
        std::printf("import: %lld ms, %d rows added, %d stored, progress told %d times\n", importMs,
            added, stored, progressCalls);
        std::printf("peak memory before the import: %.1f MB\n", double(before) / 1024);
        std::fflush(stdout);
        _exit(stored == kRows - kFirstRow + 1 ? 0 : 1);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    std::printf("peak memory of the importing process: %.1f MB\n", double(usage.ru_maxrss) / 1024);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
#endif
}
