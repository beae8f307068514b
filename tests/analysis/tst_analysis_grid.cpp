// The analysis grid: the cells reports read, its layout and its page scrolling.

#include "gui/analysis/analysis_grid.h"
#include "gui/app/application.h"
#include "support/render_dir.h"
#include "support/result_text.h"
#include "whole_cells.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

using namespace analysis;
using namespace testing;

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

const QString kLongSubject = QStringLiteral("التربية البدنية و الدفاع عن النفس");

// The subjects counted in the subjects grid's look: the number, the subject,
// the students counted, then a count and a share of each of five grades.
ResultTable subjectsTable(const QStringList& subjects)
{
    ResultTable t;
    t.columns << ResultColumn { Column::Serial, QStringLiteral("م") }
              << ResultColumn { Column::Subject, QStringLiteral("المادة") }
              << ResultColumn { Column::Students, QStringLiteral("عدد الطلاب") };
    for (const char* grade : { "ضعيف", "مقبول", "جيد", "جيد جداً", "ممتاز" })
        t.columns << ResultColumn { Column::GradeCount, grade }
                  << ResultColumn { Column::GradeShare, QStringLiteral("نسبة") };
    for (int s = 0; s < subjects.size(); ++s) {
        QList<Value> row { Value(qint64(s + 1)), Value(subjects.at(s)), Value(qint64(30)) };
        for (int g = 0; g < 5; ++g)
            row << Value(qint64(6)) << Value::share(6, 30);
        t.rows << row;
    }
    return t;
}

// A grid filling a right-to-left window of its own, sized by its viewport's width.
struct ShownGrid
{
    explicit ShownGrid(const GridLook& look)
        : grid(new AnalysisGrid(look, &window))
    {
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(1400, 400);
        grid->resize(1400, 400);
        window.show();
    }
    void setViewportWidth(int width)
    {
        grid->resize(width + grid->width() - grid->viewport()->width(), grid->height());
        window.resize(grid->size());
        QApplication::processEvents();
    }

    QWidget window;
    AnalysisGrid* grid;
};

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

    void longNameTakesTheRoomThereIs()
    {
        ShownGrid shown(subjectsLook);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        AnalysisGrid& grid = *shown.grid;
        const ResultTable t = subjectsTable({ QStringLiteral("الرياضيات"), kLongSubject });
        grid.showTable(t);
        const QList<int> design = designWidths(grid);
        int designTotal = 0;
        for (int width : design)
            designTotal += width;
        const int needed = wholeWidth(grid, kLongSubject);
        QVERIFY2(needed > design.at(1), qPrintable(QString::number(needed)));
        shown.setViewportWidth(designTotal + 300);
        grid.showTable(t);
        QApplication::processEvents();
        QVERIFY(testing::saveRender(&shown.window, QStringLiteral("grid_long_subject_room")));

        // Room to spare: the subject's column as wide as its longest name,
        // the others as designed, all in view.
        QList<int> widths = columnWidths(grid);
        QVERIFY2(widths.at(1) >= needed,
            qPrintable(QStringLiteral("%1 < %2").arg(widths.at(1)).arg(needed)));
        QVERIFY(widths.at(1) >= cellsWidth(grid, 1));
        QVERIFY(widths.at(1) < needed + 10); // no wider than it needs
        widths[1] = design.at(1);
        QCOMPARE(widths, design);
        QVERIFY(totalWidth(grid) <= grid.viewport()->width());

        // Too little room: the column takes all there is and the name is cut,
        // its cell showing the whole name in its tooltip.
        const int room = (needed - design.at(1)) / 2;
        shown.setViewportWidth(designTotal + room);
        QCOMPARE(grid.columnWidth(1), design.at(1) + room);
        QCOMPARE(totalWidth(grid), grid.viewport()->width());
        QCOMPARE(grid.horizontalScrollBar()->maximum(), 0);
        QCOMPARE(toolTipOf(grid, 1, 1), kLongSubject);
        QVERIFY(testing::saveRender(&shown.window, QStringLiteral("grid_long_subject_cut")));
        // No room at all: the design widths, the name in the tooltip.
        shown.setViewportWidth(designTotal - 100);
        QCOMPARE(columnWidths(grid), design);
        QCOMPARE(toolTipOf(grid, 1, 1), kLongSubject);

        // Room again (the window maximised): the name whole once more.
        shown.setViewportWidth(designTotal + 300);
        QVERIFY(grid.columnWidth(1) >= needed);
        QVERIFY(totalWidth(grid) <= grid.viewport()->width());

        // A table whose names fit keeps the design widths however much room.
        grid.showTable(subjectsTable({ QStringLiteral("الرياضيات"), QStringLiteral("العلوم") }));
        QCOMPARE(columnWidths(grid), design);
    }

    void columnsShareTheRoom()
    {
        // A long name and a long class, in a student list.
        ShownGrid shown(studentListLook);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        AnalysisGrid& grid = *shown.grid;
        const QString name = QStringLiteral("عبدالرحمن عبدالعزيز عبدالله عبدالكريم آل عبداللطيف");
        const QString s_class = QStringLiteral("الأول متوسط تحفيظ القرآن الكريم (مسائي)");
        const ResultTable t = textTable(
            { "م", "الاسم", "الصف" }, { { "1", name, s_class }, { "2", "بدر", "الأول" } });
        grid.showTable(t);
        const QList<int> design = designWidths(grid);
        const int nameWants = wholeWidth(grid, name) - design.at(1);
        const int classWants = wholeWidth(grid, s_class) - design.at(2);
        QVERIFY(nameWants > 20 && classWants > 20);
        // Less room than either wants: each takes half of it.
        const int room = 2 * std::min(nameWants, classWants) - 10;
        shown.setViewportWidth(design.at(0) + design.at(1) + design.at(2) + room);
        grid.showTable(t);
        QApplication::processEvents();
        const int nameGot = grid.columnWidth(1) - design.at(1);
        const int classGot = grid.columnWidth(2) - design.at(2);
        QCOMPARE(grid.columnWidth(0), design.at(0));
        QCOMPARE(nameGot + classGot, room);
        QVERIFY2(std::abs(nameGot - classGot) <= 1,
            qPrintable(QStringLiteral("%1 and %2 of %3").arg(nameGot).arg(classGot).arg(room)));
        QCOMPARE(toolTipOf(grid, 0, 1), name);
        QCOMPARE(toolTipOf(grid, 0, 2), s_class);
    }

    void userWidthKeptUntilTheNextTable()
    {
        ShownGrid shown(subjectsLook);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        AnalysisGrid& grid = *shown.grid;
        const ResultTable t = subjectsTable({ kLongSubject });
        shown.setViewportWidth(1500);
        grid.showTable(t);
        const int fitted = grid.columnWidth(1);
        QVERIFY(fitted > designWidths(grid).at(1));
        // The user narrows the column (as a drag of its edge does); the
        // window's next size leaves it so.
        grid.horizontalHeader()->resizeSection(1, 120);
        shown.setViewportWidth(1400);
        QCOMPARE(grid.columnWidth(1), 120);
        QCOMPARE(toolTipOf(grid, 0, 1), kLongSubject);
        // The next table is fitted afresh.
        grid.showTable(t);
        QCOMPARE(grid.columnWidth(1), fitted);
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
