#pragma once

#include "core/platform/docx/formats.h"
#include "core/platform/docx/package_reader.h"
#include "core/platform/docx/package_writer.h"
#include "core/platform/docx/paragraph.h"
#include "core/platform/docx/table.h"

// A writer of new word-processor documents (.docx), standing in for the word
// processor's automation when the program builds reports.
//
// The document is kept in memory and written in one go by save()
// (package_writer.h). It is built from the top down: paragraphs and tables
// are appended at the end of the document (or at the end of a table cell),
// pictures go into a paragraph.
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

#include <QSizeF>
#include <QString>

#include <memory>
#include <stdexcept>

namespace platform::docx {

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
    // in equal columns, with the grid look, in the document's direction, its
    // rows kept whole (Table).
    // Two tables appended one after the other are kept apart by an empty
    // paragraph one point high, as a word processor would otherwise join them.
    Table addTable(int rows, int columns);
    // The tables directly in the document's body, in document order.
    int tableCount() const;
    Table table(int index) const;

    // Fits the text of every table, nested ones included, to its columns
    // (table_fit.h, column_fit.h), the columns keeping their widths: a
    // number and its sign ("33.33 %") are kept on one line, as one word; a
    // column too narrow for its longest word at its font has its text set
    // smaller; columns of one width read in one size; the table's header
    // rows (setHeaderRows) are fitted apart from the rows under them, and a
    // heading too long for its column across (Table::setHeadingsKeepTheirSize
    // says how long) runs up its cell, drawn turned (text_picture.h), its row
    // as high as it needs. The fit stays in the document: fitted again, the
    // tables stay as they are. Fonts are read through the running
    // application: without a GUI one this throws std::logic_error.
    void fitTables();

    // Writes the .docx file, as the document stands; throws DocxError when
    // it cannot be written. A document whose last thing is a table is closed
    // by an empty paragraph one point high, which finds room under the table
    // on its page. The document itself is not changed: several threads may
    // save one document at once.
    void save(const QString& path) const;

private:
    std::unique_ptr<detail::DocumentData> d;
};

} // namespace platform::docx
