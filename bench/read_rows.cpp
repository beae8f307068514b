// Times Workbook::readRows over a students' export of the largest size a
// sheet can hold: columns C..J from row 2, with a visitor that reads the text
// of every value as an import does. Prints the rows given, the time and the
// peak resident memory of the process; it asserts nothing. Given a path to an
// existing .xlsx it reads that one; otherwise it writes one first (1,048,575
// rows of eight columns, strings inline), or with "--shared" one whose
// strings are shared, as spreadsheet programs write them. With "--texts" it
// times readRowTexts, the values as UTF-8, instead.

#include "platform/sheet/workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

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
bool writeExport(const QString& path, bool sharedStrings)
{
    // Constant-memory mode writes each row as it goes, strings inline;
    // without it the strings go to the shared strings part.
    lxw_workbook_options options = {};
    options.constant_memory = sharedStrings ? LXW_FALSE : LXW_TRUE;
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

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    arguments.removeFirst();
    const bool shared = arguments.removeAll(QStringLiteral("--shared")) > 0;
    const bool asTexts = arguments.removeAll(QStringLiteral("--texts")) > 0;
    QTemporaryDir folder;
    QString path;
    if (!arguments.isEmpty()) {
        path = arguments.first();
    } else {
#ifdef HAVE_XLSXWRITER
        path = folder.filePath(QStringLiteral("students.xlsx"));
        if (!writeExport(path, shared)) {
            std::puts("The document could not be written.");
            return 1;
        }
#else
        std::puts("Name an .xlsx to read: built without libxlsxwriter to write one.");
        return 1;
#endif
    }
    std::printf("document: %.1f MB\n", double(QFile(path).size()) / 1e6);
    const long before = peakKilobytes();

    QElapsedTimer timer;
    timer.start();
    const auto workbook = platform::sheet::Workbook::open(path);
    int rows = 0;
    qint64 units = 0;
    int progressCalls = 0;
    const QList<int> columns { 3, 4, 5, 6, 7, 8, 9, 10 };
    const auto progress = [&](int, int) { ++progressCalls; };
    if (asTexts) {
        // The UTF-8 texts as they are given, counted in bytes.
        workbook.readRowTexts(
            1, columns, kFirstRow,
            [&](int, std::span<const std::string_view> texts) {
                if (texts.front().empty())
                    return false;
                ++rows;
                for (const auto text : texts)
                    units += qint64(text.size());
                return true;
            },
            progress);
    } else {
        workbook.readRows(
            1, columns, kFirstRow,
            [&](int, const QList<platform::sheet::CellValue>& values) {
                if (values.first().isEmpty())
                    return false;
                ++rows;
                for (const auto& value : values)
                    units += value.text().size();
                return true;
            },
            progress);
    }
    const qint64 ms = timer.elapsed();
    std::printf("rows: %d, text %s: %lld, progress told %d times\n", rows,
        asTexts ? "bytes" : "units", units, progressCalls);
    std::printf("%s: %lld ms\n", asTexts ? "readRowTexts" : "readRows", ms);
    std::printf("peak memory: %.1f MB (before the read %.1f MB)\n", double(peakKilobytes()) / 1024,
        double(before) / 1024);
    return 0;
#ifndef HAVE_XLSXWRITER
    Q_UNUSED(shared);
#endif
}
