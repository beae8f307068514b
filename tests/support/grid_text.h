#pragma once
// Where a grid draws the text of a cell, read from the drawn picture.

#include <QImage>
#include <QTableView>
#include <QTest>

#include <cstdlib>

namespace testing {

// The text of the cell starts at the cell's right edge, as a right-to-left
// grid reads: its ink lies nearer the right edge than the left.
inline void checkTextAtRight(QTableView* grid, int row, int column)
{
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QVERIFY(!cell.isEmpty());
    const QColor background = image.pixelColor(cell.center().x(), cell.top() + 1);
    int left = -1, right = -1;
    for (int x = cell.left() + 1; x < cell.right(); ++x) {
        for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            const int difference = std::abs(c.red() - background.red())
                + std::abs(c.green() - background.green()) + std::abs(c.blue() - background.blue());
            if (difference > 200) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    }
    QVERIFY2(left >= 0, "the cell shows no text");
    QVERIFY2(cell.right() - right < left - cell.left(),
        qPrintable(QStringLiteral("text spans %1…%2 of a cell spanning %3…%4")
                       .arg(left)
                       .arg(right)
                       .arg(cell.left())
                       .arg(cell.right())));
}

// The cell shows its whole text on one line: the grid needs less height than
// two lines of its font to draw it, and no more width than the cell has, so
// nothing is cut off below the first line or elided.
inline void checkCellShowsWhole(QTableView* grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    const QSize needed = grid->sizeHintForIndex(index);
    const QRect cell = grid->visualRect(index);
    QVERIFY2(needed.width() <= cell.width() && needed.height() < 2 * grid->fontMetrics().height(),
        qPrintable(QStringLiteral("%1×%2 needed in a cell of %3×%4, lines of %5")
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(cell.width())
                       .arg(cell.height())
                       .arg(grid->fontMetrics().height())));
}

} // namespace testing
