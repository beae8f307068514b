// Times Workbook::readRows over a students' export of the largest size a
// sheet can hold: columns C..J from row 2, with a visitor that reads the text
// of every value as an import does. Prints the rows given, the time and the
// peak resident memory of the process; it asserts nothing. Given a path to an
// existing .xlsx it reads that one; otherwise it writes one first (1,048,575
// rows of eight columns, strings inline), or with "--shared" one whose
// strings are shared, as spreadsheet programs write them. With "--texts" it
// times readRowTexts, the values as UTF-8, instead.

#include "core/platform/sheet/workbook.h"
#include "students_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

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
        if (!bench::writeStudentsExport(path, shared)) {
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
            1, columns, bench::kExportFirstRow,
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
            1, columns, bench::kExportFirstRow,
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
