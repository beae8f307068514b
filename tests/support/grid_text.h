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

} // namespace testing
