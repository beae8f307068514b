#pragma once

#include "analysis/subjects_analysis.h"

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
// The flat types are drawn by Qt Charts; the three-dimensional ones by a
// painter of our own that draws boxes, ribbons and steps with visible depth.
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
    // The cleared chart: one point "المادة" / "الضعف" = 100. The type stays.
    void clearChart();

    // The chart as drawn, at the given size, whether or not it is on screen.
    QImage renderChart(QSize size) const;

private:
    void rebuild();
    QStackedLayout* m_stack = nullptr;
    QChartView* m_flatView = nullptr;
    QWidget* m_depthView = nullptr;
    ChartData m_data = ChartData::empty();
    ChartType m_type = ChartType::Bars2D;
};

// Builds the Qt Charts chart of a flat type (bars, pie, lines); the caller owns it.
QChart* buildFlatChart(const ChartData& data, ChartType type);

// Draws a three-dimensional type (bars, lines, steps) into `rect`.
void paintDepthChart(QPainter& painter, const QRectF& rect, const ChartData& data, ChartType type);

// The words of a label on lines no wider than `width`; a word longer than
// the width stands alone on its line.
QStringList wrapLabel(const QString& label, const QFontMetricsF& metrics, double width);

// Where the pies of the pie type go in the plot area: one cell per subject,
// filled from the right, each holding a pie and, under it, the subject's name
// on up to two lines.
struct PieCell
{
    QPointF centre;
    double radius = 0;
    QRectF name;
};
QList<PieCell> pieCells(const QRectF& area, int count, const QFontMetricsF& nameMetrics);

// Series colours shared by both renderers.
QColor seriesColor(int column);

} // namespace analysis
