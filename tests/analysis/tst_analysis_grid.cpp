// The analysis grid: the cells reports read, its layout and its page scrolling.

#include "gui/analysis/analysis_grid.h"
#include "gui/app/application.h"
#include "support/render_dir.h"
#include "support/result_text.h"

#include <QApplication>
#include <QtTest>

using namespace analysis;

namespace {

// A table of texts under the given headings: the first column the number,
// the second the name, the others classes.
ResultTable textTable(const QStringList& headings, const QList<QStringList>& rows)
{
    ResultTable t;
    for (int c = 0; c < headings.size(); ++c) {
        const Column kind = c == 0 ? Column::Serial : c == 1 ? Column::Name : Column::Class;
        t.columns << ResultColumn { kind, headings.at(c) };
    }
    for (const QStringList& cells : rows) {
        QList<Value> values;
        for (const QString& cell : cells)
            values << Value(cell);
        t.rows << values;
    }
    return t;
}

// The number and the name shaded, the name at the reading start.
ColumnLook twoShaded(Column kind)
{
    switch (kind) {
    case Column::Serial:
        return { 27, CellAlign::Centre, true };
    case Column::Name:
        return { 233, CellAlign::Leading, true };
    default:
        return { 100, CellAlign::Centre, false };
    }
}

} // namespace

class TestAnalysisGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::setupApplication(*qApp); }

    void cellsAndHeaderRow()
    {
        AnalysisGrid grid(twoShaded);
        QCOMPARE(grid.gridRowCount(), 1);
        QCOMPARE(grid.columnCount(), 4);
        const QStringList headings { "م", "الاسم", "الصف" };
        ResultTable t = textTable(headings, { { "1", "أحمد", "الأول" }, { "2", "بدر", "الأول" } });
        grid.showTable(t);
        QCOMPARE(grid.gridRowCount(), 3);
        QCOMPARE(grid.columnCount(), 3);
        QCOMPARE(grid.shadedColumnCount(), 2);
        QCOMPARE(grid.cellText(0, 1), QStringLiteral("الاسم"));
        QCOMPARE(grid.cellText(2, 1), QStringLiteral("بدر"));
        QCOMPARE(grid.currentGridRow(), 2); // the last added row is current
        // A cell shows what the table holds.
        t.rows[0][2] = Value(QStringLiteral("الثاني"));
        grid.showTable(t);
        QCOMPARE(grid.cellText(1, 2), QStringLiteral("الثاني"));
        QCOMPARE(grid.columnAlignment(1), CellAlign::Leading);
        const auto cell = [&](int row, int column, int role) {
            return grid.model()->index(row, column).data(role);
        };
        QCOMPARE(cell(0, 1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(cell(0, 0, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(cell(0, 1, Qt::BackgroundRole).value<QBrush>().color(), QColor(0xe4, 0xe4, 0xe4));
        QCOMPARE(cell(0, 2, Qt::BackgroundRole).value<QBrush>().style(), Qt::NoBrush);
        QCOMPARE(grid.columnWidth(1), 233);

        // Showing a shorter table replaces every row.
        t = textTable(headings, { { "1", "سعد", "الثاني" } });
        grid.showTable(t);
        QCOMPARE(
            testing::gridRows(grid), QList<QStringList>({ headings, { "1", "سعد", "الثاني" } }));

        // Cleared: the header row alone, four columns; the header cells that
        // remain keep their text.
        grid.clearGrid();
        QCOMPARE(grid.gridRowCount(), 1);
        QCOMPARE(grid.columnCount(), 4);
        QCOMPARE(testing::gridRows(grid), QList<QStringList>({ { "م", "الاسم", "الصف", "" } }));
        const QStringList wide { "م", "الاسم", "الصف", "الفصل", "الرياضيات", "العلوم" };
        grid.showTable(textTable(wide, { { "1", "سعد", "الثاني" } }));
        grid.clearGrid();
        QCOMPARE(testing::gridRows(grid), QList<QStringList>({ wide.mid(0, 4) }));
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
        QStringList headings { "م", "الاسم", "الصف", "الفصل" };
        for (int s = 0; s < 12; ++s)
            headings << QStringLiteral("مادة %1").arg(s + 1);
        QList<QStringList> rows;
        for (int i = 1; i <= 298; ++i)
            rows << QStringList { QString::number(i), "طالب", "الأول", "أ" };
        const ResultTable t = textTable(headings, rows);
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(700, 400);
        auto* grid = new AnalysisGrid(twoShaded, &window);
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
        QList<QStringList> rows;
        for (int i = 1; i <= 60; ++i)
            rows << QStringList { QString::number(i), "طالب", "الأول", "أ" };
        grid.showTable(textTable({ "م", "الاسم", "الصف", "الفصل" }, rows));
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
