/*
 * Wraps a QTableWidget as a grid addressed the way its callers expect: row 0 is the horizontal
 * header and data row r sits in table row r-1, so every accessor shifts by one. Each column keeps
 * an alignment code in m_alignments. That code and the fixed-column shade reach cells in two ways:
 * applyColumnLook restyles the items a column already has, and cellItem styles each item it
 * creates later. Widths cross the API in twips and are converted through the logical DPI.
 * showTable cuts the grid back and lays out a whole table through addRow, and pageScroll leaves
 * the page arithmetic to ui::pageScrollTop.
 */
#include "analysis/flex_grid.h"

#include "ui/wheel_scroll.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace analysis {

namespace {

// Any code other than FlexAlign::LeftCenter, unknown codes included, centres the text both ways.
Qt::Alignment qtAlignment(int code)
{
    // Code 1 is the leading edge: Qt mirrors AlignLeft in a right-to-left
    // grid, so names start at the right as Arabic text does.
    return code == FlexAlign::LeftCenter ? (Qt::AlignLeft | Qt::AlignVCenter)
                                         : Qt::Alignment(Qt::AlignCenter);
}

// The background of every cell in a column below m_fixedCols, set both when a cell is created and
// when a column is restyled.
const QColor kFixedShade(0xe4, 0xe4, 0xe4);

} // namespace

FlexGrid::FlexGrid(QWidget* parent)
    : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Per-item scrolling makes the vertical scroll value equal the index of the top table row,
    // which setTopRow relies on when it sets the value to row-1.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setWordWrap(false);
    // A new grid starts in the cleared state: the header row only, with four empty columns.
    clearGrid();
}

void FlexGrid::setRows(int rows)
{
    // Rows counts the header, so the table keeps rows-1 rows; anything below 1 clamps to 1. For
    // example, setRows(5) gives 4 data rows and setRows(0) gives none.
    setRowCount(std::max(rows, 1) - 1);
}

void FlexGrid::setCols(int cols)
{
    // Only columns added past the old count get the LeftCenter code and an empty header item;
    // existing columns keep their codes, and shrinking drops the trailing codes through resize.
    const int old = columnCount();
    setColumnCount(std::max(cols, 0));
    m_alignments.resize(columnCount());
    for (int c = old; c < columnCount(); ++c) {
        m_alignments[c] = FlexAlign::LeftCenter;
        setHorizontalHeaderItem(c, new QTableWidgetItem);
        applyColumnLook(c);
    }
}

void FlexGrid::setFixedCols(int cols)
{
    // Every column is restyled because the shaded boundary may have moved either way.
    m_fixedCols = std::clamp(cols, 0, columnCount());
    for (int c = 0; c < columnCount(); ++c)
        applyColumnLook(c);
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    // Out-of-range columns, rows without an item and a missing header all read as an empty text.
    if (col < 0 || col >= columnCount())
        return {};
    if (row == 0) {
        const QTableWidgetItem* h = horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* it = item(row - 1, col);
    return it ? it->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    // Writes to a cell outside the grid are dropped, because cellItem returns null for them.
    if (QTableWidgetItem* it = cellItem(row, col))
        it->setText(text);
}

// Creates items on demand and gives each one its column's alignment and shade at birth, since
// applyColumnLook only reaches items that already exist.
QTableWidgetItem* FlexGrid::cellItem(int row, int col)
{
    if (col < 0 || col >= columnCount() || row < 0 || row >= Rows())
        return nullptr;
    if (row == 0) {
        if (!horizontalHeaderItem(col))
            setHorizontalHeaderItem(col, new QTableWidgetItem);
        return horizontalHeaderItem(col);
    }
    QTableWidgetItem* it = item(row - 1, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(qtAlignment(m_alignments.value(col)));
        if (col < m_fixedCols)
            it->setBackground(kFixedShade);
        setItem(row - 1, col, it);
    }
    return it;
}

int FlexGrid::ColWidth(int col) const
{
    // Converts pixels to twips at 1440 per inch: at 96 dpi, a 100-pixel column reads as 1500
    // twips.
    return int(std::lround(columnWidth(col) * 1440.0 / logicalDpiX()));
}

void FlexGrid::setColWidth(int col, int twips)
{
    // The inverse, rounded: 1300 twips at 96 dpi is 86.67 pixels, set as 87.
    setColumnWidth(col, int(std::lround(twips * logicalDpiX() / 1440.0)));
}

int FlexGrid::ColAlignment(int col) const
{
    return m_alignments.value(col);
}

void FlexGrid::setColAlignment(int col, int code)
{
    if (col < 0 || col >= columnCount())
        return;
    m_alignments[col] = code;
    applyColumnLook(col);
}

void FlexGrid::applyColumnLook(int col)
{
    // Non-fixed columns get an empty brush, which clears the shade when the fixed count shrinks.
    const Qt::Alignment align = qtAlignment(m_alignments.value(col));
    for (int r = 0; r < rowCount(); ++r) {
        if (QTableWidgetItem* it = item(r, col)) {
            it->setTextAlignment(align);
            it->setBackground(col < m_fixedCols ? QBrush(kFixedShade) : QBrush());
        }
    }
}

int FlexGrid::Row() const
{
    // currentRow is -1 when no row is current, which maps to 0.
    return currentRow() < 0 ? 0 : currentRow() + 1;
}

void FlexGrid::setRow(int row)
{
    // Current without being selected: the grid shows no highlighted row
    // until the user picks one.
    if (row >= 1 && row < Rows())
        selectionModel()->setCurrentIndex(
            model()->index(row - 1, std::max(currentColumn(), 0)), QItemSelectionModel::NoUpdate);
}

int FlexGrid::TopRow() const
{
    const int r = rowAt(0);
    // rowAt gives -1 when no row is at the top, for example on an empty grid, which reads as row
    // 1.
    return r < 0 ? 1 : r + 1;
}

void FlexGrid::setTopRow(int row)
{
    if (row < 1 || row >= Rows())
        return;
    // A grid on a hidden tab has not sized its scroll range yet.
    if (verticalScrollBar()->maximum() < row - 1)
        updateGeometries();
    verticalScrollBar()->setValue(row - 1);
}

bool FlexGrid::RowIsVisible(int row) const
{
    if (row == 0)
        return true;
    if (row < 1 || row >= Rows())
        return false;
    // Measured against the grid's own height so that a grid on a hidden tab
    // answers as it would when shown.
    const int y = rowViewportPosition(row - 1);
    // A row counts as visible when any part of it lies above the grid's height minus the header.
    // For example, with a height of 300 and a header of 24, a row starting at y=270 is visible and
    // one starting at y=280 is not.
    return y + rowHeight(row - 1) > 0 && y < height() - RowHeight(0);
}

int FlexGrid::RowHeight(int row) const
{
    if (row == 0) {
        const int h = horizontalHeader()->height();
        // Before the grid is first shown the header may still have zero height, so its size hint
        // stands in.
        return h > 0 ? h : horizontalHeader()->sizeHint().height();
    }
    return rowHeight(row - 1);
}

void FlexGrid::clearGrid()
{
    setRows(1);
    setCols(4);
    for (int c = 0; c < 4; ++c)
        setTextMatrix(0, c, QString());
}

void FlexGrid::showTable(const GridTable& table)
{
    // Dropping the data rows first means setCols and the column looks only touch the header items.
    // A missing width falls back to 1300 twips and a missing alignment to centred.
    setRows(1);
    setCols(table.cols());
    for (int c = 0; c < table.cols(); ++c)
        setTextMatrix(0, c, table.headers.at(c));
    // Set after setCols so the clamp uses the new column count.
    setFixedCols(table.fixedCols);
    for (int c = 0; c < table.cols(); ++c) {
        setColWidth(c, table.widths.value(c, 1300));
        setColAlignment(c, table.alignments.value(c, FlexAlign::CenterCenter));
    }
    // Each appended row becomes current, so the last data row is current once the table is shown.
    for (const QStringList& cells : table.rows)
        addRow(cells);
}

void FlexGrid::addRow(const QStringList& cells)
{
    setRows(Rows() + 1);
    const int row = Rows() - 1;
    // Missing cells are written empty; cells beyond the column count are dropped.
    for (int c = 0; c < columnCount(); ++c)
        setTextMatrix(row, c, cells.value(c));
    setRow(row);
}

QList<QStringList> FlexGrid::allRows() const
{
    QList<QStringList> rows;
    // The header row comes first in the result.
    for (int r = 0; r < Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < Cols(); ++c)
            cells << TextMatrix(r, c);
        rows << cells;
    }
    return rows;
}

void FlexGrid::pageScroll(int rotation)
{
    const ui::PageScrollGrid grid { double(height()), double(RowHeight(0)), Rows(), TopRow(),
        [this](int row) { return RowIsVisible(row); } };
    // When pageScrollTop gives no value, the grid stays where it is.
    if (const auto top = ui::pageScrollTop(grid, rotation))
        setTopRow(*top);
}

} // namespace analysis
