#include "platform/sheet/workbook.h"

#include "platform/sheet/address.h"
#include "platform/sheet/errors.h"
#include "platform/sheet/reader.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace platform::sheet {

SheetError::SheetError(Reason reason, const QString& message)
    : common::Error(message)
    , m_reason(reason)
{
}

CellValue CellValue::fromText(QString text)
{
    CellValue value;
    value.m_kind = Kind::Text;
    value.m_text = std::move(text);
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
    // Whole numbers of up to 15 digits, such as identity numbers, are shown
    // exactly as they are; written directly, they skip the slower rounding.
    if (std::fabs(number) < 1e15 && number == std::trunc(number))
        return QString::number(qint64(number));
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

CellSelection CellSelection::ofCells(const QStringList& addresses)
{
    CellSelection selection;
    selection.m_columns.assign(std::size_t(Workbook::maxColumns) + 1, false);
    int first = Workbook::maxRows + 1;
    int last = 0;
    for (const QString& address : addresses) {
        int row = 0, column = 0;
        if (!Workbook::parseAddress(address, row, column))
            continue;
        first = std::min(first, row);
        last = std::max(last, row);
        selection.m_columns[std::size_t(column)] = true;
        selection.m_cells.insert((quint64(quint32(row)) << 32) | quint32(column));
    }
    selection.m_firstRow = first;
    selection.m_lastRow = last;
    return selection;
}

CellSelection CellSelection::ofColumns(const QList<int>& columns, int firstRow)
{
    CellSelection selection;
    selection.m_columns.assign(std::size_t(Workbook::maxColumns) + 1, false);
    for (int column : columns)
        if (column >= 1 && column <= Workbook::maxColumns)
            selection.m_columns[std::size_t(column)] = true;
    selection.m_firstRow = std::max(1, firstRow);
    return selection;
}

bool CellSelection::wants(int row, int column) const
{
    if (!wantsRow(row))
        return false;
    if (!m_columns.empty()
        && (column < 1 || column >= int(m_columns.size()) || !m_columns[std::size_t(column)]))
        return false;
    return m_cells.isEmpty() || m_cells.contains((quint64(quint32(row)) << 32) | quint32(column));
}

namespace {

// Turns the readers' failures into the messages the windows show. Memory
// that cannot be had is one more limit reached, not a crash.
template <typename Fn> auto translated(const QString& path, Fn&& fn)
{
    try {
        return fn();
    } catch (const detail::Damaged&) {
        throw damagedError(path);
    } catch (const detail::TooLarge&) {
        throw tooLargeError(path);
    } catch (const detail::NotAWorkbook&) {
        throw notAWorkbookError(path);
    } catch (const detail::Encrypted&) {
        throw protectedError(path);
    } catch (const std::bad_alloc&) {
        throw tooLargeError(path);
    }
}

} // namespace

Workbook::Workbook(std::unique_ptr<detail::Reader> reader, const QString& path)
    : m_reader(std::move(reader))
    , m_path(path)
{
}

Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

int Workbook::sheetCount() const
{
    return m_reader->sheetCount();
}

void Workbook::checkNumber(int numberFromOne) const
{
    if (numberFromOne < 1 || numberFromOne > sheetCount())
        throw SheetError(SheetError::Reason::NoSuchSheet,
            QStringLiteral("لا توجد في المصنف ورقة رقم %1، وعدد أوراقه %2")
                .arg(numberFromOne)
                .arg(sheetCount()));
}

QString Workbook::sheetName(int numberFromOne) const
{
    checkNumber(numberFromOne);
    return m_reader->sheetName(numberFromOne - 1);
}

Sheet Workbook::sheet(
    int numberFromOne, const CellSelection& cells, const common::Progress& progress) const
{
    checkNumber(numberFromOne);
    return translated(m_path, [&] {
        Sheet sheet(m_reader->sheetName(numberFromOne - 1));
        qint64 kept = 0;
        const qint64 limit = m_limits.cellsKept;
        m_reader->read(
            numberFromOne - 1, cells,
            [&](int row, int column, CellValue&& value) {
                if (++kept > limit)
                    throw detail::TooLarge {};
                sheet.setCell(row, column, value);
                return true;
            },
            progress);
        return sheet;
    });
}

void Workbook::readRows(int numberFromOne, const QList<int>& columns, int firstRow,
    const RowVisitor& visit, const common::Progress& progress) const
{
    checkNumber(numberFromOne);
    QList<CellValue> values(columns.size());
    // The places in `values` of each column, by column number: a column
    // asked for more than once has its places one after the other, ended by
    // -1.
    std::vector<int> firstPlace(std::size_t(maxColumns) + 1, -1);
    std::vector<int> nextPlace(std::size_t(columns.size()), -1);
    for (qsizetype i = columns.size() - 1; i >= 0; --i) {
        const int column = columns[i];
        if (column < 1 || column > maxColumns)
            continue;
        nextPlace[std::size_t(i)] = firstPlace[std::size_t(column)];
        firstPlace[std::size_t(column)] = int(i);
    }
    CellValue* const rowCells = values.data();
    int current = std::max(1, firstRow);
    bool currentHasValue = false;
    bool stopped = false;
    // Gives the rows from the current one up to (not including) `row`.
    const auto giveRowsBefore = [&](int row) {
        while (current < row) {
            if (!visit(current, values))
                return false;
            if (currentHasValue) {
                for (qsizetype i = 0; i < columns.size(); ++i)
                    rowCells[i] = CellValue();
                currentHasValue = false;
            }
            ++current;
        }
        return true;
    };
    translated(m_path, [&] {
        m_reader->read(
            numberFromOne - 1, CellSelection::ofColumns(columns, current),
            [&](int row, int column, CellValue&& value) {
                if (row < current)
                    throw detail::Damaged {};
                if (row > current && !giveRowsBefore(row)) {
                    stopped = true;
                    return false;
                }
                int place
                    = column >= 1 && column <= maxColumns ? firstPlace[std::size_t(column)] : -1;
                // A column asked for twice gets the value twice; the last
                // place takes it without a copy.
                while (place >= 0) {
                    const int next = nextPlace[std::size_t(place)];
                    if (next < 0)
                        rowCells[place] = std::move(value);
                    else
                        rowCells[place] = value;
                    place = next;
                }
                currentHasValue = true;
                return true;
            },
            progress);
    });
    if (!stopped && currentHasValue)
        visit(current, values);
}

Workbook Workbook::open(const QString& path, const ReadLimits& limits)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw missingFileError(path);
    if (!info.isFile())
        throw notAWorkbookError(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw missingFileError(path);
    const QByteArray head = file.read(8);
    if (file.error() != QFileDevice::NoError)
        throw missingFileError(path);
    file.close();

    // Told by content, not by extension: a renamed file still opens, and a
    // text file named .xlsx is refused plainly.
    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray oleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    std::unique_ptr<detail::Reader> reader;
    if (head.startsWith(zipMagic))
        reader = translated(path, [&] { return detail::openXlsx(path, limits); });
    else if (head.startsWith(oleMagic))
        reader = translated(path, [&] { return detail::openXls(path, limits); });
    else
        throw notAWorkbookError(path);
    Workbook workbook(std::move(reader), path);
    workbook.m_limits = limits;
    return workbook;
}

} // namespace platform::sheet
