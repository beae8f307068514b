#include "platform/sheet/xls_reader.h"

#include "platform/sheet/errors.h"

#include <QFile>

#include <freexl.h>

#include <memory>

namespace platform::sheet {

namespace {

struct FreexlClose
{
    void operator()(const void* handle) const { freexl_close(handle); }
};

using Handle = std::unique_ptr<const void, FreexlClose>;

CellValue cellValue(const FreeXL_CellValue& value)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        return CellValue::fromNumber(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return CellValue::fromNumber(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    // FreeXL gives dates and times as ISO text ("YYYY-MM-DD").
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return value.value.text_value
            ? CellValue::fromText(QString::fromUtf8(value.value.text_value))
            : CellValue();
    default:
        return {};
    }
}

} // namespace

std::vector<Sheet> readXls(const QString& path)
{
    const void* raw = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &raw);
    Handle handle(raw);
    if (opened == FREEXL_FILE_NOT_FOUND)
        throw missingFileError(path);
    if (opened != FREEXL_OK || !handle)
        throw damagedError(path);

    unsigned int info = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED)
        throw protectedError(path);
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        throw damagedError(path);

    std::vector<Sheet> sheets;
    sheets.reserve(sheetCount);
    for (unsigned int index = 0; index < sheetCount; ++index) {
        if (freexl_select_active_worksheet(handle.get(), static_cast<unsigned short>(index))
            != FREEXL_OK)
            throw damagedError(path);
        const char* name = nullptr;
        freexl_get_worksheet_name(handle.get(), static_cast<unsigned short>(index), &name);
        Sheet sheet(name ? QString::fromUtf8(name) : QString());

        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK)
            throw damagedError(path);
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle.get(), row, column, &value) != FREEXL_OK)
                    throw damagedError(path);
                const CellValue cell = cellValue(value);
                if (cell.kind() != CellValue::Kind::Empty)
                    sheet.setCell(int(row) + 1, int(column) + 1, cell);
            }
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

} // namespace platform::sheet
