/*
 * Turns wheel messages into grid scrolling. Pure helpers do the arithmetic: notches from 120-unit
 * rotations, key flags and page steps. Two event filters apply it. A GridWheelFilter on a
 * DataGrid's viewport scrolls three rows per notch and carries the remainder in a run-long or
 * per-filter accumulator. A WindowWheelHook, installed on the whole application, hands each wheel
 * turn over a hooked window to its WheelTarget, which may page grids through scrollGridsUnder.
 * hookOf finds a window's hook among its children.
 */
#include "gui/ui/wheel_scroll.h"

#include "core/db/recordset.h"
#include "gui/ui/data_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <cmath>

namespace ui {

qint16 highWord(quint32 value)
{
    return static_cast<qint16>((value >> 16) & 0xFFFF);
}

qint16 lowWord(quint32 value)
{
    return static_cast<qint16>(value & 0xFFFF);
}

int takeWheelNotches(int& accumulator, int rotation)
{
    accumulator += rotation;
    // Example: 80 left plus a rotation of 200 gives 280, which is 2 notches with 40 left; a sum of
    // -150 gives -1 notch with -30 left.
    const int notches = accumulator / 120; // C++ truncates toward zero
    accumulator %= 120; // the remainder keeps the accumulator's sign
    return notches;
}

int wheelKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= 0x0001;
    if (buttons & Qt::RightButton)
        keys |= 0x0002;
    if (modifiers & Qt::ShiftModifier)
        keys |= 0x0004;
    if (modifiers & Qt::ControlModifier)
        keys |= 0x0008;
    if (buttons & Qt::MiddleButton)
        keys |= 0x0010;
    return keys;
}

int& wheelAccumulator(WheelGrid grid)
{
    // One remainder per WheelGrid, indexed by enum order; static, so it lasts the whole run and
    // every filter naming that grid shares it.
    static int accumulators[3] = { 0, 0, 0 };
    return accumulators[static_cast<int>(grid)];
}

bool isOver(const QRect& screenRect, int x, int y)
{
    const int right = screenRect.left() + screenRect.width();
    const int bottom = screenRect.top() + screenRect.height();
    return screenRect.left() <= x && x <= right && screenRect.top() <= y && y <= bottom;
}

std::optional<int> pageScrollTop(const PageScrollGrid& grid, int rotation)
{
    if (grid.headerRowHeight <= 0)
        return std::nullopt;
    // The rows a page holds if each were as tall as the header row: a height of 300 with a header
    // of 25 gives 12; more than the grid has means everything fits.
    int n = static_cast<int>(std::floor(grid.height / grid.headerRowHeight));
    if (n > grid.rows)
        return std::nullopt;
    // Shrink to the rows that really show below the top row. A grid that shows
    // none of them (shorter than its header) stops at zero and does not move.
    while (n > 0 && !(grid.rowIsVisible && grid.rowIsVisible(grid.topRow + n)))
        --n;
    if (n <= 0)
        return std::nullopt;
    // Example: top row 5 and a page of 12 with a positive rotation gives max(-7, 1), so row 1.
    if (rotation > 0)
        return std::max(grid.topRow - n, 1);
    return std::min(grid.topRow + n, grid.rows - 1);
}

namespace {

class GridWheelFilter : public QObject
{
public:
    GridWheelFilter(DataGrid* grid, std::optional<WheelGrid> runLong)
        : QObject(grid)
        , m_grid(grid)
        , m_runLong(runLong)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !m_grid)
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A named grid's remainder outlives this filter; otherwise it lives and dies with the
        // filter, which the grid owns.
        int& accumulator = m_runLong ? wheelAccumulator(*m_runLong) : m_ownAccumulator;
        const int notches = takeWheelNotches(accumulator, wheel->angleDelta().y());
        m_grid->scrollRows(gridRowsForNotches(notches));
        // The grid's own wheel handling would scroll a second time.
        wheel->accept();
        return true;
    }

private:
    QPointer<DataGrid> m_grid;
    std::optional<WheelGrid> m_runLong;
    int m_ownAccumulator = 0;
};

// Under the hook the wheel goes to the window, as a whole, wherever the
// pointer is over it.
class WindowWheelHook : public QObject
{
public:
    using Deliver = std::function<void(int keys, int rotation, int x, int y)>;

    WindowWheelHook(QWidget* window, Deliver deliver)
        : QObject(window)
        , m_window(window)
        , m_deliver(std::move(deliver))
    {
        // An application-wide filter sees a wheel event before the widget it targets, whichever
        // child of the window is under the pointer.
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !m_window)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only wheels aimed at a widget inside this hook's window are taken; the rest go on as
        // usual.
        if (!widget || widget->window() != m_window)
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint global = wheel->globalPosition().toPoint();
        const QRect frame(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
        if (!isOver(frame, global.x(), global.y()))
            return false;
        m_deliver(wheelKeys(wheel->buttons(), wheel->modifiers()), wheel->angleDelta().y(),
            global.x(), global.y());
        wheel->accept();
        return true;
    }

private:
    QPointer<QWidget> m_window;
    Deliver m_deliver;
};

WindowWheelHook* hookOf(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (QObject* child : window->children()) {
        // The hook's QObject parent is its window, so the window's direct children hold it.
        if (auto* hook = dynamic_cast<WindowWheelHook*>(child))
            return hook;
    }
    return nullptr;
}

} // namespace

void installGridWheel(DataGrid* grid, std::optional<WheelGrid> runLong)
{
    if (!grid)
        return;
    auto* filter = new GridWheelFilter(grid, runLong);
    // Filtering the viewport, where the view's wheel events arrive, stops them before the view
    // scrolls by itself.
    grid->viewport()->installEventFilter(filter);
}

void scrollPage(QTableView* grid, int rotation)
{
    if (!grid)
        return;
    const QHeaderView* header = grid->horizontalHeader();
    PageScrollGrid page;
    page.height = grid->height();
    page.headerRowHeight = header && header->isVisible()
        ? header->height()
        : grid->verticalHeader()->defaultSectionSize();
    // Page rows count the header as row 0, so model row k is page row k + 1 and the total is one
    // more than the model's.
    page.rows = grid->model() ? grid->model()->rowCount() + 1 : 1;
    const int firstShown = grid->rowAt(0);
    // rowAt(0) is -1 when no row is under the top edge; the top then stays at row 1.
    page.topRow = firstShown < 0 ? 1 : firstShown + 1;
    page.rowIsVisible = [grid](int row) {
        const int tableRow = row - 1;
        if (!grid->model() || tableRow < 0 || tableRow >= grid->model()->rowCount())
            return false;
        const int top = grid->rowViewportPosition(tableRow);
        // Visible means wholly inside the viewport, not cut at its top or bottom.
        return top >= 0 && top + grid->rowHeight(tableRow) <= grid->viewport()->height();
    };
    const auto newTop = pageScrollTop(page, rotation);
    if (!newTop)
        return;
    // Back from page rows to model rows: page row k is model row k - 1.
    grid->scrollTo(grid->model()->index(*newTop - 1, 0), QAbstractItemView::PositionAtTop);
}

void scrollGridsUnder(const QList<QTableView*>& grids, int rotation, const QPoint& point)
{
    for (QTableView* grid : grids) {
        if (!grid)
            continue;
        const QRect rect(grid->mapToGlobal(QPoint(0, 0)), grid->size());
        if (isOver(rect, point.x(), point.y()))
            scrollPage(grid, rotation);
    }
}

void hookWheel(QWidget* window, WheelTarget* target)
{
    // A window already hooked keeps its first hook and target.
    if (!window || !target || hookOf(window))
        return;
    // Parented to the window, the hook is deleted with it.
    new WindowWheelHook(window, [target](int keys, int rotation, int x, int y) {
        target->wheelTurned(keys, rotation, x, y);
    });
}

void unhookWheel(QWidget* window)
{
    // Deleting a QObject removes it as an event filter everywhere; with no hook this deletes null,
    // which does nothing.
    delete hookOf(window);
}

bool isWheelHooked(const QWidget* window)
{
    return hookOf(window) != nullptr;
}

} // namespace ui
