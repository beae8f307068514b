#include "platform/sheet/workbook.h"

#include "platform/sheet/address.h"
#include "platform/sheet/errors.h"
#include "platform/sheet/xls_reader.h"
#include "platform/sheet/xlsx_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace platform::sheet {

SheetError::SheetError(Reason reason, const QString& message)
    : common::Error(message)
    , m_reason(reason)
{
}

CellValue CellValue::fromText(const QString& text)
{
    CellValue value;
    value.m_kind = Kind::Text;
    value.m_text = text;
    return value;
}

CellValue CellValue::fromNumber(double number)
{
    CellValue value;
    value.m_kind = Kind::Number;
    value.m_number = number;
    return value;
}

CellValue CellValue::fromBoolean(bool flag)
{
    CellValue value;
    value.m_kind = Kind::Boolean;
    value.m_number = flag ? 1 : 0;
    return value;
}

bool CellValue::isEmpty() const
{
    return m_kind == Kind::Empty || (m_kind == Kind::Text && m_text.isEmpty());
}

namespace {

QString numberText(double number)
{
    if (!std::isfinite(number))
        return QString::number(number);
    // The spreadsheet application shows 15 significant digits: a stored
    // 0.30000000000000004 reads as 0.3. Rounding first, then writing the
    // shortest fixed-point form, gives digits without exponent or ".0".
    const double shown = QString::number(number, 'g', 15).toDouble();
    if (shown == 0)
        return QStringLiteral("0");
    return QString::number(shown, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString CellValue::text() const
{
    switch (m_kind) {
    case Kind::Empty:
        return QString();
    case Kind::Text:
        return m_text;
    case Kind::Number:
        return numberText(m_number);
    case Kind::Boolean:
        return m_number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return QString();
}

CellValue Sheet::cell(const QString& address) const
{
    int row = 0;
    int column = 0;
    if (!Workbook::parseAddress(address, row, column))
        throw SheetError(SheetError::Reason::BadAddress,
            QStringLiteral("عنوان الخلية غير صحيح: \"%1\"").arg(address));
    return cell(row, column);
}

CellValue Sheet::cell(int row, int column) const
{
    return m_cells.value(key(row, column));
}

void Sheet::setCell(int row, int column, const CellValue& value)
{
    if (value.kind() == CellValue::Kind::Empty)
        m_cells.remove(key(row, column));
    else
        m_cells.insert(key(row, column), value);
}

bool Workbook::parseAddress(const QString& address, int& row, int& column)
{
    return detail::parseCellAddress(address.utf16(), std::size_t(address.size()), row, column);
}

const Sheet& Workbook::sheet(int numberFromOne) const
{
    if (numberFromOne < 1 || numberFromOne > sheetCount())
        throw SheetError(SheetError::Reason::NoSuchSheet,
            QStringLiteral("لا توجد في المصنف ورقة رقم %1، وعدد أوراقه %2")
                .arg(numberFromOne)
                .arg(sheetCount()));
    return m_sheets[std::size_t(numberFromOne - 1)];
}

Workbook Workbook::open(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw missingFileError(path);
    if (!info.isFile())
        throw notAWorkbookError(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw missingFileError(path);
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw missingFileError(path);
    file.close();

    // Told by content, not by extension: a renamed file still opens, and a
    // text file named .xlsx is refused plainly.
    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray oleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (content.startsWith(zipMagic))
        return Workbook(readXlsx(content, path));
    if (content.startsWith(oleMagic))
        return Workbook(readXls(path));
    throw notAWorkbookError(path);
}

} // namespace platform::sheet
