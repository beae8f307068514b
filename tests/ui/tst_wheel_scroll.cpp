// Mouse-wheel scrolling: the arithmetic of the data grids' three rows per
// notch and of the analysis grids' page scroll, the grids' run-long
// remainders, and the hook that hands a wheel turn to an analysis window.

#include "core/db/recordset.h"
#include "gui/ui/data_grid.h"
#include "gui/ui/wheel_scroll.h"
#include "support/program_folder.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using ui::PageScrollGrid;

namespace {

// A window standing for an analysis window: records the wheel turns it is handed.
class PagedWindow : public QWidget, public ui::WheelTarget
{
    Q_OBJECT
public:
    // Two hundred rows in a 400 by 300 window leave the grid many pages to scroll; the grid is a
    // child, so the window owns it.
    PagedWindow()
    {
        grid = new QTableWidget(200, 3, this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        resize(400, 300);
    }
    void wheelTurned(int keys, int rotation, int x, int y) override
    {
        // Each turn is kept as one list of keys, rotation and screen x and y, so a test can
        // compare a whole call at once.
        calls << QList<int> { keys, rotation, x, y };
    }
    QTableWidget* grid;
    QList<QList<int>> calls;
};

// Sends a vertical wheel event at (5, 5) inside the target. A null global stands for the target's
// own point on screen, so a global of exactly (0, 0) is replaced too. Pass a global elsewhere to
// put the pointer outside while the event still reaches the target.
void sendWheel(QWidget* target, int rotation, QPoint global = {},
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint local(5, 5);
    if (global.isNull())
        global = target->mapToGlobal(local);
    // Only the angle delta's y carries the rotation; the pixel delta stays empty.
    QWheelEvent event(QPointF(local), QPointF(global), QPoint(), QPoint(0, rotation), Qt::NoButton,
        modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Visible rows of a page-scroll grid: `count` rows from the top row, none
// past the last row.
std::function<bool(int)> showing(int top, int count, int rows)
{
    // Example: top 97, count 4, rows 100 gives rows 97 to 99 as shown; row 100 is not shown
    // because it is past the last row, 99.
    return [=](int row) { return row >= top && row < top + count && row <= rows - 1; };
}

} // namespace

class TestWheelScroll : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void words_data();
    void words();
    void notches_data();
    void notches();
    void isOver_data();
    void isOver();
    void pageScroll_data();
    void pageScroll();
    void gridWheelScrollsThreeRowsPerNotch();
    void gridRemaindersAreSeparateAndOutliveWindows();
    void flexGridPage();
    void hookHandsWheelToWindow();

private:
    // The folder holds the database that initTestCase fills; the session is opened from it.
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    db::Recordset m_teachers; // the rows the test grids show
    QWidget* gridWindow(ui::WheelGrid which, ui::DataGrid** grid);
};

// Runs once, before every other slot, so all grid tests see the same 80 teachers.
void TestWheelScroll::initTestCase()
{
    app::setupApplication(*qApp);
    m_folder = std::make_unique<testing::ProgramFolder>();
    {
        db::Database database;
        database.open(m_folder->databasePath(), app::databaseKey());
        database.begin();
        // Eighty rows make a 300-high grid scroll well past row 40, so the moves from 30 below are
        // never clamped.
        for (int i = 0; i < 80; ++i)
            database.exec(QStringLiteral("INSERT INTO teacher (id_nom) VALUES (?)"), { i });
        database.commit();
    }
    // The inner block has ended the Database's life before the session opens.
    m_session = m_folder->session();
}

void TestWheelScroll::words_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    // The high word is bits 16 to 31 and the low word bits 0 to 15, each read as a signed 16-bit
    // value. For example, 0xFF88 gives -120 and 0x8000 gives -32768.
    QTest::newRow("one notch away, no keys") << quint32(0x00780000) << 120 << 0;
    QTest::newRow("one notch towards, Control") << quint32(0xFF880008) << -120 << 8;
    QTest::newRow("negative screen x") << quint32(0x0010FFF6) << 16 << -10;
    QTest::newRow("extremes") << quint32(0x80007FFF) << -32768 << 32767;
}

void TestWheelScroll::words()
{
    QFETCH(quint32, value);
    QFETCH(int, high);
    QFETCH(int, low);
    // The cast to int compares signed values, so -120 is not read as 65416.
    QCOMPARE(int(ui::highWord(value)), high);
    QCOMPARE(int(ui::lowWord(value)), low);
}

void TestWheelScroll::notches_data()
{
    QTest::addColumn<QList<int>>("rotations");
    QTest::addColumn<QList<int>>("rows"); // rows scrolled per message
    QTest::addColumn<int>("remainder");

    // 120 is one notch and each notch scrolls three rows. A positive rotation scrolls up, giving
    // negative rows.
    QTest::newRow("one notch away") << QList<int> { 120 } << QList<int> { -3 } << 0;
    QTest::newRow("one notch towards") << QList<int> { -120 } << QList<int> { 3 } << 0;
    QTest::newRow("three notches at once") << QList<int> { 360 } << QList<int> { -9 } << 0;
    QTest::newRow("two half notches") << QList<int> { 60, 60 } << QList<int> { 0, -3 } << 0;
    QTest::newRow("fine wheel") << QList<int> { 40, 40, 40 } << QList<int> { 0, 0, -3 } << 0;
    QTest::newRow("there and back") << QList<int> { 100, -100 } << QList<int> { 0, 0 } << 0;
    // The first message takes one notch towards the user and leaves -80. The second adds 80,
    // making 0, and scrolls nothing.
    QTest::newRow("-200 then 80") << QList<int> { -200, 80 } << QList<int> { 3, 0 } << 0;
    // The remainder keeps the sign of the turn: -200 leaves -80, not +40.
    QTest::newRow("-200 leaves -80") << QList<int> { -200 } << QList<int> { 3 } << -80;
    // Two whole notches, 240, scroll six rows up and leave 10.
    QTest::newRow("250 leaves 10") << QList<int> { 250 } << QList<int> { -6 } << 10;
    QTest::newRow("119 leaves 119") << QList<int> { 119 } << QList<int> { 0 } << 119;
}

void TestWheelScroll::notches()
{
    QFETCH(QList<int>, rotations);
    QFETCH(QList<int>, rows);
    QFETCH(int, remainder);
    // Starts at 0 for each data row and is passed by reference, so takeWheelNotches carries each
    // leftover into the next call.
    int accumulator = 0;
    for (int i = 0; i < rotations.size(); ++i)
        QCOMPARE(
            ui::gridRowsForNotches(ui::takeWheelNotches(accumulator, rotations.at(i))), rows.at(i));
    QCOMPARE(accumulator, remainder);
}

void TestWheelScroll::isOver_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("over");
    // The rectangle from (100, 50), 200 wide and 80 high.
    QTest::newRow("inside") << 150 << 90 << true;
    // Edges count as inside: x runs from 100 to 300 and y from 50 to 130, both ends included.
    // QRect's own right() of 299 does not set the limit.
    QTest::newRow("top-left corner") << 100 << 50 << true;
    QTest::newRow("right edge") << 300 << 90 << true;
    QTest::newRow("bottom edge") << 150 << 130 << true;
    QTest::newRow("past the right edge") << 301 << 90 << false;
    QTest::newRow("above") << 150 << 49 << false;
    QTest::newRow("left of it, negative x") << -5 << 90 << false;
}

void TestWheelScroll::isOver()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, over);
    QCOMPARE(ui::isOver(QRect(100, 50, 200, 80), x, y), over);
}

void TestWheelScroll::pageScroll_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("visibleRows");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("newTop"); // -1: does not move

    // Height 100, header row 20: five header-high rows fit.
    QTest::newRow("every row fits") << 4 << 1 << 3 << -120 << -1;
    // The last shown row becomes the new top, 1 + 4 - 1 = 4, so no row is skipped unseen.
    QTest::newRow("exactly as many rows as fit still scrolls") << 5 << 1 << 4 << -120 << 4;
    QTest::newRow("towards the end by the rows shown") << 100 << 10 << 4 << -120 << 13;
    // A rotation of 0 is handled like a turn towards the user.
    QTest::newRow("rotation 0 goes towards the end") << 100 << 10 << 4 << 0 << 13;
    // Any turn away moves back one page, 10 - (4 - 1) = 7, however many notches it holds.
    QTest::newRow("two notches still one page") << 100 << 10 << 4 << 240 << 7;
    QTest::newRow("back at the top stays at row 1") << 100 << 1 << 4 << 120 << 1;
    // 97 + 3 would be 100, which is past the last row, so the top stops at 99.
    QTest::newRow("near the end stops at the last row") << 100 << 97 << 4 << -120 << 99;
    QTest::newRow("at the last row") << 100 << 99 << 4 << -120 << -1;
}

void TestWheelScroll::pageScroll()
{
    QFETCH(int, rows);
    QFETCH(int, top);
    QFETCH(int, visibleRows);
    QFETCH(int, rotation);
    QFETCH(int, newTop);
    // The predicate from showing tells pageScrollTop which rows are on screen.
    PageScrollGrid grid { 100, 20, rows, top, showing(top, visibleRows, rows) };
    const auto result = ui::pageScrollTop(grid, rotation);
    // An empty result means the top does not move; value_or maps it to the table's -1.
    QCOMPARE(result.value_or(-1), newTop);
}

QWidget* TestWheelScroll::gridWindow(ui::WheelGrid which, ui::DataGrid** grid)
{
    // The window has no parent, so the caller must delete it; the grid belongs to the window.
    auto* window = new QWidget;
    *grid = new ui::DataGrid(window);
    (*grid)->bind(&m_teachers, { { QStringLiteral("id"), QStringLiteral("id_nom") } });
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(*grid);
    window->resize(300, 300);
    window->show();
    // The grid kind chooses whose leftover turn this grid shares.
    ui::installGridWheel(*grid, which);
    (*grid)->verticalScrollBar()->setValue(30);
    return window;
}

void TestWheelScroll::gridWheelScrollsThreeRowsPerNotch()
{
    m_teachers.reopen(m_session->database(), QStringLiteral("select * from teacher"));
    ui::DataGrid* grid = nullptr;
    std::unique_ptr<QWidget> window(gridWindow(ui::WheelGrid::Teachers, &grid));
    QScrollBar* bar = grid->verticalScrollBar();
    QVERIFY(bar->maximum() > 40);
    sendWheel(grid->viewport(), 120);
    // One notch away takes three rows off 30.
    QCOMPARE(bar->value(), 27);
    sendWheel(grid->viewport(), -120);
    sendWheel(grid->viewport(), -120);
    // Two notches towards: 27 + 6 = 33.
    QCOMPARE(bar->value(), 33);
    sendWheel(grid->viewport(), -200);
    // -200 is one whole notch, 33 + 3, with -80 left over.
    QCOMPARE(bar->value(), 36);
    QCOMPARE(ui::wheelAccumulator(ui::WheelGrid::Teachers), -80);
    // The 80 cancels the -80 leftover exactly, so the bar stays at 36.
    sendWheel(grid->viewport(), 80);
    QCOMPARE(bar->value(), 36);
    QCOMPARE(ui::wheelAccumulator(ui::WheelGrid::Teachers), 0);
}

void TestWheelScroll::gridRemaindersAreSeparateAndOutliveWindows()
{
    // Teachers comes into this slot at 0 because the previous slot left it there; Qt Test runs
    // slots in declaration order.
    m_teachers.reopen(m_session->database(), QStringLiteral("select * from teacher"));
    ui::DataGrid* students = nullptr;
    ui::DataGrid* teachers = nullptr;
    auto* studentsWindow = gridWindow(ui::WheelGrid::Students, &students);
    std::unique_ptr<QWidget> teachersWindow(gridWindow(ui::WheelGrid::Teachers, &teachers));
    // Half a notch each: neither grid moves, and each kind keeps its own 60.
    sendWheel(students->viewport(), 60);
    sendWheel(teachers->viewport(), 60);
    QCOMPARE(students->verticalScrollBar()->value(), 30);
    QCOMPARE(teachers->verticalScrollBar()->value(), 30);

    // The students window closes and opens again: its half notch is kept.
    delete studentsWindow;
    std::unique_ptr<QWidget> again(gridWindow(ui::WheelGrid::Students, &students));
    // 60 + 60 completes one notch: 30 falls to 27. Teachers still holds its own 60 and stays at
    // 30.
    sendWheel(students->viewport(), 60);
    QCOMPARE(students->verticalScrollBar()->value(), 27);
    QCOMPARE(teachers->verticalScrollBar()->value(), 30);
}

void TestWheelScroll::flexGridPage()
{
    PagedWindow window;
    window.show();
    QTableWidget* grid = window.grid;
    QCOMPARE(grid->rowAt(0), 0);
    // A turn away at the top has nowhere to go, so the top stays at row 0.
    ui::scrollPage(grid, 120);
    QCOMPARE(grid->rowAt(0), 0);
    ui::scrollPage(grid, -120);
    const int page = grid->rowAt(0);
    // A page moves more than two rows but no further than the rows that fit, so the row that was
    // last in full view becomes the top.
    QVERIFY(page > 2);
    // A full page: the row that was last whole on screen is not skipped.
    QVERIFY(page <= grid->viewport()->height() / grid->rowHeight(0));
    ui::scrollPage(grid, 120);
    QCOMPARE(grid->rowAt(0), 0);

    // Rows that all fit do not move.
    grid->setRowCount(2);
    // Both rows fit in view, so a turn towards the user leaves the top at row 0.
    ui::scrollPage(grid, -120);
    QCOMPARE(grid->rowAt(0), 0);
}

void TestWheelScroll::hookHandsWheelToWindow()
{
    PagedWindow window;
    window.show();
    // While hooked, a wheel turn over the window goes to the window's wheelTurned rather than to
    // the control.
    ui::hookWheel(&window);
    QVERIFY(ui::isWheelHooked(&window));
    const int before = window.grid->verticalScrollBar()->value();
    // With Control held, keys arrive as 8, matching the Control row of words_data.
    sendWheel(window.grid->viewport(), -120, {}, Qt::ControlModifier);
    QCOMPARE(window.calls.size(), 1);
    // The same point that sendWheel uses by default, so the recorded x and y must equal it.
    const QPoint global = window.grid->viewport()->mapToGlobal(QPoint(5, 5));
    QCOMPARE(window.calls.first(), (QList<int> { 8, -120, global.x(), global.y() }));
    // The window decides what scrolls; the grid does not scroll by itself too.
    QCOMPARE(window.grid->verticalScrollBar()->value(), before);

    // A pointer outside the window: no call, the wheel goes on to the control.
    const QPoint outside = window.mapToGlobal(QPoint(window.width() + 20, 0));
    // The pointer is placed beyond the window's right edge, so the hook leaves the turn alone.
    sendWheel(window.grid->viewport(), -120, outside);
    QCOMPARE(window.calls.size(), 1);

    // What the analysis window does with the turn: the grid under the
    // pointer scrolls one page.
    ui::scrollGridsUnder({ window.grid }, -120, global);
    QVERIFY(window.grid->rowAt(0) > 2);
    const int top = window.grid->rowAt(0);
    ui::scrollGridsUnder({ window.grid }, -120, outside);
    QCOMPARE(window.grid->rowAt(0), top);

    // After unhooking, turns reach the grid again and wheelTurned gets no further calls.
    ui::unhookWheel(&window);
    QVERIFY(!ui::isWheelHooked(&window));
    sendWheel(window.grid->viewport(), -120);
    QCOMPARE(window.calls.size(), 1);
}

QTEST_MAIN(TestWheelScroll)
#include "tst_wheel_scroll.moc"
