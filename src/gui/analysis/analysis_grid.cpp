#include "gui/analysis/analysis_grid.h"

#include "gui/ui/first_rows.h"
#include "gui/ui/wheel_scroll.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

namespace analysis {

namespace {

// Width of a column the table gives no width, in pixels.
constexpr int kDefaultColumnWidth = 87;

Qt::Alignment qtAlignment(CellAlign align)
{
    // Qt mirrors AlignLeft in a right-to-left grid, so leading text starts
    // at the right as Arabic text does.
    return align == CellAlign::Leading ? (Qt::AlignLeft | Qt::AlignVCenter)
                                       : Qt::Alignment(Qt::AlignCenter);
}

const QColor kShade(0xe4, 0xe4, 0xe4);

} // namespace

AnalysisGrid::AnalysisGrid(QWidget* parent)
    : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setWordWrap(false);
    clearGrid();
}

void AnalysisGrid::setGridRowCount(int rows)
{
    setRowCount(std::max(rows, 1) - 1);
}

void AnalysisGrid::setColumns(int count)
{
    const int old = columnCount();
    setColumnCount(std::max(count, 0));
    m_alignments.resize(columnCount());
    for (int c = old; c < columnCount(); ++c) {
        m_alignments[c] = CellAlign::Leading;
        setHorizontalHeaderItem(c, new QTableWidgetItem);
        applyColumnLook(c);
    }
}

void AnalysisGrid::setShadedColumnCount(int count)
{
    m_shadedColumns = std::clamp(count, 0, columnCount());
    for (int c = 0; c < columnCount(); ++c)
        applyColumnLook(c);
}

QString AnalysisGrid::cellText(int row, int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    if (row == 0) {
        const QTableWidgetItem* h = horizontalHeaderItem(column);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* it = item(row - 1, column);
    return it ? it->text() : QString();
}

void AnalysisGrid::setCellText(int row, int column, const QString& text)
{
    if (QTableWidgetItem* it = cellItem(row, column))
        it->setText(text);
}

QTableWidgetItem* AnalysisGrid::cellItem(int row, int column)
{
    if (column < 0 || column >= columnCount() || row < 0 || row >= gridRowCount())
        return nullptr;
    if (row == 0) {
        if (!horizontalHeaderItem(column))
            setHorizontalHeaderItem(column, new QTableWidgetItem);
        return horizontalHeaderItem(column);
    }
    QTableWidgetItem* it = item(row - 1, column);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(qtAlignment(m_alignments.value(column)));
        if (column < m_shadedColumns)
            it->setBackground(kShade);
        setItem(row - 1, column, it);
    }
    return it;
}

CellAlign AnalysisGrid::columnAlignment(int column) const
{
    return m_alignments.value(column);
}

void AnalysisGrid::setColumnAlignment(int column, CellAlign align)
{
    if (column < 0 || column >= columnCount())
        return;
    m_alignments[column] = align;
    applyColumnLook(column);
}

void AnalysisGrid::applyColumnLook(int column)
{
    const Qt::Alignment align = qtAlignment(m_alignments.value(column));
    for (int r = 0; r < rowCount(); ++r) {
        if (QTableWidgetItem* it = item(r, column)) {
            it->setTextAlignment(align);
            it->setBackground(column < m_shadedColumns ? QBrush(kShade) : QBrush());
        }
    }
}

int AnalysisGrid::currentGridRow() const
{
    return currentRow() < 0 ? 0 : currentRow() + 1;
}

void AnalysisGrid::setCurrentGridRow(int row)
{
    if (row < 1 || row >= gridRowCount())
        return;
    // Current without being selected: the grid shows no highlighted row
    // until the user picks one. Nor does the grid scroll to it, now or when
    // it is next shown: a filled grid opens on its first rows.
    const bool autoScroll = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(
        model()->index(row - 1, std::max(currentColumn(), 0)), QItemSelectionModel::NoUpdate);
    setAutoScroll(autoScroll);
}

int AnalysisGrid::topGridRow() const
{
    const int r = rowAt(0);
    return r < 0 ? 1 : r + 1;
}

void AnalysisGrid::setTopGridRow(int row)
{
    if (row < 1 || row >= gridRowCount())
        return;
    // A grid on a hidden tab has not sized its scroll range yet.
    if (verticalScrollBar()->maximum() < row - 1)
        updateGeometries();
    verticalScrollBar()->setValue(row - 1);
}

bool AnalysisGrid::isGridRowVisible(int row) const
{
    if (row == 0)
        return true;
    if (row < 1 || row >= gridRowCount())
        return false;
    // Measured against the grid's own height so that a grid on a hidden tab
    // answers as it would when shown; a row partly in view counts.
    const int y = rowViewportPosition(row - 1);
    return y + rowHeight(row - 1) > 0 && y < height() - gridRowHeight(0);
}

int AnalysisGrid::gridRowHeight(int row) const
{
    if (row == 0) {
        const int h = horizontalHeader()->height();
        return h > 0 ? h : horizontalHeader()->sizeHint().height();
    }
    return rowHeight(row - 1);
}

void AnalysisGrid::clearGrid()
{
    setGridRowCount(1);
    setColumns(4);
}

void AnalysisGrid::showTable(const GridTable& table)
{
    setGridRowCount(1);
    setColumns(table.columnCount());
    for (int c = 0; c < table.columnCount(); ++c)
        setCellText(0, c, table.headers.at(c));
    setShadedColumnCount(table.shadedColumns);
    for (int c = 0; c < table.columnCount(); ++c) {
        setColumnWidth(c, table.widths.value(c, kDefaultColumnWidth));
        setColumnAlignment(c, table.alignments.value(c, CellAlign::Centre));
    }
    for (const QStringList& cells : table.rows)
        addRow(cells);
    ui::showFirstRows(this);
}

void AnalysisGrid::addRow(const QStringList& cells)
{
    setGridRowCount(gridRowCount() + 1);
    const int row = gridRowCount() - 1;
    for (int c = 0; c < columnCount(); ++c)
        setCellText(row, c, cells.value(c));
    setCurrentGridRow(row);
}

QList<QStringList> AnalysisGrid::allRows() const
{
    QList<QStringList> rows;
    for (int r = 0; r < gridRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c)
            cells << cellText(r, c);
        rows << cells;
    }
    return rows;
}

void AnalysisGrid::pageScroll(int rotation)
{
    const ui::PageScrollGrid grid { double(height()), double(gridRowHeight(0)), gridRowCount(),
        topGridRow(), [this](int row) { return isGridRowVisible(row); } };
    if (const auto top = ui::pageScrollTop(grid, rotation))
        setTopGridRow(*top);
}

} // namespace analysis
