// The analysis grid: the cells reports read, its layout and its page scrolling.

#include "analysis/analysis_grid.h"
#include "app/application.h"

#include <QApplication>
#include <QtTest>

using namespace analysis;

class TestAnalysisGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::setupApplication(*qApp); }

    void cellsAndHeaderRow()
    {
        AnalysisGrid grid;
        QCOMPARE(grid.gridRowCount(), 1);
        QCOMPARE(grid.columnCount(), 4);
        GridTable t;
        t.headers = { "م", "الاسم", "الصف" };
        t.widths = { 27, 233, 100 };
        t.alignments = { CellAlign::Centre, CellAlign::Leading, CellAlign::Centre };
        t.shadedColumns = 2;
        t.rows = { { "1", "أحمد", "الأول" }, { "2", "بدر", "الأول" } };
        grid.showTable(t);
        QCOMPARE(grid.gridRowCount(), 3);
        QCOMPARE(grid.columnCount(), 3);
        QCOMPARE(grid.shadedColumnCount(), 2);
        QCOMPARE(grid.cellText(0, 1), QStringLiteral("الاسم"));
        QCOMPARE(grid.cellText(2, 1), QStringLiteral("بدر"));
        QCOMPARE(grid.currentGridRow(), 2); // the last added row is current
        grid.setCellText(1, 2, QStringLiteral("الثاني"));
        QCOMPARE(grid.cellText(1, 2), QStringLiteral("الثاني"));
        QCOMPARE(grid.columnAlignment(1), CellAlign::Leading);
        QCOMPARE(grid.item(0, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(grid.item(0, 0)->textAlignment(), int(Qt::AlignCenter));
        QCOMPARE(grid.item(0, 1)->background().color(), QColor(0xe4, 0xe4, 0xe4));
        QCOMPARE(grid.item(0, 2)->background().style(), Qt::NoBrush);
        QCOMPARE(grid.columnWidth(1), 233);

        // Showing a shorter table replaces every row.
        t.rows = { { "1", "سعد", "الثاني" } };
        grid.showTable(t);
        QCOMPARE(grid.allRows(), QList<QStringList>({ t.headers, { "1", "سعد", "الثاني" } }));

        grid.clearGrid();
        QCOMPARE(grid.gridRowCount(), 1);
        QCOMPARE(grid.columnCount(), 4);
    }

    void wheelPagesTheGrid()
    {
        AnalysisGrid grid;
        GridTable t;
        t.headers = { "م", "الاسم", "الصف", "الفصل" };
        for (int i = 1; i <= 60; ++i)
            t.rows << QStringList { QString::number(i), "طالب", "الأول", "أ" };
        grid.showTable(t);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setTopGridRow(1);
        QCOMPARE(grid.topGridRow(), 1);
        grid.pageScroll(-120);
        const int page = grid.topGridRow() - 1;
        QVERIFY2(page >= 5, qPrintable(QString::number(page)));
        grid.pageScroll(-120);
        QCOMPARE(grid.topGridRow(), 1 + 2 * page);
        grid.pageScroll(120);
        grid.pageScroll(120);
        grid.pageScroll(120);
        QCOMPARE(grid.topGridRow(), 1);
    }
};

QTEST_MAIN(TestAnalysisGrid)
#include "tst_analysis_grid.moc"
