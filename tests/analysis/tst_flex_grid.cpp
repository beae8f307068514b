// The analysis grid: the matrix reports read, its layout and its page scrolling.

#include "analysis/flex_grid.h"
#include "app/application.h"

#include <QApplication>
#include <QtTest>

using namespace analysis;

// Qt Test class: each private slot runs as one test, and initTestCase runs once before all of
// them.
class TestFlexGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs the application's setup on the test's QApplication once, before the first test builds a
    // grid.
    void initTestCase() { app::setupApplication(*qApp); }

    void matrixAndHeaderRow()
    {
        // A fresh grid has one row and four columns; clearGrid at the end of this test must bring
        // it back to the same shape.
        FlexGrid grid;
        QCOMPARE(grid.Rows(), 1);
        QCOMPARE(grid.Cols(), 4);
        GridTable t;
        t.headers = { "م", "الاسم", "الصف" };
        t.widths = { 400, 3500, 1500 };
        t.alignments = { FlexAlign::CenterCenter, FlexAlign::LeftCenter, FlexAlign::CenterCenter };
        t.fixedCols = 2;
        t.rows = { { "1", "أحمد", "الأول" }, { "2", "بدر", "الأول" } };
        // Row 0 holds the headers and each data row follows it, so three headers and two rows give
        // three rows and three columns, and row 2 holds the second data row.
        grid.showTable(t);
        QCOMPARE(grid.Rows(), 3);
        QCOMPARE(grid.Cols(), 3);
        QCOMPARE(grid.FixedCols(), 2);
        QCOMPARE(grid.TextMatrix(0, 1), QStringLiteral("الاسم"));
        QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("بدر"));
        // Each row that showTable adds becomes current, so after two rows the current row is index
        // 2.
        QCOMPARE(grid.Row(), 2); // the last added row is current
        grid.setTextMatrix(1, 2, QStringLiteral("الثاني"));
        QCOMPARE(grid.TextMatrix(1, 2), QStringLiteral("الثاني"));
        // ColAlignment reports the FlexAlign value as an int, while the cells carry Qt flags:
        // LeftCenter maps to AlignLeft | AlignVCenter and CenterCenter maps to AlignCenter.
        QCOMPARE(grid.ColAlignment(1), int(FlexAlign::LeftCenter));
        QCOMPARE(grid.item(0, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(grid.item(0, 0)->textAlignment(), int(Qt::AlignCenter));
        // Twips survive the trip through pixels within one pixel.
        QVERIFY(qAbs(grid.ColWidth(1) - 3500) <= 1440 / grid.logicalDpiX());

        // Showing a shorter table replaces every row.
        t.rows = { { "1", "سعد", "الثاني" } };
        grid.showTable(t);
        // allRows lists the header row first, then the data rows, so the old second row is gone.
        QCOMPARE(grid.allRows(), QList<QStringList>({ t.headers, { "1", "سعد", "الثاني" } }));

        grid.clearGrid();
        QCOMPARE(grid.Rows(), 1);
        QCOMPARE(grid.Cols(), 4);
    }

    // Sixty data rows in a 300-pixel-high window are more than fit on screen, so a page scroll has
    // room to move both ways.
    void wheelPagesTheGrid()
    {
        FlexGrid grid;
        GridTable t;
        t.headers = { "م", "الاسم", "الصف", "الفصل" };
        for (int i = 1; i <= 60; ++i)
            t.rows << QStringList { QString::number(i), "طالب", "الأول", "أ" };
        grid.showTable(t);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setTopRow(1);
        QCOMPARE(grid.TopRow(), 1);
        // A negative delta, as from one wheel notch down, moves forward by one page. The page size
        // depends on the visible height, so it is measured here rather than assumed.
        grid.pageScroll(-120);
        const int page = grid.TopRow() - 1;
        QVERIFY2(page >= 5, qPrintable(QString::number(page)));
        grid.pageScroll(-120);
        // A second scroll moves by the same page; with a page of 10 the top row goes 1, 11, 21.
        QCOMPARE(grid.TopRow(), 1 + 2 * page);
        // The first two scrolls up return to row 1, and the third leaves the top row at 1, so
        // scrolling up stops there.
        grid.pageScroll(120);
        grid.pageScroll(120);
        grid.pageScroll(120);
        QCOMPARE(grid.TopRow(), 1);
    }
};

// QTEST_MAIN creates the QApplication and runs the slots. The moc include supplies the meta-object
// code for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(TestFlexGrid)
#include "tst_flex_grid.moc"
