// Times the import of an intermediate results document of 2,000 student
// sheets with eleven subjects each into a database of 2,000 students: the
// reading of the document alone, then the whole import (reading and
// writing). Prints the figures; it asserts nothing.

#include "core/import/results_import.h"
#include "core/app/config.h"
#include "core/app/school_stage.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/platform/sheet/workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

#ifdef HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace {

// The document has one sheet per student, and the database has the same 2,000 students, so every
// sheet can find its student.
constexpr int kStudents = 2000;
constexpr int kSubjects = 11;

// Written in this order to rows 37 to 47 of each sheet, so subject s sits on row 37 + s.
const char* const kSubjectNames[kSubjects] = { "الدراسات الإسلامية", "اللغة العربية", "الرياضيات",
    "العلوم", "اللغة الإنجليزية", "الاجتماعيات", "الحاسب الآلي", "التربية الفنية",
    "التربية البدنية", "المهارات الحياتية", "التفكير الناقد" };
const char* const kGrades[5] = { "ضعيف", "مقبول", "جيد", "جيد جداً", "ممتاز" };

// Gives the identity number of student i, for example i = 5 gives "1000000005". It is written into
// the student row and, as the same number, into cell P32 of sheet S(i + 1).
QString identity(int i)
{
    return QString::number(1000000000LL + i);
}

#ifdef HAVE_XLSXWRITER
// Sheets are named S1 to S2000. Rows and columns passed to libxlsxwriter count from zero, so (31,
// 15) is P32. Returns false if the workbook cannot be created or if closing it, which writes the
// file, reports an error.
bool writeWorkbook(const QString& path)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        return false;
    for (int i = 0; i < kStudents; ++i) {
        const QByteArray name = QByteArray("S") + QByteArray::number(i + 1);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.constData());
        worksheet_write_number(sheet, 31, 15, double(1000000000LL + i), nullptr); // P32
        worksheet_write_number(sheet, 51, 5, i % 40 + 1, nullptr); // F52
        worksheet_write_number(sheet, 52, 5, i % 30 + 1, nullptr); // F53
        for (int s = 0; s < kSubjects; ++s) {
            worksheet_write_string(sheet, 36 + s, 40, kSubjectNames[s], nullptr); // AO37..
            // The grade cycles with (i + s) % 5: for student 3 in subject 4, 7 % 5 = 2 gives
            // "جيد".
            worksheet_write_string(sheet, 36 + s, 20, kGrades[(i + s) % 5], nullptr); // U37..
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}
#endif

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
    const QString documentPath = folder.filePath(QStringLiteral("results.xlsx"));

    QElapsedTimer clock;
    clock.start();
    if (!writeWorkbook(documentPath)) {
        std::puts("The document could not be written.");
        return 1;
    }
    std::printf("generated %d sheets in %lld ms (%lld KB)\n", kStudents, clock.elapsed(),
        QFile(documentPath).size() / 1024);

    db::Database database;
    database.open(folder.filePath(QStringLiteral("data_folder/vardelio.db")), app::databaseKey(),
        db::Database::Opening::CreatingIfMissing);
    db::schema::createTables(database);
    db::schema::fillDelivered(database,
        { QStringLiteral("admin"), QStringLiteral("1"), QStringLiteral("bench-password") });
    // All 2,000 student rows go in one transaction, with sections 1 to 5 from i % 5 + 1.
    database.begin();
    for (int i = 0; i < kStudents; ++i) {
        database.exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section) "
                                     "VALUES (?, ?, ?, ?)"),
            { identity(i), QStringLiteral("طالب %1").arg(i), QStringLiteral("الأول المتوسط"),
                QString::number(i % 5 + 1) });
    }
    database.commit();

    // Subject cells and grade cells from the intermediate preset are paired by index into result
    // slots, so gradeCells must have at least as many entries as subjectCells.
    imports::ResultsLayout layout;
    layout.stage = app::SchoolStage::Intermediate;
    const auto presets = app::resultsPresetsFor(app::SchoolStage::Intermediate);
    layout.studentCells = presets.studentCells;
    for (int i = 0; i < presets.subjectCells.size(); ++i)
        layout.resultSlots << imports::ResultSlot { presets.subjectCells[i],
            presets.gradeCells[i] };

    clock.restart();
    {
        const auto readOnly = platform::sheet::Workbook::open(documentPath);
        const auto document = imports::readResultsDocument(readOnly, layout);
        std::printf(
            "reading alone: %lld ms (%zu sheets)\n", clock.elapsed(), document.sheets.size());
    }

    clock.restart();
    const auto workbook = platform::sheet::Workbook::open(documentPath);
    const auto document = imports::readResultsDocument(workbook, layout);
    const qint64 wholeReadMs = clock.elapsed();
    // Storing runs inside one transaction. wholeMs counts from the second open, so it covers both
    // reading and writing.
    database.begin();
    const auto outcome = imports::storeResults(database, document, layout);
    database.commit();
    const qint64 wholeMs = clock.elapsed();
    const int stored
        = database.query(QStringLiteral("SELECT COUNT(*) FROM student_results")).rows[0][0].toInt();
    std::printf("whole import: %lld ms (reading %lld ms, matching and writing %lld ms)\n", wholeMs,
        wholeReadMs, wholeMs - wholeReadMs);
    std::printf("sheets %d, students given results %d, rows added %d, rows stored %d\n",
        outcome.sheetCount, outcome.studentsGiven, outcome.rowsAdded, stored);
    // The peak is for the whole process, so it also covers generating the document and the
    // separate read pass.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the process: %.1f MB\n", double(usage.ru_maxrss) / 1024);
    // Exits with 1 unless exactly 2,000 × 11 = 22,000 result rows are in the table.
    return stored == kStudents * kSubjects ? 0 : 1;
#endif
}
