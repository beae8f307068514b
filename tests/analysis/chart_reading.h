#pragma once
// Reads a drawn chart as a person reads it: finds the value axis and its
// marks in the picture, then each bar's top (or each line's point mark)
// against them, and the legend's swatches. Nothing is taken from the code
// that drew the picture.

#include <QColor>
#include <QImage>
#include <QList>
#include <algorithm>
#include <optional>

namespace testing {

// One bar or point mark found in the picture.
struct ReadMark
{
    double x = 0; // its centre
    double value = 0; // read against the axis
};

struct ChartReading
{
    int axisX = -1; // the value axis's column
    QList<double> tickRows; // its marks, from the value 0 upwards
    double zeroRow = 0;
    double pixelsPerStep = 0;
    // Per colour asked for: its marks from the right to the left, and the
    // centre of its swatch in the legend (under the plot).
    QList<QList<ReadMark>> marks;
    QList<std::optional<double>> swatchX;
};

namespace chart_reading {

// Grey or black: the axis and its marks, also where antialiasing spreads a
// line over two rows or columns of grey.
inline bool isDark(QRgb p)
{
    const int hi = std::max({ qRed(p), qGreen(p), qBlue(p) });
    const int lo = std::min({ qRed(p), qGreen(p), qBlue(p) });
    return hi < 200 && hi - lo < 12;
}

// Consecutive positions grouped into runs, as (first, last).
inline QList<std::pair<int, int>> runs(const QList<int>& positions)
{
    QList<std::pair<int, int>> out;
    for (int p : positions) {
        if (!out.isEmpty() && p <= out.last().second + 1)
            out.last().second = p;
        else
            out.append({ p, p });
    }
    return out;
}

} // namespace chart_reading

// `step` is the value between two marks of the axis. With `pointMarks` each
// mark is read at its centre (line charts), otherwise at its top (bars).
inline ChartReading readChart(
    const QImage& picture, const QList<QColor>& colours, double step, bool pointMarks = false)
{
    using namespace chart_reading;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    ChartReading reading;

    // The value axis: the longest unbroken grey or black vertical line.
    int best = 0;
    for (int x = 0; x < image.width(); ++x) {
        int run = 0;
        for (int y = 0; y < image.height(); ++y) {
            run = isDark(image.pixel(x, y)) ? run + 1 : 0;
            if (run > best) {
                best = run;
                reading.axisX = x;
            }
        }
    }
    if (reading.axisX < 0)
        return reading;

    // Its marks: short strokes just beside it (either side), each one row or
    // two of antialiasing.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int side : { -1, 1 }) {
            const int x1 = reading.axisX + side * 2;
            const int x2 = reading.axisX + side * 3;
            if (x1 >= 0 && x2 >= 0 && x1 < image.width() && x2 < image.width()
                && isDark(image.pixel(x1, y)) && isDark(image.pixel(x2, y))) {
                rows << y;
                break;
            }
        }
    }
    for (const auto& [first, last] : runs(rows))
        reading.tickRows.prepend((first + last) / 2.0);
    if (reading.tickRows.size() < 2)
        return reading;
    reading.zeroRow = reading.tickRows.first();
    reading.pixelsPerStep
        = (reading.zeroRow - reading.tickRows.last()) / (reading.tickRows.size() - 1);

    for (const QColor& colour : colours) {
        const QRgb wanted = colour.rgb();
        // Columns holding the colour above the zero line: one run per bar or mark.
        QList<int> columns;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < int(reading.zeroRow) - 1; ++y)
                if (image.pixel(x, y) == wanted) {
                    columns << x;
                    break;
                }
        QList<ReadMark> marks;
        for (const auto& [first, last] : runs(columns)) {
            // Edges blended by antialiasing can hit the colour by chance: a
            // bar or a mark is several pixels wide, and is read on its
            // longest unbroken stretch down its middle.
            if (last - first < 2)
                continue;
            const int x = (first + last) / 2;
            QList<int> hits;
            for (int y = 0; y < int(reading.zeroRow) - 1; ++y)
                if (image.pixel(x, y) == wanted)
                    hits << y;
            std::pair<int, int> longest { 0, -1 };
            for (const auto& run : runs(hits))
                if (run.second - run.first > longest.second - longest.first)
                    longest = run;
            if (longest.second - longest.first < 1)
                continue;
            const double row = pointMarks ? (longest.first + longest.second) / 2.0 : longest.first;
            marks.prepend({ double(x), (reading.zeroRow - row) / reading.pixelsPerStep * step });
        }
        reading.marks << marks;

        // The legend's swatch: the colour under the plot.
        QList<int> legendColumns;
        for (int y = int(reading.zeroRow) + 2; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == wanted)
                    legendColumns << x;
        std::optional<double> swatch;
        if (!legendColumns.isEmpty()) {
            const auto [lo, hi] = std::minmax_element(legendColumns.begin(), legendColumns.end());
            swatch = (*lo + *hi) / 2.0;
        }
        reading.swatchX << swatch;
    }
    return reading;
}

} // namespace testing
