#include "gui/analysis/analysis_grid.h"

#include "gui/analysis/result_model.h"
#include "gui/ui/first_rows.h"
#include "gui/ui/wheel_scroll.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

namespace analysis {

namespace {

// The header row: a heading wider than its column (a subject such as
// «الدراسات الإسلامية» over a column of grades) wraps at its spaces, and
// the row grows as tall as its tallest heading, so that every heading shows
// whole.
class WrappingHeader : public QHeaderView
{
public:
    explicit WrappingHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
        setTextElideMode(Qt::ElideNone);
        // The height follows the widths: a column made narrower may need
        // another line.
        connect(this, &QHeaderView::sectionResized, this,
            [this](int logical) { headerDataChanged(Qt::Horizontal, logical, logical); });
    }

protected:
    QSize sectionSizeFromContents(int logical) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(logical);
        if (!model())
            return size;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logical;
        option.text = model()->headerData(logical, orientation()).toString();
        option.rect = QRect(0, 0, sectionSize(logical), size.height());
        // Where the style sets the heading's text within its section.
        const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
        const QRect text = fontMetrics().boundingRect(QRect(0, 0, std::max(label.width(), 1), 0),
            int(Qt::AlignCenter | Qt::TextWordWrap), option.text);
        size.setHeight(std::max(size.height(), text.height() + size.height() - label.height()));
        return size;
    }
};

// A cell too narrow for its text shows the whole text in its tooltip.
class CutTextTips : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const bool cut = sizeHint(option, index).width() > option.rect.width();
        QToolTip::showText(event->globalPos(), cut ? index.data().toString() : QString(),
            view->viewport(), option.rect);
        event->setAccepted(cut);
        return true;
    }
};

// Adds to `widths` what each column `needs` beyond its width, as far as
// `room` goes: the columns that need least are served first, none given
// more than an even share of what remains.
QList<int> shareRoom(QList<int> widths, const QList<int>& needs, int room)
{
    QList<int> wanting;
    for (int c = 0; c < widths.size(); ++c)
        if (needs.value(c) > widths.at(c))
            wanting << c;
    const auto want = [&](int c) { return needs.at(c) - widths.at(c); };
    std::sort(wanting.begin(), wanting.end(), [&](int a, int b) { return want(a) < want(b); });
    for (int i = 0; i < wanting.size() && room > 0; ++i) {
        const int c = wanting.at(i);
        const int given = std::min(want(c), room / int(wanting.size() - i));
        widths[c] += given;
        room -= given;
    }
    return widths;
}

} // namespace

AnalysisGrid::AnalysisGrid(const GridLook& look, QWidget* parent)
    : QTableView(parent)
    , m_model(new ResultModel(look, this))
{
    setHorizontalHeader(new WrappingHeader(this));
    setModel(m_model);
    setItemDelegate(new CutTextTips(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    // A column the user sizes keeps that width until the next table.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            m_fitted = false;
    });
}

int AnalysisGrid::gridRowCount() const
{
    return m_model->rowCount() + 1;
}

int AnalysisGrid::columnCount() const
{
    return m_model->columnCount();
}

QString AnalysisGrid::cellText(int row, int column) const
{
    if (column < 0 || column >= m_model->columnCount() || row < 0 || row >= gridRowCount())
        return {};
    if (row == 0)
        return m_model->headerData(column, Qt::Horizontal).toString();
    return m_model->index(row - 1, column).data().toString();
}

int AnalysisGrid::shadedColumnCount() const
{
    int shaded = 0;
    while (shaded < m_model->columnCount() && m_model->columnLook(shaded).shaded)
        ++shaded;
    return shaded;
}

CellAlign AnalysisGrid::columnAlignment(int column) const
{
    return m_model->columnLook(column).align;
}

int AnalysisGrid::currentGridRow() const
{
    return currentIndex().isValid() ? currentIndex().row() + 1 : 0;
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
    selectionModel()->setCurrentIndex(model()->index(row - 1, std::max(currentIndex().column(), 0)),
        QItemSelectionModel::NoUpdate);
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
    m_fitted = false;
    m_model->clear();
}

void AnalysisGrid::showTable(const ResultTable& table)
{
    m_model->showTable(table);
    m_cellWidths.clear();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_cellWidths << sizeHintForColumn(c);
    m_fitted = true;
    fitColumns();
    setCurrentGridRow(gridRowCount() - 1);
    ui::showFirstRows(this);
}

void AnalysisGrid::fitColumns()
{
    if (!m_fitted || m_fitting)
        return;
    m_fitting = true;
    QList<int> design;
    int total = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // The header keeps a column at least as wide as its minimum.
        design << std::max(m_model->columnLook(c).width, horizontalHeader()->minimumSectionSize());
        total += design.last();
    }
    // The header row takes the height its headings need at the new widths;
    // a scroll bar that comes or goes with it changes the viewport's width,
    // and the columns are fitted once more to that.
    for (int pass = 0, width = -1; pass < 2 && width != viewport()->width(); ++pass) {
        width = viewport()->width();
        const QList<int> widths = shareRoom(design, m_cellWidths, width - total);
        for (int c = 0; c < widths.size(); ++c)
            setColumnWidth(c, widths.at(c));
        updateGeometries();
    }
    m_fitting = false;
}

void AnalysisGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void AnalysisGrid::pageScroll(int rotation)
{
    const ui::PageScrollGrid grid { double(height()), double(gridRowHeight(0)), gridRowCount(),
        topGridRow(), [this](int row) { return isGridRowVisible(row); } };
    if (const auto top = ui::pageScrollTop(grid, rotation))
        setTopGridRow(*top);
}

} // namespace analysis
