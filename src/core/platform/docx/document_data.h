#pragma once

// What a Document holds: its XML, its page, its default formats and the
// pictures its package carries. The handles (paragraph.h, table.h) refer into
// it, the fitting (table_fit.h) changes it and the package writer
// (package_writer.h) writes it out as it stands.

#include "core/platform/docx/formats.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace platform::docx::detail {

// A picture of the package.
struct Media
{
    QString part; // "media/image1.png", relative to word/
    QString relation; // relationship id in document.xml.rels
    QByteArray bytes;
};

struct DocumentData
{
    pugi::xml_document xml;
    pugi::xml_node body;
    bool rightToLeft = true;
    Orientation orientation = Orientation::Portrait;
    // A4 in twips, as laid out in portrait.
    int shortSide = 11906;
    int longSide = 16838;
    double margins[4] = { 72, 72, 72, 72 }; // left, right, top, bottom
    Font defaultFont = Font::all(QStringLiteral("Arial"), 12);
    ParagraphFormat defaultFormat;
    std::vector<Media> media;
    int nextDrawingId = 1;
    // The tables whose headings keep their size (Table::setHeadingsKeepTheirSize).
    std::vector<pugi::xml_node> headingsKeepingSize;
    // The tables with cells merged down their rows, and those with a table in
    // a cell: the fitting looks into a cell's properties and beside its
    // paragraphs only where such a thing may stand.
    std::vector<pugi::xml_node> mergedDown;
    std::vector<pugi::xml_node> holdingTables;

    static void note(std::vector<pugi::xml_node>& tables, pugi::xml_node tbl);
    static bool noted(const std::vector<pugi::xml_node>& tables, pugi::xml_node tbl);

    QSizeF pageSize() const; // points, as laid out
    double textWidth() const;

    // Appends an element at the body's end, keeping each table followed by
    // a paragraph.
    pugi::xml_node appendToBody(const char* name);

    // Appends the picture to the paragraph, in line with its text, at `size`
    // points (its natural size at 96 dots per inch when empty), its bytes
    // kept for the package. Returns the drawing's inline element
    // (inline_drawing.h); nothing when the bytes are no picture.
    pugi::xml_node addPicture(
        pugi::xml_node paragraph, const QByteArray& bytes, const QSizeF& size);

    // The rows of a table. Reports fill tables of thousands of rows cell by
    // cell, so the rows of the table last asked for are kept, with the cells
    // of each row once a cell of it has been looked for. This layer only ever
    // appends rows at a table's end and removes no row, so the list stays
    // right while it starts where the table does; rows added since are
    // appended to it. Merging changes a row's cells and forgets them.
    const std::vector<pugi::xml_node>& rowsOf(pugi::xml_node tbl);
    // The cell of a row that covers the grid column, and the grid column it
    // starts at; nothing and -1 past the row's end. The row must exist.
    std::pair<pugi::xml_node, int> cellAt(pugi::xml_node tbl, int row, int column);
    // The number of grid columns, which never changes once a table is made.
    int columnsOf(pugi::xml_node tbl);
    // Called when a table may have been removed (its node could be reused)
    // or its cells merged.
    void forgetRows();

private:
    pugi::xml_node cachedTable;
    std::vector<pugi::xml_node> rowCache;
    std::vector<std::vector<std::pair<pugi::xml_node, int>>> cellCache;
    int cachedColumns = -1;
};

} // namespace platform::docx::detail
