#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QtGlobal>
#include <functional>
#include <optional>

class QTableView;
class QWidget;

namespace ui {

class DataGrid;

// ---- Arithmetic of the wheel, kept apart from widgets ----

// The high and low 16 bits of a 32-bit value, each read as a signed number.
qint16 highWord(quint32 value);
qint16 lowWord(quint32 value);

// Adds a wheel rotation (120 per notch, positive away from the user) to an
// accumulator and returns the whole notches it now holds, truncated toward
// zero; the accumulator keeps the remainder with its own sign.
int takeWheelNotches(int& accumulator, int rotation);

// Rows a data grid scrolls for that many notches: three per notch, a turn
// away from the user moving towards the first row.
constexpr int gridRowsForNotches(int notches)
{
    return -3 * notches;
}

// The key state a wheel message carries: buttons and Shift/Control as the
// classic bit flags (left 1, right 2, Shift 4, Control 8, middle 16).
int wheelKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// The data grids whose wheel remainders live for the whole run.
enum class WheelGrid
{
    Students,
    Lists,
    Teachers
};
// The run-long accumulator of one grid.
int& wheelAccumulator(WheelGrid grid);

// True when the screen point lies in the rectangle, all four edges included
// (the right and bottom edges lie at left + width and top + height).
bool isOver(const QRect& screenRect, int x, int y);

// What the page scroll of an analysis grid reads and writes. Row 0 is the
// fixed header row; the top row is the first row below it that shows.
struct PageScrollGrid
{
    double height = 0; // the grid's height
    double headerRowHeight = 0; // the height of row 0
    int rows = 0; // rows, the header row included
    int topRow = 1;
    std::function<bool(int row)> rowIsVisible; // false past the last row
};

// The top row after one wheel message, or nullopt when the grid must not
// move (every row fits). One message moves one page whatever its rotation;
// a rotation of 0 moves towards the end as a negative one does.
std::optional<int> pageScrollTop(const PageScrollGrid& grid, int rotation);

// ---- Widgets ----

// Wheel scrolling of a data grid: three rows per notch with the remainder
// kept between messages: in the run-long accumulator `runLong` names, or, for
// none, in a remainder the grid keeps while it lives.
void installGridWheel(DataGrid* grid, std::optional<WheelGrid> runLong = std::nullopt);

// Scrolls an analysis grid by one page (the horizontal header stands for
// row 0).
void scrollPage(QTableView* grid, int rotation);

// What an analysis window does with a wheel turn: every grid whose screen
// rectangle holds the screen point scrolls one page, shown or not.
void scrollGridsUnder(const QList<QTableView*>& grids, int rotation, const QPoint& point);

// A window that takes every wheel turn over it as a whole, wherever the
// pointer is, instead of letting the control under the pointer scroll.
class WheelTarget
{
public:
    virtual ~WheelTarget() = default;
    // One wheel turn: the key state (wheelKeys), the rotation and the
    // pointer's screen point.
    virtual void wheelTurned(int keys, int rotation, int x, int y) = 0;
};

// Hooks `window` so that a wheel turn over it goes to `target` (usually the
// window itself). Unhook on unload; the hook also ends with the window.
void hookWheel(QWidget* window, WheelTarget* target);
template <typename W> void hookWheel(W* window)
{
    hookWheel(window, static_cast<WheelTarget*>(window));
}
void unhookWheel(QWidget* window);
bool isWheelHooked(const QWidget* window);

} // namespace ui
