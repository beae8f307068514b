/*
 * Puts the Workbook front end over a format Reader. open() tells the format by the file's first
 * bytes and picks the .xlsx or .xls reader. sheet(), readRows() and readRowTexts() each run the
 * reader inside translated(), which turns the reader's failure types into SheetError messages.
 * sheet() keeps the selected cells in a Sheet up to cellsKept. The two row readers hold only one
 * row: RowCursor turns cells in row order into gapless rows, and ColumnPlaces maps a column number
 * to the places it fills in that row.
 */
#include "core/platform/sheet/workbook.h"
#include "core/common/bidi.h"

#include "core/platform/sheet/address.h"
#include "core/platform/sheet/errors.h"
#include "core/platform/sheet/reader.h"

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
    // A boolean is kept in m_number as 1 or 0; text() and number() read it from there.
    value.m_number = flag ? 1 : 0;
    return value;
}

bool CellValue::isEmpty() const
{
    // Empty text counts as empty even though its kind is Text.
    return m_kind == Kind::Empty || (m_kind == Kind::Text && m_text.isEmpty());
}

namespace {

QString numberText(double number)
{
    // Infinities and NaN are written by QString::number as they stand.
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
    // The fixed-point form keeps exponents out: 1e-7 rounds to itself and is written "0.0000001",
    // not "1e-07".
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
    // Reached only by a Kind value outside the four cases.
    return QString();
}

CellValue Sheet::cell(const QString& address) const
{
    int row = 0;
    int column = 0;
    if (!Workbook::parseAddress(address, row, column))
        throw SheetError(SheetError::Reason::BadAddress,
            QStringLiteral("عنوان الخلية غير صحيح: \"%1\"").arg(common::isolated(address)));
    return cell(row, column);
}

CellValue Sheet::cell(int row, int column) const
{
    // QHash::value gives a default CellValue, which is Empty, for a cell never set.
    return m_cells.value(key(row, column));
}

void Sheet::setCell(int row, int column, const CellValue& value)
{
    // An Empty value removes the cell, so cellCount() counts only cells that hold something. Empty
    // text is still stored.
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
    // One flag per column number, with index 0 unused, so a column number indexes the vector
    // directly.
    selection.m_columns.assign(std::size_t(Workbook::maxColumns) + 1, false);
    // With no valid address, first stays past maxRows and last stays 0, so wantsRow() refuses
    // every row and the read keeps nothing. For {"B3", "A10"} the rows are 3..10, the columns A
    // and B, and only those two cells are kept.
    int first = Workbook::maxRows + 1;
    int last = 0;
    for (const QString& address : addresses) {
        int row = 0, column = 0;
        if (!Workbook::parseAddress(address, row, column))
            continue;
        first = std::min(first, row);
        last = std::max(last, row);
        selection.m_columns[std::size_t(column)] = true;
        // Packs row and column the same way as Sheet::key.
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
    // Column numbers outside 1..maxColumns are dropped without notice.
    for (int column : columns)
        if (column >= 1 && column <= Workbook::maxColumns)
            selection.m_columns[std::size_t(column)] = true;
    // m_lastRow keeps its default of maxRows, so every row from firstRow down is wanted.
    selection.m_firstRow = std::max(1, firstRow);
    return selection;
}

bool CellSelection::wants(int row, int column) const
{
    if (!wantsRow(row))
        return false;
    // An empty flag vector means every column. Otherwise an out-of-range column is refused before
    // it is used as an index.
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
    // The callable's result is returned as it stands. A SheetError or any other exception not
    // caught below passes through unchanged.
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
    // Checked before translated(), since checkNumber already throws a SheetError of its own.
    checkNumber(numberFromOne);
    return translated(m_path, [&] {
        Sheet sheet(m_reader->sheetName(numberFromOne - 1));
        qint64 kept = 0;
        const qint64 limit = m_limits.cellsKept;
        m_reader->read(
            numberFromOne - 1, cells,
            [&](int row, int column, CellValue&& value) {
                // Counts every cell the reader gives. With the default limit of 1000000, the
                // 1000001st cell throws TooLarge, which translated() reports as tooLargeError.
                if (++kept > limit)
                    throw detail::TooLarge {};
                sheet.setCell(row, column, value);
                return true;
            },
            progress);
        return sheet;
    });
}

namespace {

// The places in a row's values of each column asked for, by column number:
// a column asked for more than once has its places one after the other.
class ColumnPlaces
{
public:
    // m_first gives each column's first place and m_next chains each place to the next place of
    // the same column. Filling from the end makes each chain ascending: for columns {3, 1, 3},
    // m_first[3] ends as 0 and m_next[0] as 2, so forEach(3) gives place 0, then place 2 as the
    // last.
    explicit ColumnPlaces(const QList<int>& columns)
        : m_first(std::size_t(Workbook::maxColumns) + 1, -1)
        , m_next(std::size_t(columns.size()), -1)
    {
        for (qsizetype i = columns.size() - 1; i >= 0; --i) {
            const int column = columns[i];
            if (column < 1 || column > Workbook::maxColumns)
                continue;
            m_next[std::size_t(i)] = m_first[std::size_t(column)];
            m_first[std::size_t(column)] = int(i);
        }
    }

    // put(place, isLast) for each place of the column.
    template <typename Put> void forEach(int column, Put&& put) const
    {
        int place
            = column >= 1 && column <= Workbook::maxColumns ? m_first[std::size_t(column)] : -1;
        while (place >= 0) {
            const int next = m_next[std::size_t(place)];
            put(place, next < 0);
            place = next;
        }
    }

private:
    std::vector<int> m_first;
    std::vector<int> m_next;
};

// Turns cells given in row order into rows without gaps: visit(row) for
// each row from the first down, clear() after a row that held a value.
template <typename Visit, typename Clear> class RowCursor
{
public:
    RowCursor(int firstRow, Visit& visit, Clear& clear)
        : m_current(std::max(1, firstRow))
        , m_visit(visit)
        , m_clear(clear)
    {
    }

    int current() const { return m_current; }

    // Before a cell of `row`: gives the rows above it. False when the
    // visitor stopped the read.
    bool moveTo(int row)
    {
        // Cells must come in row order. A row above the current one means the reader's order is
        // broken, and this is treated as damage.
        if (row < m_current)
            throw detail::Damaged {};
        // Rows between the current row and the cell's row are visited in turn. Only the first of
        // them can hold values, which are cleared after its visit. With current at 2 holding
        // values and a cell at row 5: visit(2), clear, visit(3) and visit(4) with empty values,
        // then current becomes 5.
        while (m_current < row) {
            if (!m_visit(m_current)) {
                m_stopped = true;
                return false;
            }
            if (m_hasValue) {
                m_clear();
                m_hasValue = false;
            }
            ++m_current;
        }
        // Several cells of one row call moveTo with the same row and fall straight through to this
        // line.
        m_hasValue = true;
        return true;
    }

    // The last row that held a value, unless the read was stopped.
    void finish()
    {
        // A read that gave no cell visits no row at all.
        if (!m_stopped && m_hasValue)
            m_visit(m_current);
    }

private:
    int m_current;
    Visit& m_visit;
    Clear& m_clear;
    bool m_hasValue = false;
    bool m_stopped = false;
};

} // namespace

void Workbook::readRows(int numberFromOne, const QList<int>& columns, int firstRow,
    const RowVisitor& visit, const common::Progress& progress) const
{
    checkNumber(numberFromOne);
    // One value per entry of columns, reused for every row and given to visit by const reference.
    QList<CellValue> values(columns.size());
    CellValue* const rowCells = values.data();
    const ColumnPlaces places(columns);
    auto visitRow = [&](int row) { return visit(row, values); };
    auto clear = [&] {
        for (qsizetype i = 0; i < columns.size(); ++i)
            rowCells[i] = CellValue();
    };
    RowCursor cursor(firstRow, visitRow, clear);
    translated(m_path, [&] {
        m_reader->read(
            numberFromOne - 1, CellSelection::ofColumns(columns, cursor.current()),
            [&](int row, int column, CellValue&& value) {
                if (!cursor.moveTo(row))
                    return false;
                // The last place takes the value without a copy.
                places.forEach(column, [&](int place, bool isLast) {
                    if (isLast)
                        rowCells[place] = std::move(value);
                    else
                        rowCells[place] = value;
                });
                return true;
            },
            progress);
    });
    // Visits the last row with a value, which no later cell pushed out through moveTo.
    cursor.finish();
}

void Workbook::readRowTexts(int numberFromOne, const QList<int>& columns, int firstRow,
    const RowTextVisitor& visit, const common::Progress& progress) const
{
    checkNumber(numberFromOne);
    std::vector<std::string> texts(std::size_t(columns.size()));
    std::vector<std::string_view> views(texts.size());
    const ColumnPlaces places(columns);
    auto visitRow = [&](int row) {
        // The views are rebuilt at each visit because assign() may move a string's characters.
        for (std::size_t i = 0; i < texts.size(); ++i)
            views[i] = texts[i];
        return visit(row, std::span<const std::string_view>(views));
    };
    auto clear = [&] {
        for (auto& text : texts)
            text.clear();
    };
    RowCursor cursor(firstRow, visitRow, clear);
    translated(m_path, [&] {
        m_reader->readTexts(
            numberFromOne - 1, CellSelection::ofColumns(columns, cursor.current()),
            [&](int row, int column, std::string_view text) {
                if (!cursor.moveTo(row))
                    return false;
                places.forEach(
                    column, [&](int place, bool) { texts[std::size_t(place)].assign(text); });
                return true;
            },
            progress);
    });
    cursor.finish();
}

namespace detail {

void Reader::readTexts(
    int index, const CellSelection& cells, const TextSink& sink, const common::Progress& progress)
{
    read(
        index, cells,
        [&](int row, int column, CellValue&& value) {
            // The QByteArray lives until the sink returns, which keeps the view valid for the
            // whole call.
            const QByteArray text = value.text().toUtf8();
            return sink(row, column, std::string_view(text.constData(), std::size_t(text.size())));
        },
        progress);
}

} // namespace detail

Workbook Workbook::open(const QString& path, const ReadLimits& limits)
{
    const QFileInfo info(path);
    // An empty path or nothing at the path is a missing file; a directory or other non-file is not
    // a workbook.
    if (path.isEmpty() || !info.exists())
        throw missingFileError(path);
    if (!info.isFile())
        throw notAWorkbookError(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw missingFileError(path);
    // Eight bytes is the length of the longer magic. A shorter file gives fewer bytes and matches
    // neither magic.
    const QByteArray head = file.read(8);
    if (file.error() != QFileDevice::NoError)
        throw missingFileError(path);
    file.close();

    // Told by content, not by extension: a renamed file still opens, and a
    // text file named .xlsx is refused plainly.
    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray oleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    std::unique_ptr<detail::Reader> reader;
    // Opening also runs inside translated(), so a damaged or encrypted file is refused as a
    // SheetError.
    if (head.startsWith(zipMagic))
        reader = translated(path, [&] { return detail::openXlsx(path, limits); });
    else if (head.startsWith(oleMagic))
        reader = translated(path, [&] { return detail::openXls(path, limits); });
    else
        throw notAWorkbookError(path);
    Workbook workbook(std::move(reader), path);
    // The limits are kept so that sheet() can check cellsKept on later reads.
    workbook.m_limits = limits;
    return workbook;
}

} // namespace platform::sheet
