#pragma once

#include "core/common/error.h"
#include "core/common/progress.h"

// Reads the spreadsheet documents that the import windows take in: .xlsx
// (Office Open XML) and .xls (BIFF8 in a compound file). Opening a workbook
// reads only its list of sheets; a sheet is read when asked for, and only the
// cells asked for are kept, so that a huge or hostile document costs neither
// unbounded memory nor unbounded time. Sheets are numbered from 1 in the
// document's order and a cell is read by its address, as "C5".

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sheet {

// A workbook that cannot be opened or read, a sheet number that names no
// sheet, a malformed cell address. message() is the Arabic text to show.
class SheetError : public common::Error
{
public:
    enum class Reason
    {
        MissingFile, // no file at the path, or it cannot be read
        NotAWorkbook, // neither .xlsx nor .xls content
        Damaged, // the right kind of file, but its content cannot be read
        Protected, // an .xls encrypted with a password
        TooLarge, // past one of the reading limits (ReadLimits)
        NoSuchSheet,
        BadAddress,
    };

    SheetError(Reason reason, const QString& message);
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

class CellValue
{
public:
    enum class Kind
    {
        Empty,
        Text,
        Number,
        Boolean
    };

    CellValue() = default;
    static CellValue fromText(QString text);
    static CellValue fromNumber(double number);
    static CellValue fromBoolean(bool value);

    Kind kind() const { return m_kind; }
    // True for a cell that holds nothing and for one that holds empty text:
    // both end an import's row loop.
    bool isEmpty() const;
    bool isText() const { return m_kind == Kind::Text; }
    bool isNumber() const { return m_kind == Kind::Number; }
    bool isBoolean() const { return m_kind == Kind::Boolean; }
    double number() const { return m_number; }

    // The text an import stores: text as it stands; a number as plain
    // decimal digits without exponent or trailing ".0" (an identity number
    // 1012345678 gives "1012345678", 2.5 gives "2.5"), rounded to the 15
    // significant digits the spreadsheet application shows; "TRUE" or
    // "FALSE"; empty text for an empty cell.
    QString text() const;

    bool operator==(const CellValue& other) const = default;

private:
    Kind m_kind = Kind::Empty;
    QString m_text;
    double m_number = 0;
};

class Sheet
{
public:
    explicit Sheet(const QString& name = QString())
        : m_name(name)
    {
    }

    QString name() const { return m_name; }
    // The cell at an address such as "C5" or "ao37"; throws SheetError when
    // the address is malformed.
    CellValue cell(const QString& address) const;
    // Rows and columns are numbered from 1.
    CellValue cell(int row, int column) const;
    int cellCount() const { return int(m_cells.size()); }

    void setCell(int row, int column, const CellValue& value);

private:
    static quint64 key(int row, int column)
    {
        return (quint64(quint32(row)) << 32) | quint32(column);
    }

    QString m_name;
    QHash<quint64, CellValue> m_cells;
};

// What a workbook may cost to read. A school's largest genuine document
// stays far below every figure; a document past one is refused with a clear
// message instead of exhausting the machine.
struct ReadLimits
{
    qint64 partBytes = 1024ll * 1024 * 1024; // one unpacked .xlsx part
    qint64 workbookBytes = 4096ll * 1024 * 1024; // all parts unpacked while the workbook is open
    qint64 metadataBytes = 16ll * 1024 * 1024; // the workbook list and relationship parts
    qint64 tokenBytes = 4ll * 1024 * 1024; // one XML tag or text
    int sheets = 20000;
    qint64 sharedStrings = 4 * 1024 * 1024; // number of shared strings
    qint64 sharedStringUnits = 32ll * 1024 * 1024; // their UTF-16 units together
    qint64 cellsKept = 1000000; // cells one read keeps
    qint64 xlsStreamBytes = 512ll * 1024 * 1024; // the BIFF workbook stream of an .xls
};

// The cells a read keeps: every cell (the default), some cells by address, or
// some columns from a first row down. Rows past the last row wanted are not
// read at all.
class CellSelection
{
public:
    CellSelection() = default;
    // Malformed addresses are left out (reading them later throws).
    static CellSelection ofCells(const QStringList& addresses);
    // Columns numbered from 1.
    static CellSelection ofColumns(const QList<int>& columns, int firstRow);

    int firstRow() const { return m_firstRow; }
    int lastRow() const { return m_lastRow; }
    bool wantsRow(int row) const { return row >= m_firstRow && row <= m_lastRow; }
    bool wants(int row, int column) const;

private:
    int m_firstRow = 1;
    int m_lastRow = 1048576;
    std::vector<bool> m_columns; // by column number; empty: every column
    QSet<quint64> m_cells; // empty: every cell of the rows and columns
};

namespace detail {
class Reader;
}

class Workbook
{
public:
    static constexpr int maxRows = 1048576;
    static constexpr int maxColumns = 16384; // XFD

    // Opens the document at path and reads its list of sheets; the format is
    // told by the file's content. Throws SheetError when the file is missing,
    // is not a workbook, is damaged or is past the limits.
    static Workbook open(const QString& path, const ReadLimits& limits = {});

    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    int sheetCount() const;
    // Sheets are numbered from 1 in the document's order; a number outside
    // 1..sheetCount() throws SheetError.
    QString sheetName(int numberFromOne) const;
    // Reads the cells of one sheet that `cells` selects. Throws SheetError
    // when the sheet is damaged or past the limits. `progress` is told as
    // the sheet's part is read, in thousandths.
    Sheet sheet(int numberFromOne, const CellSelection& cells = {},
        const common::Progress& progress = {}) const;

    // Row by row, from firstRow down: `visit` gets each row number in turn,
    // without gaps, and the values of `columns` (numbered from 1) in the
    // order given, until it returns false or no lower row holds a value in
    // those columns. Memory stays that of one row whatever the sheet's size.
    using RowVisitor = std::function<bool(int row, const QList<CellValue>& values)>;
    void readRows(int numberFromOne, const QList<int>& columns, int firstRow,
        const RowVisitor& visit, const common::Progress& progress = {}) const;

    // As readRows, each value given as the UTF-8 of its text() (empty for
    // an empty cell) and no QString made: texts[i] is the value of
    // columns[i], valid during the call. For callers that store UTF-8; a
    // row whose first text is empty is a row whose first value isEmpty().
    using RowTextVisitor = std::function<bool(int row, std::span<const std::string_view> texts)>;
    void readRowTexts(int numberFromOne, const QList<int>& columns, int firstRow,
        const RowTextVisitor& visit, const common::Progress& progress = {}) const;

    // Splits a cell address into its row and column, both from 1: column
    // letters A..XFD in either case, then a row number 1..1048576, nothing
    // else (no blanks, no "$", no ranges). row and column are left untouched
    // when the address is malformed.
    static bool parseAddress(const QString& address, int& row, int& column);

private:
    Workbook(std::unique_ptr<detail::Reader> reader, const QString& path);
    void checkNumber(int numberFromOne) const;

    std::unique_ptr<detail::Reader> m_reader;
    QString m_path;
    ReadLimits m_limits;
};

} // namespace platform::sheet
