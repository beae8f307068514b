/*
 * Holds a document's shared state and the helpers the handles use on it. Page geometry is derived
 * from the A4 twip sides and the orientation. Appends to the body keep two tables apart, and
 * pictures are registered in the package's media list. Rows, and the cell grid of each row, are
 * cached for one table at a time, keyed on the last table asked for and reset by forgetRows.
 */
#include "core/platform/docx/document_data.h"

#include "core/platform/docx/inline_drawing.h"
#include "core/platform/docx/word_xml.h"

#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <string_view>

namespace platform::docx::detail {

// Each table node is kept once; the search is linear, so these lists act as small sets.
void DocumentData::note(std::vector<pugi::xml_node>& tables, pugi::xml_node tbl)
{
    if (std::find(tables.begin(), tables.end(), tbl) == tables.end())
        tables.push_back(tbl);
}

bool DocumentData::noted(const std::vector<pugi::xml_node>& tables, pugi::xml_node tbl)
{
    return std::find(tables.begin(), tables.end(), tbl) != tables.end();
}

// The page is built as short side by long side and transposed for landscape.
QSizeF DocumentData::pageSize() const
{
    const QSizeF portrait(points(shortSide), points(longSide));
    return orientation == Orientation::Portrait ? portrait : portrait.transposed();
}

double DocumentData::textWidth() const
{
    // Landscape puts the long side across. Only the left and right margins are taken off.
    const int width = orientation == Orientation::Portrait ? shortSide : longSide;
    return points(width) - margins[0] - margins[1];
}

pugi::xml_node DocumentData::appendToBody(const char* name)
{
    // Two tables one after the other would be joined: a thin paragraph
    // keeps them apart.
    pugi::xml_node last = body.last_child();
    // Only a table following a table gets the spacer. A table after a paragraph, or first in an
    // empty body (a null last child, whose name is empty), gets none.
    if (std::string_view(name) == "w:tbl" && std::string_view(last.name()) == "w:tbl")
        makeThin(body.append_child("w:p"));
    return body.append_child(name);
}

pugi::xml_node DocumentData::addPicture(
    pugi::xml_node paragraph, const QByteArray& bytes, const QSizeF& size)
{
    const std::optional<PreparedPicture> picture = preparePicture(bytes);
    if (!picture)
        return {};
    // Numbers run from 1 in order of addition. For example, the third picture becomes
    // media/image3.<ext> with relationship rIdImage3, so both stay unique while media is only
    // appended to.
    const int number = int(media.size()) + 1;
    Media item;
    item.part = QStringLiteral("media/image%1.%2").arg(number).arg(picture->extension);
    item.relation = QStringLiteral("rIdImage%1").arg(number);
    item.bytes = picture->bytes;
    media.push_back(item);

    QSizeF shown = size;
    // An empty size takes the pixels at 96 per inch; for example, 200×100 pixels become 150×75
    // points.
    if (shown.isEmpty())
        shown = QSizeF(picture->pixels) * 72.0 / 96.0;
    // Each drawing takes the next id, so ids rise by one per picture added.
    return appendInlineDrawing(paragraph, nextDrawingId++, item.relation, shown);
}

const std::vector<pugi::xml_node>& DocumentData::rowsOf(pugi::xml_node tbl)
{
    // The cache is rebuilt when another table is asked for, when it is empty, or when its first
    // row is no longer the table's first row.
    if (tbl != cachedTable || rowCache.empty() || rowCache.front() != tbl.child("w:tr")) {
        forgetRows();
        cachedTable = tbl;
        for (pugi::xml_node tr : tbl.children("w:tr"))
            rowCache.push_back(tr);
        return rowCache;
    }
    // For the same table, only rows appended since the last call are added, starting after the
    // last cached row.
    for (pugi::xml_node tr = rowCache.back().next_sibling("w:tr"); tr; tr = tr.next_sibling("w:tr"))
        rowCache.push_back(tr);
    return rowCache;
}

std::pair<pugi::xml_node, int> DocumentData::cellAt(pugi::xml_node tbl, int row, int column)
{
    const std::vector<pugi::xml_node>& rows = rowsOf(tbl);
    // Cell grids are filled per row, lazily; growing the vector keeps the grids already built.
    if (cellCache.size() < rows.size())
        cellCache.resize(rows.size());
    // at() throws std::out_of_range for a row past the table's rows.
    std::vector<std::pair<pugi::xml_node, int>>& cells = cellCache.at(size_t(row));
    if (cells.empty()) {
        int start = 0;
        // Each grid column maps to its cell and the column that cell starts at. For example, cells
        // spanning 1, 2 and 1 give (c0,0), (c1,1), (c1,1), (c2,3).
        for (pugi::xml_node tc : rows[size_t(row)].children("w:tc")) {
            const int span = spanOf(tc);
            for (int i = 0; i < span; ++i)
                cells.emplace_back(tc, start);
            start += span;
        }
    }
    if (column < 0 || size_t(column) >= cells.size())
        return { {}, -1 };
    return cells[size_t(column)];
}

int DocumentData::columnsOf(pugi::xml_node tbl)
{
    // rowsOf resets cachedColumns when the table differs, so it is called first.
    rowsOf(tbl);
    if (cachedColumns < 0) {
        cachedColumns = 0;
        // The count comes from the table's w:gridCol entries, not from any row.
        for (pugi::xml_node gridCol : tbl.child("w:tblGrid").children("w:gridCol")) {
            Q_UNUSED(gridCol);
            ++cachedColumns;
        }
    }
    return cachedColumns;
}

void DocumentData::forgetRows()
{
    // This clears every cached piece together, so no row or cell of one table can be returned for
    // another.
    cachedTable = {};
    rowCache.clear();
    cellCache.clear();
    cachedColumns = -1;
}

} // namespace platform::docx::detail
