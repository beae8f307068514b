// The chart of the subjects analysis: its six types and its cleared state.

#include "chart_reading.h"
#include "gui/analysis/subjects_chart.h"
#include "gui/app/application.h"
#include "gui/reports/report_export.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QTest>

using namespace analysis;

namespace {

// Four subjects by five grades; values[r][c] is subject r in grade c, so the five columns use
// series colours 0 to 4.
ChartData perGradeData()
{
    ChartData d;
    d.rowLabels = { QStringLiteral("الرياضيات"), QStringLiteral("العلوم"),
        QStringLiteral("اللغة العربية"), QStringLiteral("الدراسات الإسلامية") };
    d.columnLabels = { QStringLiteral("ضعيف"), QStringLiteral("مقبول"), QStringLiteral("جيد"),
        QStringLiteral("جيد جداً"), QStringLiteral("ممتاز") };
    d.values = { { 3, 5, 8, 6, 4 }, { 1, 4, 9, 7, 5 }, { 0, 2, 6, 10, 8 }, { 2, 3, 7, 8, 6 } };
    return d;
}

// Four subjects and four quantities, the highest 14 (the value axis runs 0,
// 5, 10, 15), no two values of a subject closer than 2, none 0.
ChartData readableData()
{
    // values[r][c] is subject r and quantity c; for example row 1 (العلوم) holds 12, 5, 8, 1.
    ChartData d;
    d.rowLabels = { QStringLiteral("الرياضيات"), QStringLiteral("العلوم"),
        QStringLiteral("اللغة العربية"), QStringLiteral("الدراسات الإسلامية") };
    d.columnLabels = { QStringLiteral("غير مجتاز"), QStringLiteral("متمكن"),
        QStringLiteral("متقدم"), QStringLiteral("متفوق") };
    d.values = { { 3, 7, 10, 14 }, { 12, 5, 8, 1 }, { 6, 11, 2, 9 }, { 4, 13, 7, 10 } };
    return d;
}

// Colour c is seriesColor(c), the same order as the data's columns.
QList<QColor> seriesColours(int count)
{
    QList<QColor> colours;
    for (int c = 0; c < count; ++c)
        colours << seriesColor(c);
    return colours;
}

// The chart shown on its own at its smallest size, as grabbed from the screen.
QImage smallestOnScreen(SubjectsChart& chart)
{
    // Shows the chart at minimumSizeHint; a window that never becomes exposed yields a null image.
    chart.resize(chart.minimumSizeHint());
    chart.show();
    if (!QTest::qWaitForWindowExposed(&chart))
        return {};
    return chart.grab().toImage();
}

// Share of pixels that are not white.
double inkShare(const QImage& image)
{
    // Only exact white counts as blank, so anti-aliased grey counts as ink; for example 23401
    // inked pixels of a 900 by 520 image give just over 0.05.
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++ink;
    return double(ink) / (image.width() * image.height());
}

} // namespace

class TestSubjectsChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any chart is built.
    void initTestCase() { app::setupApplication(*qApp); }

    void typeForCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<ChartType>("type");
        QTest::newRow("2D bars") << QStringLiteral("رسم بياني مسطح") << ChartType::Bars2D;
        QTest::newRow("3D bars") << QStringLiteral("رسم بياني ثلاثي الأبعاد") << ChartType::Bars3D;
        QTest::newRow("2D pie") << QStringLiteral("رسم بياني دوائر") << ChartType::Pie2D;
        QTest::newRow("2D lines") << QStringLiteral("رسم بياني خطي") << ChartType::Lines2D;
        QTest::newRow("3D steps") << QStringLiteral("رسم بياني برجي") << ChartType::Steps3D;
        QTest::newRow("3D lines") << QStringLiteral("رسم بياني خطي ثلاثي الأبعاد")
                                  << ChartType::Lines3D;
    }
    void typeForCaption()
    {
        QFETCH(QString, caption);
        QFETCH(ChartType, type);
        SubjectsChart chart;
        // Starts from a different type than the expected one (Bars2D for the pie, Pie2D for the
        // rest), so a pass shows the caption made the change.
        chart.setChartType(ChartType::Pie2D == type ? ChartType::Bars2D : ChartType::Pie2D);
        QVERIFY(chart.setChartTypeByCaption(caption));
        QCOMPARE(chart.chartType(), type);
        // The type stays through new data and through clearing.
        chart.setData(perGradeData());
        chart.clearChart();
        QCOMPARE(chart.chartType(), type);
    }

    void unknownCaptionChangesNothing()
    {
        SubjectsChart chart;
        chart.setChartType(ChartType::Steps3D);
        chart.setData(perGradeData());
        // A caption not in the list returns false and leaves both the type and the data.
        QVERIFY(!chart.setChartTypeByCaption(QStringLiteral("رسم بياني")));
        QCOMPARE(chart.chartType(), ChartType::Steps3D);
        QCOMPARE(chart.data().rowLabels, perGradeData().rowLabels);
    }

    void clearedChart()
    {
        SubjectsChart chart;
        chart.setData(perGradeData());
        chart.clearChart();
        // Clearing leaves one placeholder subject and one quantity holding 100.
        QCOMPARE(chart.data().rowLabels, QStringList { QStringLiteral("المادة") });
        QCOMPARE(chart.data().columnLabels, QStringList { QStringLiteral("الضعف") });
        QCOMPARE(chart.data().values, QVector<QVector<double>>({ { 100.0 } }));
    }

    void renderEachType_data()
    {
        QTest::addColumn<ChartType>("type");
        QTest::addColumn<QString>("name");
        // The name becomes part of the saved picture's file name.
        QTest::newRow("2D bars") << ChartType::Bars2D << "bars2d";
        QTest::newRow("3D bars") << ChartType::Bars3D << "bars3d";
        QTest::newRow("2D pie") << ChartType::Pie2D << "pie2d";
        QTest::newRow("2D lines") << ChartType::Lines2D << "lines2d";
        QTest::newRow("3D steps") << ChartType::Steps3D << "steps3d";
        QTest::newRow("3D lines") << ChartType::Lines3D << "lines3d";
    }
    void renderEachType()
    {
        QFETCH(ChartType, type);
        QFETCH(QString, name);
        // Never shown: a report draws the chart whatever tab is in view.
        SubjectsChart chart;
        chart.setChartType(type);
        chart.setData(perGradeData());
        // renderChart draws the picture at the given size without showing the chart.
        const QImage image = chart.renderChart(QSize(900, 520));
        QCOMPARE(image.size(), QSize(900, 520));
        QVERIFY2(inkShare(image) > 0.05, "the chart drew next to nothing");
        // Every series colour appears somewhere in the picture.
        for (int c = 0; c < 5; ++c) {
            const QRgb colour = seriesColor(c).rgb();
            bool found = false;
            for (int y = 0; y < image.height() && !found; y += 2)
                for (int x = 0; x < image.width() && !found; x += 2)
                    found = image.pixel(x, y) == colour;
            QVERIFY2(found, qPrintable(QStringLiteral("series %1 not drawn").arg(c)));
        }
        QVERIFY(testing::saveRender(image, QStringLiteral("chart_%1").arg(name)));
    }

    void depthTypesShowDepth()
    {
        // A 3D bar shows its top and side faces: the lighter and darker shades
        // of the series colour are drawn beside the colour itself.
        SubjectsChart chart;
        // A single bar of 10 keeps series colour 0 the only colour whose shades are looked for.
        chart.setChartType(ChartType::Bars3D);
        ChartData d;
        d.rowLabels = { QStringLiteral("الرياضيات") };
        d.columnLabels = { QStringLiteral("الضعف") };
        d.values = { { 10 } };
        chart.setData(d);
        const QImage image = chart.renderChart(QSize(600, 400));
        bool lighter = false, darker = false;
        // QColor::lighter(125) is a 25% lighter colour and darker(135) divides the brightness by
        // 1.35.
        const QRgb light = seriesColor(0).lighter(125).rgb();
        const QRgb dark = seriesColor(0).darker(135).rgb();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                lighter |= image.pixel(x, y) == light;
                darker |= image.pixel(x, y) == dark;
            }
        QVERIFY(lighter);
        QVERIFY(darker);
    }

    void valuesReadAgainstTheAxis_data()
    {
        QTest::addColumn<ChartType>("type");
        QTest::addColumn<bool>("onScreen"); // else the report's picture
        // Only these four types are read against the axis; each is checked both on screen and as
        // the report's picture.
        const std::pair<ChartType, const char*> types[]
            = { { ChartType::Bars2D, "flat bars" }, { ChartType::Bars3D, "3D bars" },
                  { ChartType::Steps3D, "steps" }, { ChartType::Lines3D, "3D lines" } };
        for (const auto& [type, name] : types) {
            QTest::addRow("%s, smallest on screen", name) << type << true;
            QTest::addRow("%s, report", name) << type << false;
        }
    }
    void valuesReadAgainstTheAxis()
    {
        QFETCH(ChartType, type);
        QFETCH(bool, onScreen);
        const ChartData d = readableData();
        SubjectsChart chart;
        chart.setChartType(type);
        chart.setData(d);
        // On screen the chart is read at its minimum size hint; otherwise at the report's picture
        // size.
        const QImage image
            = onScreen ? smallestOnScreen(chart) : chart.renderChart(reports::kChartPictureSize);
        QVERIFY(!image.isNull());
        // Each run of characters outside a-z, A-Z and 0-9 becomes one underscore, so "3D bars,
        // report" saves as chart_read_3D_bars_report.
        QVERIFY(testing::saveRender(image,
            QStringLiteral("chart_read_%1")
                .arg(QString::fromLatin1(QTest::currentDataTag()))
                .replace(
                    QRegularExpression(QStringLiteral("[^a-zA-Z0-9]+")), QStringLiteral("_"))));

        // For 3D lines the marks are read as lines, and the x order of marks is not checked below.
        const bool lines = type == ChartType::Lines3D;
        const testing::ChartReading reading
            = testing::readChart(image, seriesColours(d.columnCount()), 5, lines);
        // Four tick rows: 0, 5, 10 and 15.
        QCOMPARE(reading.tickRows.size(), 4);
        // Room to read: the axis from 0 to 15 is at least 120 pixels tall.
        QVERIFY2(
            reading.pixelsPerStep * 3 >= 120, qPrintable(QString::number(reading.pixelsPerStep)));
        for (int c = 0; c < d.columnCount(); ++c) {
            const QList<testing::ReadMark>& marks = reading.marks.at(c);
            // Every value of every quantity is in sight, read from the right
            // subject by subject, and reads as itself.
            QCOMPARE(marks.size(), d.rowCount());
            // Each reading must be within 0.3; for example 14 must read between 13.7 and 14.3.
            for (int r = 0; r < d.rowCount(); ++r)
                QVERIFY2(qAbs(marks.at(r).value - d.values[r][c]) <= 0.3,
                    qPrintable(QStringLiteral("quantity %1 of subject %2 reads %3, not %4")
                                   .arg(c)
                                   .arg(r)
                                   .arg(marks.at(r).value)
                                   .arg(d.values[r][c])));
            // The legend names the quantities from the right, and the bars of
            // a subject stand in the same order.
            QVERIFY(reading.swatchX.at(c).has_value());
            if (c > 0) {
                // Each later quantity's swatch lies further left, and so do its marks within a
                // subject.
                QVERIFY(*reading.swatchX.at(c) < *reading.swatchX.at(c - 1));
                for (int r = 0; r < d.rowCount() && !lines; ++r)
                    QVERIFY(marks.at(r).x < reading.marks.at(c - 1).at(r).x);
            }
        }
    }

    void piesReadAtTheSmallestSize()
    {
        ChartData d = readableData();
        // Four more subjects make eight rows, and appending the values to themselves gives eight
        // rows of values.
        d.rowLabels << QStringLiteral("الدراسات الاجتماعية و المواطنة")
                    << QStringLiteral("التربية البدنية و الدفاع عن النفس")
                    << QStringLiteral("المهارات الرقمية") << QStringLiteral("التربية الفنية");
        d.values << d.values;
        SubjectsChart chart;
        chart.setChartType(ChartType::Pie2D);
        chart.setData(d);
        // Converting to RGB32 makes pixel() return opaque values comparable with QColor::rgb().
        const QImage image = smallestOnScreen(chart).convertToFormat(QImage::Format_RGB32);
        QVERIFY(testing::saveRender(image, QStringLiteral("chart_pies_smallest")));
        // The slices of eight pies, each at least 20 pixels in radius (the
        // legend's swatches and the white counts on the slices aside).
        QList<QRgb> colours;
        for (const QColor& c : seriesColours(d.columnCount()))
            colours << c.rgb();
        qint64 slices = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                slices += colours.contains(image.pixel(x, y));
        // Eight pies of radius 20 need at least 8 × π × 400, about 10053 pixels, of series colour.
        QVERIFY2(
            slices >= qint64(d.rowCount() * M_PI * 20 * 20), qPrintable(QString::number(slices)));
    }

    void emptyChartRenders()
    {
        SubjectsChart chart;
        // Each type must draw data with no subjects and, once cleared, the placeholder with over
        // 1% ink.
        for (ChartType type : { ChartType::Bars2D, ChartType::Bars3D, ChartType::Pie2D,
                 ChartType::Lines2D, ChartType::Steps3D, ChartType::Lines3D }) {
            chart.setChartType(type);
            chart.setData(
                ChartData { {}, { QStringLiteral("الضعف"), QStringLiteral("التفوق") }, {} });
            QVERIFY(!chart.renderChart(QSize(400, 300)).isNull());
            chart.clearChart();
            QVERIFY(inkShare(chart.renderChart(QSize(400, 300))) > 0.01);
        }
    }

    void pieNamesStayClearOfOtherPies_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        // Each row gives the number of pies and the size of the area they share.
        QTest::newRow("three wide") << 3 << QSize(1300, 380);
        QTest::newRow("ten wide") << 10 << QSize(1300, 380);
        QTest::newRow("ten report") << 10 << QSize(1100, 500);
        QTest::newRow("twelve square") << 12 << QSize(600, 600);
        QTest::newRow("eight, smallest chart") << 8 << QSize(500, 230);
    }
    void pieNamesStayClearOfOtherPies()
    {
        QFETCH(int, count);
        QFETCH(QSize, size);
        const QStringList kinds { QStringLiteral("لغتي"), QStringLiteral("الدراسات الإسلامية"),
            QStringLiteral("التربية البدنية و الدفاع عن النفس"), QStringLiteral("العلوم") };
        QStringList names;
        // Names cycle through the four kinds; with ten pies "لغتي" is used at 0, 4 and 8.
        for (int i = 0; i < count; ++i)
            names << kinds.at(i % kinds.size());
        // The area starts at (10, 10), so the cells must be placed within it, not from the origin.
        const QRectF area(QPointF(10, 10), QSizeF(size));
        const QFontMetricsF metrics(QApplication::font());
        const QList<PieCell> cells = pieCells(area, names, metrics);
        QCOMPARE(cells.size(), count);
        // The first pie stands at the right.
        QVERIFY(cells.first().centre.x() > area.center().x() || count == 1);
        for (int i = 0; i < count; ++i) {
            const PieCell& cell = cells.at(i);
            QVERIFY2(cell.radius > 20, "the pies are too small to read");
            QVERIFY(area.contains(cell.name));
            // The whole name fits its place.
            QVERIFY(cell.name.height() >= wrappedHeight(names.at(i), metrics, cell.name.width()));
            for (int j = 0; j < count; ++j) {
                const PieCell& other = cells.at(j);
                // The test uses the disc's bounding square, which is stricter than the circle
                // itself.
                const QRectF disc(other.centre - QPointF(other.radius, other.radius),
                    QSizeF(2 * other.radius, 2 * other.radius));
                QVERIFY2(!cell.name.intersects(disc),
                    qPrintable(QStringLiteral("name %1 over pie %2").arg(i).arg(j)));
                if (i != j) {
                    QVERIFY(!cell.name.intersects(other.name));
                    // Centres at least the sum of the radii apart means no two pies overlap.
                    QVERIFY(
                        QLineF(cell.centre, other.centre).length() >= cell.radius + other.radius);
                }
            }
        }
    }

    void labelsWrapWithoutLosingWords()
    {
        const QFontMetricsF metrics(QApplication::font());
        const QString name = QStringLiteral("الدراسات الاجتماعية و المواطنة");
        // Wide enough for the longest word plus 4 pixels, so the name must wrap.
        const double width = metrics.horizontalAdvance(QStringLiteral("الاجتماعية")) + 4;
        const QStringList lines = wrapLabel(name, metrics, width);
        QVERIFY(lines.size() >= 2);
        // Joining the lines with single spaces gives back the name, so no word is lost.
        QCOMPARE(lines.join(QLatin1Char(' ')), name);
        for (const QString& line : lines)
            QVERIFY(metrics.horizontalAdvance(line) <= width || !line.contains(QLatin1Char(' ')));
        // With room to spare the name stays on one line.
        QCOMPARE(wrapLabel(name, metrics, 1e6), QStringList { name });
    }

    void longNamesRender_data()
    {
        QTest::addColumn<ChartType>("type");
        QTest::newRow("bars") << ChartType::Bars2D;
        QTest::newRow("pie") << ChartType::Pie2D;
        QTest::newRow("lines") << ChartType::Lines2D;
        QTest::newRow("steps") << ChartType::Steps3D;
    }
    void longNamesRender()
    {
        QFETCH(ChartType, type);
        ChartData d;
        d.rowLabels = { QStringLiteral("الدراسات الاجتماعية و المواطنة"),
            QStringLiteral("الدراسات الإسلامية"), QStringLiteral("لغتي"),
            QStringLiteral("الرياضيات"), QStringLiteral("العلوم"),
            QStringLiteral("اللغة الإنجليزية"), QStringLiteral("التربية الفنية"),
            QStringLiteral("التربية البدنية و الدفاع عن النفس"), QStringLiteral("المهارات الرقمية"),
            QStringLiteral("المهارات الحياتية و الأسرية") };
        d.columnLabels = { QStringLiteral("غير مجتاز"), QStringLiteral("متمكن"),
            QStringLiteral("متقدم"), QStringLiteral("متفوق") };
        // Row r holds r % 3, r % 4, 5 and 10 + r; for example row 9 gives 0, 1, 5, 19.
        for (int r = 0; r < d.rowCount(); ++r)
            d.values << QVector<double> { double(r % 3), double(r % 4), 5, double(10 + r) };
        SubjectsChart chart;
        chart.setChartType(type);
        chart.setData(d);
        // Ten subjects, several with long names, drawn across 1300 by 420.
        const QImage image = chart.renderChart(QSize(1300, 420));
        QVERIFY(inkShare(image) > 0.03);
        QVERIFY(testing::saveRender(
            image, QStringLiteral("chart_long_names_%1").arg(QTest::currentDataTag())));
    }
};

QTEST_MAIN(TestSubjectsChart)
#include "tst_subjects_chart.moc"
