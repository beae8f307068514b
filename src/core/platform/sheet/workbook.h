#pragma once

#include "common/error.h"

// Reads the spreadsheet documents that the import windows take in: .xlsx
// (Office Open XML) and .xls (BIFF, through FreeXL). A workbook is read whole
// when it is opened; afterwards its sheets are numbered from 1 in the
// document's order and a cell is read by its address, as "C5".

#include <QHash>
#include <QString>

#include <stdexcept>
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
    static CellValue fromText(const QString& text);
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

class Workbook
{
public:
    static constexpr int maxRows = 1048576;
    static constexpr int maxColumns = 16384; // XFD

    // Reads the whole document at path; the format is told by the file's
    // content. Throws SheetError when the file is missing, is not a workbook,
    // or is damaged.
    static Workbook open(const QString& path);

    int sheetCount() const { return int(m_sheets.size()); }
    // Sheets are numbered from 1 in the document's order; a number outside
    // 1..sheetCount() throws SheetError.
    const Sheet& sheet(int numberFromOne) const;

    // Splits a cell address into its row and column, both from 1: column
    // letters A..XFD in either case, then a row number 1..1048576, nothing
    // else (no blanks, no "$", no ranges). row and column are left untouched
    // when the address is malformed.
    static bool parseAddress(const QString& address, int& row, int& column);

private:
    explicit Workbook(std::vector<Sheet> sheets)
        : m_sheets(std::move(sheets))
    {
    }

    std::vector<Sheet> m_sheets;
};

} // namespace platform::sheet
