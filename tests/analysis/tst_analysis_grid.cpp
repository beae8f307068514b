// The analysis grid: the cells reports read, its layout and its page scrolling.

#include "gui/analysis/analysis_grid.h"
#include "gui/app/application.h"
#include "support/render_dir.h"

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

        // Cleared: the header row alone, four columns; the header cells that
        // remain keep their text.
        grid.clearGrid();
        QCOMPARE(grid.gridRowCount(), 1);
        QCOMPARE(grid.columnCount(), 4);
        QCOMPARE(grid.allRows(), QList<QStringList>({ { "م", "الاسم", "الصف", "" } }));
        t.headers = { "م", "الاسم", "الصف", "الفصل", "الرياضيات", "العلوم" };
        grid.showTable(t);
        grid.clearGrid();
        QCOMPARE(grid.allRows(), QList<QStringList>({ t.headers.mid(0, 4) }));
    }

    void filledGridOpensOnItsFirstRows_data()
    {
        QTest::addColumn<bool>("shownWhileFilled");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden, then shown") << false;
    }
    void filledGridOpensOnItsFirstRows()
    {
        QFETCH(bool, shownWhileFilled);
        // 298 students, subjects enough to need the sideways scroll bar.
        GridTable t;
        t.headers = { "م", "الاسم", "الصف", "الفصل" };
        for (int s = 0; s < 12; ++s)
            t.headers << QStringLiteral("مادة %1").arg(s + 1);
        t.widths = { 27, 233, 100, 60 };
        for (int i = 1; i <= 298; ++i)
            t.rows << QStringList { QString::number(i), "طالب", "الأول", "أ" };
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(700, 400);
        auto* grid = new AnalysisGrid(&window);
        grid->resize(700, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // An earlier list, paged to its end.
        grid->showTable(t);
        grid->setTopGridRow(290);
        QVERIFY(grid->topGridRow() > 1);
        grid->setVisible(shownWhileFilled);
        grid->showTable(t);
        grid->show();
        QApplication::processEvents();
        QCOMPARE(grid->gridRowCount(), 299);
        QCOMPARE(grid->currentGridRow(), 298); // the last added row stays current
        QCOMPARE(grid->topGridRow(), 1);
        // The first cell, at the right, is in sight.
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        QVERIFY(grid->viewport()->rect().contains(first));
        QVERIFY(first.right() > grid->viewport()->width() / 2);
        QVERIFY(testing::saveRender(&window,
            QStringLiteral("grid_298_rows_%1").arg(shownWhileFilled ? "shown" : "hidden")));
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
