#pragma once

// A table of a Document (document.h) and a cell of it: light handles that
// refer into their document and stay valid as long as it lives.

#include "core/platform/docx/formats.h"
#include "core/platform/docx/paragraph.h"

#include <QByteArray>
#include <QColor>
#include <QSizeF>
#include <QString>

#include <optional>
#include <stdexcept>

#include <pugixml.hpp>

namespace platform::docx {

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

// Every row of a table is kept whole: a row that does not fit under the
// rows above it moves to the next page entire rather than break across two
// pages.
class Table
{
public:
    int rowCount() const;
    int columnCount() const;
    Cell cell(int row, int column) const;

    // Appends a row formatted as the last one (widths, merges across columns,
    // borders, alignment, kept with the next), with empty cells. A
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
    // Makes `tbl` (an empty element where the table stands) a table of the
    // rows and columns, `width` points wide in equal columns, with the grid
    // look, in the document's direction.
    static Table make(
        detail::DocumentData* document, pugi::xml_node tbl, int rows, int columns, double width);
    Table(detail::DocumentData* document, pugi::xml_node node)
        : m_document(document)
        , m_node(node)
    {
    }
    detail::DocumentData* m_document;
    pugi::xml_node m_node;
};

} // namespace platform::docx
