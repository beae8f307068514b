#pragma once

#include "core/analysis/subjects_analysis.h"

#include <QFontMetricsF>
#include <QImage>
#include <QWidget>
#include <optional>

class QStackedLayout;
class QChart;
class QChartView;

namespace analysis {

// The kinds of chart the chart-type list offers.
enum class ChartType
{
    Bars2D,
    Bars3D,
    Pie2D,
    Lines2D,
    Steps3D,
    Lines3D
};

// The chart of the subjects analysis. Holds its data (rows = subjects,
// columns = counted quantities) and a chart type picked by its Arabic caption;
// the type stays when the data changes or the chart is cleared.
//
// The chart reads from the right, as the window does: the first subject
// stands at the right, and within a subject the first quantity; the value
// axis stands at the right and the legend, under the chart, names the
// quantities from the right. The flat types are drawn by Qt Charts; the
// three-dimensional ones by a painter of our own that stands every box or
// ribbon on the front plane, so that each value reads as itself against the
// axis and none hides another.
class SubjectsChart : public QWidget
{
    Q_OBJECT
public:
    explicit SubjectsChart(QWidget* parent = nullptr);

    // The six captions of the chart-type list, in list order.
    static QStringList typeCaptions();
    // The type a caption stands for, or nullopt for any other text.
    static std::optional<ChartType> typeForCaption(const QString& caption);

    ChartType chartType() const { return m_type; }
    // Sets the type by caption; a caption that is none of the six changes nothing.
    bool setChartTypeByCaption(const QString& caption);
    void setChartType(ChartType type);

    const ChartData& data() const { return m_data; }
    void setData(const ChartData& data);
    // Draws the counts of the subjects analysis.
    void showResult(const SubjectsResult& result);
    // The cleared chart: one point "المادة" / "الضعف" = 100. The type stays.
    void clearChart();

    // The chart as drawn, at the given size, whether or not it is on screen.
    QImage renderChart(QSize size) const;

    // The smallest size at which a class's subjects still read: the window
    // allows no smaller chart.
    QSize minimumSizeHint() const override;

private:
    void rebuild();
    QStackedLayout* m_stack = nullptr;
    QChartView* m_flatView = nullptr;
    QWidget* m_depthView = nullptr;
    QWidget* m_legendView = nullptr;
    ChartData m_data = ChartData::empty();
    ChartType m_type = ChartType::Bars2D;
};

// Builds the Qt Charts chart of a flat type (bars, pie, lines), without its
// legend; the caller owns it.
QChart* buildFlatChart(const ChartData& data, ChartType type);

// Draws a three-dimensional type (bars, lines, steps) into `rect`, without
// its legend.
void paintDepthChart(QPainter& painter, const QRectF& rect, const ChartData& data, ChartType type);

// Where the three-dimensional types draw a subject's name: the place its
// wrapped lines stand in and the font they are drawn in.
struct NamePlace
{
    QString text;
    QRectF rect;
    QFont font;
};
QList<NamePlace> depthChartNames(
    const QRectF& rect, const ChartData& data, ChartType type, QPaintDevice* device);

// The legend under every type: one swatch and name per counted quantity, the
// first at the right, each swatch at the right of its name.
double legendHeight();
void paintLegend(QPainter& painter, const QRectF& rect, const QStringList& labels);

// The words of a label on lines no wider than `width`; a word longer than
// the width stands alone on its line.
QStringList wrapLabel(const QString& label, const QFontMetricsF& metrics, double width);

// Where the pies of the pie type go in the plot area: one cell per subject,
// filled from the right, each holding a pie and, under it, the subject's
// name wrapped to the cell's width, with room for the longest name.
struct PieCell
{
    QPointF centre;
    double radius = 0;
    QRectF name;
};
QList<PieCell> pieCells(const QRectF& area, const QStringList& names, const QFontMetricsF& metrics);

// The height of a name wrapped on lines no wider than `width`, as drawn.
double wrappedHeight(const QString& text, const QFontMetricsF& metrics, double width);

// Series colours shared by both renderers.
QColor seriesColor(int column);

} // namespace analysis
