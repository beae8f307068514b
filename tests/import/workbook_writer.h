#pragma once
// Writes small .xlsx workbooks for the import tests: sheets of cells given
// by address, each value a text or a number. Also tells what the reader says
// of a file it refuses.

#include "core/platform/sheet/workbook.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#ifdef HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace testing {

struct SheetCells
{
    QList<QPair<QString, QVariant>> cells; // address, text or number
};

// Sheets are named S1, S2, … in order. Returns false when the workbook could
// not be written (or the tests were built without libxlsxwriter).
inline bool writeWorkbook(const QString& path, const QList<SheetCells>& sheets)
{
#ifdef HAVE_XLSXWRITER
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        return false;
    int number = 0;
    for (const SheetCells& cells : sheets) {
        const QByteArray name = "S" + QByteArray::number(++number);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.constData());
        for (const auto& [address, value] : cells.cells) {
            int row = 0, column = 0;
            if (!platform::sheet::Workbook::parseAddress(address, row, column))
                return false;
            if (value.typeId() == QMetaType::QString) {
                worksheet_write_string(sheet, row - 1, lxw_col_t(column - 1),
                    value.toString().toUtf8().constData(), nullptr);
            } else {
                worksheet_write_number(
                    sheet, row - 1, lxw_col_t(column - 1), value.toDouble(), nullptr);
            }
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
#else
    // Built without libxlsxwriter: every test that needs a workbook fails,
    // and says what to install.
    Q_UNUSED(path);
    Q_UNUSED(sheets);
    qCritical("these tests build their workbooks with libxlsxwriter: install the Debian "
              "package libxlsxwriter-dev");
    return false;
#endif
}

// The message the workbook reader gives for a file it cannot open or whose
// sheets it cannot read; empty when it reads the whole file.
inline QString openFailureMessage(const QString& path)
{
    try {
        const auto workbook = platform::sheet::Workbook::open(path);
        for (int number = 1; number <= workbook.sheetCount(); ++number)
            workbook.sheet(number);
    } catch (const platform::sheet::SheetError& e) {
        return e.message();
    }
    return QString();
}

} // namespace testing
