#pragma once

// What the two format readers offer the workbook, and the failures they
// raise before the workbook turns them into messages.

#include "core/platform/sheet/workbook.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <string_view>

namespace platform::sheet::detail {

// The content cannot be read as what it claims to be.
struct Damaged
{
};
// The content is past one of the ReadLimits.
struct TooLarge
{
};
// Some other document of the container's kind (a .docx, a zip of notes).
struct NotAWorkbook
{
};
// An .xls encrypted with a password.
struct Encrypted
{
};

// Takes the selected cells of a sheet as they are read; returns false to
// stop the read.
using CellSink = std::function<bool(int row, int column, CellValue&& value)>;
// Takes the UTF-8 of CellValue::text() for each selected cell that holds a
// value, valid during the call; returns false to stop the read.
using TextSink = std::function<bool(int row, int column, std::string_view text)>;

class Reader
{
public:
    virtual ~Reader() = default;
    virtual int sheetCount() const = 0;
    virtual QString sheetName(int index) const = 0;
    // Gives the selected cells of the sheet at index (from 0) to sink. The
    // .xlsx reader gives them in the document's order, which is by row; the
    // .xls reader sorts them by row and column first.
    virtual void read(int index, const CellSelection& cells, const CellSink& sink,
        const common::Progress& progress)
        = 0;
    // As read(), each value given as UTF-8 text. By default through read();
    // a reader that can do without a QString a cell does better.
    virtual void readTexts(int index, const CellSelection& cells, const TextSink& sink,
        const common::Progress& progress);
};

std::unique_ptr<Reader> openXlsx(const QString& path, const ReadLimits& limits);
std::unique_ptr<Reader> openXls(const QString& path, const ReadLimits& limits);

} // namespace platform::sheet::detail
