#pragma once

// A students' export of the largest size a sheet can hold, as the benchmarks
// read and import it: 1,048,575 rows from row 2 of eight columns C..J
// (identity number, four name parts, nationality, class, section).

#include <QFile>
#include <QString>

#ifdef HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace bench {

constexpr int kExportRows = 1048576; // the last row written
constexpr int kExportFirstRow = 2;

#ifdef HAVE_XLSXWRITER
// Constant-memory mode writes each row as it goes, strings inline; with
// sharedStrings the strings go to the shared strings part instead, as
// spreadsheet programs write them.
inline bool writeStudentsExport(const QString& path, bool sharedStrings)
{
    static const char* const names[] = { "محمد", "أحمد", "عبدالله", "خالد", "سعد", "فهد",
        "عبدالرحمن", "ناصر", "سلمان", "فيصل", "تركي", "ماجد" };
    static const char* const families[] = { "العتيبي", "القحطاني", "الشمري", "الدوسري", "الغامدي",
        "الزهراني", "الحربي", "المطيري" };
    static const char* const classes[] = { "الأول المتوسط", "الثاني المتوسط", "الثالث المتوسط" };
    lxw_workbook_options options = {};
    options.constant_memory = sharedStrings ? LXW_FALSE : LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!workbook)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    worksheet_write_string(sheet, 0, 2, "رقم الهوية", nullptr);
    for (int r = kExportFirstRow - 1; r < kExportRows; ++r) {
        worksheet_write_number(sheet, r, 2, 1000000000.0 + r, nullptr); // C
        worksheet_write_string(sheet, r, 3, names[r % 12], nullptr); // D
        worksheet_write_string(sheet, r, 4, names[(r / 12) % 12], nullptr); // E
        worksheet_write_string(sheet, r, 5, names[(r / 144) % 12], nullptr); // F
        worksheet_write_string(sheet, r, 6, families[r % 8], nullptr); // G
        worksheet_write_string(sheet, r, 7, "سعودي", nullptr); // H
        worksheet_write_string(sheet, r, 8, classes[r % 3], nullptr); // I
        worksheet_write_number(sheet, r, 9, 1 + r % 6, nullptr); // J
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}
#endif

} // namespace bench
