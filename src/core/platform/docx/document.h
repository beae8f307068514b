#pragma once

#include "core/common/error.h"
#include "core/platform/docx/formats.h"

// A writer of new word-processor documents (.docx), standing in for the word
// processor's automation when the program builds reports.
//
// The document is kept in memory and written in one go by save(). It is built
// from the top down: paragraphs and tables are appended at the end of the
// document (or at the end of a table cell), pictures go into a paragraph.
//
// Handles (Paragraph, Table, Cell, Picture) are light values that refer into
// their Document; they stay valid as long as the Document lives. Merging cells
// keeps the Paragraph handles of the merged cells' text valid (the paragraphs
// move into the merged cell); handles to the empty paragraphs it drops do not.
//
// Conventions:
//   - lengths, widths, picture sizes and font sizes are in points (1/72 inch);
//   - rows, columns and paragraph numbers count from 0;
//   - Left and Right (alignment, borders) are the sides the reader sees on the
//     page, whatever the reading direction of the paragraph or table;
//   - a table's columns are numbered in reading order: in a right-to-left
//     table column 0 stands on the right.
//
// Fonts: Arabic text is drawn with the complex-script font (complexName,
// complexSize); Latin text with the Latin font (name, size). Both can be set
// apart, as the reports do, or together with Font::all().

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

#include <pugixml.hpp>

namespace platform::docx {

// Raised when a document cannot be written (folder missing, no right to write,
// disk full).
class DocxError : public common::Error
{
public:
    using common::Error::Error;
};

enum class Align
{
    Right,
    Centre,
    Left,
    Justify
};

enum class Orientation
{
    Portrait,
    Landscape
};

enum class VerticalAlign
{
    Top,
    Centre,
    Bottom
};

// The edges of a table, a row or a cell; the inside edges make sense for a
// table or a row only.
enum class Edge
{
    Top,
    Left,
    Bottom,
    Right,
    InsideHorizontal,
    InsideVertical
};

enum class Line
{
    None,
    Single,
    Double
};

// Paragraph formatting; unset fields keep what the paragraph inherits.
struct ParagraphFormat
{
    std::optional<Align> align = {};
    std::optional<bool> rightToLeft = {};
    std::optional<double> spaceBefore = {}; // points
    std::optional<double> spaceAfter = {}; // points
    std::optional<double> lineHeight = {}; // points, exactly, whatever the text's size
    // Kept on the page of what follows: the next paragraph, or the next table's
    // first row.
    std::optional<bool> keepWithNext = {};
};

class Document;
class Table;
namespace detail {
struct DocumentData;
}

// An inline picture.
class Picture
{
public:
    QSizeF size() const; // points
    void setSize(const QSizeF& points);
    void setWidth(double points);
    void setHeight(double points);
    // What the picture shows, in words, for a reader who cannot see it (its
    // alternative text).
    void setDescription(const QString& text);
    QString description() const;

private:
    friend struct detail::DocumentData;
    explicit Picture(pugi::xml_node inlineNode)
        : m_inline(inlineNode)
    {
    }
    pugi::xml_node m_inline;
};

class Paragraph
{
public:
    // Appends text at the end of the paragraph; "\n" (or "\r\n") becomes a
    // line break inside the paragraph.
    void addText(const QString& text, const Font& font = {});
    // Replaces the paragraph's text (and pictures) by the given text.
    void setText(const QString& text, const Font& font = {});
    QString text() const;

    // Applies to the paragraph's text so far and to text added later.
    void setFont(const Font& font);
    void setFormat(const ParagraphFormat& format);
    void setAlignment(Align align);
    void setRightToLeft(bool rightToLeft);
    // Makes the paragraph one point high, its mark included: for an empty
    // paragraph the format needs (after a table) that should take no room.
    void collapse();

    // Appends an inline picture given as the bytes of a PNG, JPEG, GIF or BMP
    // file (anything Qt can read is turned into PNG). An empty size gives the
    // picture's natural size at 96 dots per inch. Returns nothing when the
    // bytes are not a picture.
    std::optional<Picture> addPicture(const QByteArray& bytes, const QSizeF& points = {});
    std::optional<Picture> addPictureFile(const QString& path, const QSizeF& points = {});

private:
    friend class Document;
    friend class Cell;
    friend class Table;
    Paragraph(detail::DocumentData* document, pugi::xml_node node)
        : m_document(document)
        , m_node(node)
    {
    }
    detail::DocumentData* m_document;
    pugi::xml_node m_node;
};

// A cell of a table, addressed by row and grid column. A position covered by
// a merged cell addresses that merged cell.
class Cell
{
public:
    int row() const { return m_row; }
    int column() const { return m_column; }

    int paragraphCount() const;
    Paragraph paragraph(int index) const;
    Paragraph lastParagraph() const;
    Paragraph addParagraph(const ParagraphFormat& format = {});

    // Replaces the cell's content by one paragraph holding the text; the
    // paragraph keeps the formatting of the cell's first paragraph.
    void setText(const QString& text, const Font& font = {}, const ParagraphFormat& format = {});
    // Appends text at the end of the cell's last paragraph.
    void addText(const QString& text, const Font& font = {});
    // The cell's paragraphs joined by "\n".
    QString text() const;

    void setFont(const Font& font); // all paragraphs of the cell
    void setAlignment(Align align); // all paragraphs of the cell
    void setVerticalAlignment(VerticalAlign align);
    void setShading(const QColor& colour); // an invalid colour removes the shading
    QColor shading() const; // invalid when the cell has none
    void setBorder(Edge edge, Line line); // Top, Left, Bottom or Right
    // The cell's own border on that edge; nothing when the cell has none and
    // shows the table's.
    std::optional<Line> border(Edge edge) const;
    // The space kept between the cell's left and right borders and its
    // content, in points (kDefaultCellSideMargin unless set).
    void setSideMargins(double points);
    double width() const; // points, spanned columns included
    int columnSpan() const;

    std::optional<Picture> addPicture(const QByteArray& bytes, const QSizeF& points = {});
    std::optional<Picture> addPictureFile(const QString& path, const QSizeF& points = {});

    // A table nested in the cell, as wide as the cell, in equal columns.
    Table addTable(int rows, int columns);

private:
    friend class Table;
    Cell(detail::DocumentData* document, pugi::xml_node table, int row, int column)
        : m_document(document)
        , m_table(table)
        , m_row(row)
        , m_column(column)
    {
    }
    pugi::xml_node node() const;
    detail::DocumentData* m_document;
    pugi::xml_node m_table;
    int m_row;
    int m_column;
};

class Table
{
public:
    int rowCount() const;
    int columnCount() const;
    Cell cell(int row, int column) const;

    // Appends a row formatted as the last one (widths, merges across columns,
    // borders, alignment, kept whole or with the next), with empty cells. A
    // header row's mark is not carried over. Returns its index.
    int addRow();

    // Page breaks. The first `count` rows are the table's header: they are
    // repeated at the top of every page the table runs onto (0: none).
    void setHeaderRows(int count);
    int headerRows() const;
    // How Document::fitTables() sets a heading (a header row's cell) too
    // long for its column across at its size: set smaller, down to a legible
    // size, and run up its cell only when even that is too wide (the rule of
    // every table); or, kept, at its size running up its cell, or as near
    // its size as the column's width allows either way, whichever is larger.
    void setHeadingsKeepTheirSize(bool keep);
    bool headingsKeepTheirSize() const;
    // A row kept whole moves to the next page entire rather than break across
    // two pages. Applies to the rows the table has; rows added later follow
    // the last one.
    void setRowsKeptWhole(bool whole);
    // Keeps a row on the page of what follows it: the next row, or after the
    // last row the paragraph or table that follows the table.
    void setRowKeptWithNext(int row, bool keep);

    // Column widths in points, as stored in the document. The table's width
    // is their sum; the layout is fixed, so the widths are kept as set.
    double columnWidth(int column) const;
    void setColumnWidth(int column, double points);
    double width() const;

    // Merges the rectangle of cells into one cell (across columns and down
    // rows). The text of the covered cells moves into the merged cell, in
    // reading order; their empty paragraphs are dropped.
    void merge(int firstRow, int firstColumn, int lastRow, int lastColumn);

    // Single thin lines all around and between every cell: the plain grid
    // look every new table has.
    void applyGridLook();
    // A border of the whole table.
    void setBorder(Edge edge, Line line);
    // A border of one row: top and bottom of its cells, left of its leftmost
    // cell, right of its rightmost, inside vertical between its cells.
    void setRowBorder(int row, Edge edge, Line line);
    // A border of one column: that edge of every cell standing in it (Left or
    // Right; Top and Bottom give the column's first and last cell).
    void setColumnBorder(int column, Edge edge, Line line);

    // Right to left: column 0 on the right. New tables follow the document.
    void setRightToLeft(bool rightToLeft);
    bool isRightToLeft() const;

private:
    friend class Document;
    friend class Cell;
    Table(detail::DocumentData* document, pugi::xml_node node)
        : m_document(document)
        , m_node(node)
    {
    }
    detail::DocumentData* m_document;
    pugi::xml_node m_node;
};

class Document
{
public:
    // A blank A4 portrait document, right to left unless told otherwise.
    explicit Document(bool rightToLeft = true);
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Page set-up. Changing the orientation swaps the page's width and height.
    void setOrientation(Orientation orientation);
    Orientation orientation() const;
    QSizeF pageSize() const; // points, as laid out (landscape is wider than high)
    void setMargins(double left, double right, double top, double bottom);
    double leftMargin() const;
    double rightMargin() const;
    double topMargin() const;
    double bottomMargin() const;
    // The page width less the left and right margins: the width of new tables.
    double textWidth() const;

    bool isRightToLeft() const;

    // The font and paragraph formatting every paragraph starts from. The
    // reading direction is the document's own, given when it is made.
    void setDefaultFont(const Font& font);
    // What every paragraph starts from: Arial 12 for Latin and complex-script
    // text alike until setDefaultFont() changes part of it.
    Font defaultFont() const;
    void setDefaultParagraphFormat(const ParagraphFormat& format);

    // Appends an empty paragraph at the end of the document.
    Paragraph addParagraph(const ParagraphFormat& format = {});
    // Appends a paragraph holding the text.
    Paragraph addParagraph(
        const QString& text, const Font& font = {}, const ParagraphFormat& format = {});
    // The paragraphs directly in the document's body (not those in tables).
    int paragraphCount() const;
    Paragraph paragraph(int index) const;

    // Appends a table at the end of the document, as wide as the text width,
    // in equal columns, with the grid look, in the document's direction.
    // Two tables appended one after the other are kept apart by an empty
    // paragraph one point high, as a word processor would otherwise join them.
    Table addTable(int rows, int columns);
    // The tables directly in the document's body, in document order.
    int tableCount() const;
    Table table(int index) const;

    // Fits the text of every table, nested ones included, to its columns
    // (column_fit.h), the columns keeping their widths: a column too narrow
    // for its longest word at its font has its text set smaller; columns of
    // one width read in one size; the table's header rows (setHeaderRows)
    // are fitted apart from the rows under them, and a heading too long for
    // its column across (Table::setHeadingsKeepTheirSize says how long) runs
    // up its cell, drawn turned (text_picture.h), its row as high as it
    // needs. The fit stays in the document: fitted again, the tables stay as
    // they are. Fonts are read through the running application: without a
    // GUI one this throws std::logic_error.
    void fitTables();

    // Writes the .docx file, as the document stands; throws DocxError when
    // it cannot be written. A document whose last thing is a table is closed
    // by an empty paragraph one point high, which finds room under the table
    // on its page.
    void save(const QString& path) const;

private:
    std::unique_ptr<detail::DocumentData> d;
};

// Reading back what was written, for checks: the text of word/document.xml
// (empty when the file is not a readable .docx), and any part by its name in
// the package ("word/media/image1.png"); nothing when absent.
QString readDocumentXml(const QString& path);
std::optional<QByteArray> readPart(const QString& path, const QString& partName);
QStringList partNames(const QString& path);

} // namespace platform::docx
