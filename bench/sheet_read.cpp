// Times reading a results export of the largest size a school sends: one
// sheet per student, 2,000 sheets of about 40 cells each (Arabic names and
// subjects, identity numbers, grades). Prints the time to open the workbook
// (its list of sheets), the time to read every sheet and every cell, and the
// peak memory of the process.

#include "core/platform/sheet/workbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <string>

#ifdef HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace {

constexpr int sheetCount = 2000;
constexpr int subjectRows = 13;
const char* const subjects[] = { "القرآن الكريم", "التوحيد", "الفقه", "اللغة العربية", "الرياضيات",
    "العلوم", "اللغة الإنجليزية", "الاجتماعيات", "الحاسب الآلي", "التربية الفنية",
    "التربية البدنية", "المهارات الحياتية", "التفكير الناقد" };

} // namespace

int main()
{
#ifndef HAVE_XLSXWRITER
    std::printf("bench_sheet_read cannot run: built without libxlsxwriter to write its workbook\n");
    return 0;
#else
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::printf("cannot create a temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath("results.xlsx");

    QElapsedTimer timer;
    timer.start();
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    for (int s = 0; s < sheetCount; ++s) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        const std::string name = "طالب رقم " + std::to_string(s + 1);
        worksheet_write_string(sheet, 11, 22, name.c_str(), nullptr); // W12
        worksheet_write_number(sheet, 11, 2, 1000000000 + s, nullptr); // C12 identity
        worksheet_write_string(sheet, 9, 22, "الأول المتوسط", nullptr); // W10 class
        worksheet_write_number(sheet, 9, 2, 1 + s % 4, nullptr); // C10 section
        for (int r = 0; r < subjectRows; ++r) {
            const int row = 16 + r; // from row 17
            worksheet_write_string(sheet, row, 40, subjects[r], nullptr); // AO subject
            worksheet_write_number(sheet, row, 15, 50 + (s * 7 + r * 3) % 51, nullptr); // P grade
            worksheet_write_string(sheet, row, 8, r % 3 ? "ممتاز" : "جيد جداً", nullptr); // I level
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::printf("cannot write the workbook\n");
        return 1;
    }
    const qint64 writeMs = timer.elapsed();
    const int cellsPerSheet = 4 + 3 * subjectRows;

    timer.restart();
    const platform::sheet::Workbook read = platform::sheet::Workbook::open(path);
    const qint64 openNs = timer.nsecsElapsed();

    // Every cell by its address, as the import windows read them.
    QStringList addresses { "W12", "C12", "W10", "C10" };
    for (int r = 0; r < subjectRows; ++r) {
        const QString row = QString::number(17 + r);
        addresses << "AO" + row << "P" + row << "I" + row;
    }
    timer.restart();
    qint64 cellsRead = 0;
    qint64 characters = 0;
    for (int s = 1; s <= read.sheetCount(); ++s) {
        const platform::sheet::Sheet sheet = read.sheet(s);
        for (const QString& address : addresses) {
            const QString text = sheet.cell(address).text();
            characters += text.size();
            ++cellsRead;
        }
    }
    const qint64 readNs = timer.nsecsElapsed();

    std::printf("workbook: %d sheets x %d cells, %.1f MB (written in %lld ms)\n", read.sheetCount(),
        cellsPerSheet, double(QFileInfo(path).size()) / 1e6, writeMs);
    std::printf("open (list of sheets):            %8.1f ms\n", double(openNs) / 1e6);
    std::printf("read every sheet, cells as text:  %8.1f ms  (%lld cells, %lld characters)\n",
        double(readNs) / 1e6, cellsRead, characters);
    std::printf("total:                            %8.1f ms\n", double(openNs + readNs) / 1e6);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the process:       %8.1f MB\n", double(usage.ru_maxrss) / 1024);
    return 0;
#endif
}
