#pragma once
// What both fuzz targets do with an input: write it to a file, open it as a
// workbook and read it the ways the imports do. Every failure must be a
// SheetError; anything else (a crash, a sanitizer report, another exception)
// is a finding.

#include "core/platform/sheet/workbook.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

inline void readWorkbookFrom(const std::uint8_t* data, std::size_t size, const char* suffix)
{
    static const QString path = QDir::temp().filePath(
        QStringLiteral("vardelio-fuzz-%1.%2").arg(getpid()).arg(QLatin1String(suffix)));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // The input is not left behind once read, whichever way the read ends.
    struct RemoveInput
    {
        ~RemoveInput() { QFile::remove(path); }
    } removeInput;
    // Smaller limits than the program's keep each run short; the code paths
    // are the same.
    platform::sheet::ReadLimits limits;
    limits.partBytes = 16 << 20;
    limits.workbookBytes = 64 << 20;
    limits.tokenBytes = 1 << 20;
    limits.cellsKept = 100000;
    try {
        const auto workbook = platform::sheet::Workbook::open(path, limits);
        for (int number = 1; number <= workbook.sheetCount() && number <= 8; ++number) {
            const auto sheet = workbook.sheet(number);
            sheet.cell(QStringLiteral("C5")).text();
            workbook.sheet(number,
                platform::sheet::CellSelection::ofCells(
                    { QStringLiteral("P32"), QStringLiteral("AO37"), QStringLiteral("U37") }));
        }
        if (workbook.sheetCount() > 0)
            workbook.readRows(
                1, { 3, 4, 5 }, 1, [](int row, const QList<platform::sheet::CellValue>& values) {
                    return row < 5000 && !values.at(0).text().isNull();
                });
        if (workbook.sheetCount() > 0)
            workbook.readRowTexts(
                1, { 4, 3, 4 }, 1, [](int row, std::span<const std::string_view> texts) {
                    return row < 5000 && texts.size() == 3;
                });
    } catch (const platform::sheet::SheetError&) {
    }
}
