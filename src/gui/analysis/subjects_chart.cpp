#include "gui/analysis/subjects_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedLayout>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace analysis {

namespace {

QFont chartFont(int pointSize, bool bold = false)
{
    QFont f;
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

QFont legendFont()
{
    return chartFont(10);
}

// The size below which axis labels no longer read.
constexpr double kSmallestLabelSize = 7;

// The axis labels' font at its usual size, or smaller until every word of
// every name fits `width`, so that no word runs into the next subject's place.
QFont fittedLabelFont(const QStringList& names, double width, QPaintDevice* device)
{
    QFont font = chartFont(9);
    for (double size = 9; size >= kSmallestLabelSize; size -= 0.5) {
        font.setPointSizeF(size);
        const QFontMetricsF metrics(font, device);
        const bool fits = std::all_of(names.begin(), names.end(), [&](const QString& name) {
            const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            return std::all_of(words.begin(), words.end(),
                [&](const QString& word) { return metrics.horizontalAdvance(word) <= width; });
        });
        if (fits)
            break;
    }
    return font;
}

bool isDepthType(ChartType type)
{
    return type == ChartType::Bars3D || type == ChartType::Lines3D || type == ChartType::Steps3D;
}

double maxValue(const ChartData& data)
{
    double m = 0;
    for (const auto& row : data.values)
        for (double v : row)
            m = std::max(m, v);
    return m;
}

double valueAt(const ChartData& data, int row, int column)
{
    return data.values.value(row).value(column);
}

// A round top for the value axis and its step (counts: whole steps).
std::pair<double, double> niceScale(double max)
{
    if (max <= 0)
        return { 1, 1 };
    const double rough = max / 5;
    const double magnitude = std::pow(10, std::floor(std::log10(rough)));
    double step = magnitude;
    for (double f : { 1.0, 2.0, 5.0, 10.0 }) {
        step = f * magnitude;
        if (step >= rough)
            break;
    }
    step = std::max(step, 1.0);
    // A step of room above the highest value, so that its point or its bar's
    // top is never drawn on the frame.
    return { std::floor(max / step) * step + step, step };
}

const QColor kAxisColour(Qt::black);
const QColor kGridColour(0xb8, 0xc2, 0xcc);
// How a subject's name wraps under its pie or its place.
constexpr int kWrappedNameFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

// Length of the value axis's tick marks, outside the plot.
constexpr double kTickLength = 5;

QValueAxis* valueAxis(const ChartData& data)
{
    const auto [top, step] = niceScale(maxValue(data));
    auto* axis = new QValueAxis;
    axis->setRange(0, top);
    axis->setTickCount(int(std::lround(top / step)) + 1);
    axis->setLabelFormat(QStringLiteral("%g"));
    axis->setLabelsFont(chartFont(9));
    axis->setLabelsColor(kAxisColour);
    axis->setLinePen(QPen(kAxisColour, 1));
    axis->setGridLineColor(kGridColour);
    return axis;
}

// Draws the three-dimensional types on screen.
class DepthChartView : public QWidget
{
public:
    explicit DepthChartView(const SubjectsChart* owner)
        : m_owner(owner)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintDepthChart(painter, rect(), m_owner->data(), m_owner->chartType());
    }

private:
    const SubjectsChart* m_owner;
};

// The legend under the chart on screen.
class LegendView : public QWidget
{
public:
    explicit LegendView(const SubjectsChart* owner)
        : m_owner(owner)
    {
        setFixedHeight(int(std::ceil(legendHeight())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintLegend(painter, rect(), m_owner->data().columnLabels);
    }

private:
    const SubjectsChart* m_owner;
};

} // namespace

QStringList wrapLabel(const QString& label, const QFontMetricsF& metrics, double width)
{
    QStringList lines;
    for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!lines.isEmpty()
            && metrics.horizontalAdvance(lines.last() + QLatin1Char(' ') + word) <= width)
            lines.last() += QLatin1Char(' ') + word;
        else
            lines << word;
    }
    return lines;
}

double wrappedHeight(const QString& text, const QFontMetricsF& metrics, double width)
{
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), kWrappedNameFlags, text).height();
}

QList<PieCell> pieCells(const QRectF& area, const QStringList& names, const QFontMetricsF& metrics)
{
    QList<PieCell> cells;
    const int count = int(names.size());
    if (count <= 0)
        return cells;
    // Room under each pie for the longest name as it wraps in its cell.
    auto nameRoom = [&](double cellWidth) {
        double h = metrics.height();
        for (const QString& name : names)
            h = std::max(h, wrappedHeight(name, metrics, cellWidth));
        return h + 4;
    };
    // As many columns as give the largest pies.
    int across = 1;
    double best = -1;
    for (int a = 1; a <= count; ++a) {
        const int down = (count + a - 1) / a;
        const double r
            = std::min(area.width() / a, area.height() / down - nameRoom(area.width() / a)) / 2;
        if (r > best) {
            best = r;
            across = a;
        }
    }
    const int down = (count + across - 1) / across;
    const double cellWidth = area.width() / across;
    const double cellHeight = area.height() / down;
    const double nameHeight = nameRoom(cellWidth);
    const double radius = std::max(0.0, std::min(cellWidth, cellHeight - nameHeight) / 2 * 0.88);
    for (int i = 0; i < count; ++i) {
        const int column = i % across;
        const int line = i / across;
        // The first subject at the right, as the window reads.
        const double left = area.right() - (column + 1) * cellWidth;
        const double top = area.top() + line * cellHeight;
        const double pieHeight = cellHeight - nameHeight;
        PieCell cell;
        cell.centre = QPointF(left + cellWidth / 2, top + pieHeight / 2);
        cell.radius = radius;
        cell.name = QRectF(left, cell.centre.y() + radius + 2, cellWidth, nameHeight - 2);
        cells << cell;
    }
    return cells;
}

QColor seriesColor(int column)
{
    static const QColor colors[]
        = { QColor(0xd6, 0x45, 0x41), QColor(0x2e, 0x8b, 0x57), QColor(0x3a, 0x7b, 0xc8),
              QColor(0xf0, 0xa0, 0x30), QColor(0x8e, 0x6c, 0xc2), QColor(0x20, 0xa8, 0xb0) };
    return colors[column % 6];
}

QChart* buildFlatChart(const ChartData& data, ChartType type)
{
    auto* chart = new QChart;
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->setFont(chartFont(10));
    // The legend is our own, read from the right, drawn under the chart.
    chart->legend()->hide();
    chart->layout()->setContentsMargins(4, 4, 4, 4);

    if (type == ChartType::Pie2D) {
        // One pie per subject, its slices the counted quantities, laid out
        // in a grid read from the right, with the subject's name under each pie.
        const int rows = data.rowCount();
        QList<QPieSeries*> pies;
        for (int r = 0; r < rows; ++r) {
            auto* pie = new QPieSeries;
            pie->setName(data.rowLabels.at(r));
            for (int c = 0; c < data.columnCount(); ++c) {
                const double v = valueAt(data, r, c);
                QPieSlice* slice = pie->append(data.columnLabels.at(c), v);
                slice->setBrush(seriesColor(c));
                slice->setLabel(QString::number(v));
                slice->setLabelVisible(v > 0);
                slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
                slice->setLabelColor(Qt::white);
                slice->setLabelFont(chartFont(9, true));
            }
            chart->addSeries(pie);
            pies << pie;
        }
        const QFont nameFont = chartFont(10, true);
        QList<QGraphicsTextItem*> names;
        for (QPieSeries* pie : pies) {
            auto* name = new QGraphicsTextItem(chart);
            name->setFont(nameFont);
            name->document()->setDocumentMargin(0);
            name->setPlainText(pie->name());
            QTextOption centred(Qt::AlignHCenter);
            centred.setTextDirection(Qt::RightToLeft);
            centred.setWrapMode(QTextOption::WordWrap);
            name->document()->setDefaultTextOption(centred);
            names << name;
        }
        QObject::connect(chart, &QChart::plotAreaChanged, chart,
            [pies, names, nameFont, labels = data.rowLabels](const QRectF& area) {
                const QList<PieCell> cells = pieCells(area, labels, QFontMetricsF(nameFont));
                const double side = std::min(area.width(), area.height());
                for (int i = 0; i < pies.size(); ++i) {
                    const PieCell& cell = cells.at(i);
                    pies.at(i)->setPieSize(side > 0 ? 2 * cell.radius / side : 0);
                    pies.at(i)->setHorizontalPosition(
                        (cell.centre.x() - area.left()) / area.width());
                    pies.at(i)->setVerticalPosition((cell.centre.y() - area.top()) / area.height());
                    names.at(i)->setTextWidth(cell.name.width());
                    names.at(i)->setPos(cell.name.topLeft());
                }
            });
        return chart;
    }

    // Qt Charts lays categories out from the left: they are given last
    // subject first, so that the first subject stands at the right.
    const int rows = data.rowCount();
    QStringList labels;
    for (int p = 0; p < rows; ++p)
        labels << data.rowLabels.at(rows - 1 - p);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    categories->setLabelsFont(chartFont(9));
    categories->setLabelsColor(kAxisColour);
    categories->setLinePen(QPen(kAxisColour, 1));
    categories->setGridLineVisible(false);
    // Long subject names go on more lines, fitted to the room each subject
    // has once the plot area is known, rather than being cut short.
    categories->setTruncateLabels(false);
    QObject::connect(
        chart, &QChart::plotAreaChanged, categories, [categories, labels](const QRectF& area) {
            const double room = labels.isEmpty() ? area.width() : area.width() / labels.size();
            const QFont font = fittedLabelFont(labels, room - 6, nullptr);
            if (font != categories->labelsFont())
                categories->setLabelsFont(font);
            const QFontMetricsF metrics(font);
            QStringList wrapped;
            for (const QString& label : labels)
                wrapped << QStringLiteral("<div align=\"center\">%1</div>")
                               .arg(wrapLabel(label.toHtmlEscaped(), metrics, room - 6)
                                        .join(QStringLiteral("<br>")));
            if (wrapped != categories->categories())
                categories->setCategories(wrapped);
        });
    QValueAxis* values = valueAxis(data);
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignRight);

    if (type == ChartType::Lines2D) {
        for (int c = 0; c < data.columnCount(); ++c) {
            auto* line = new QLineSeries;
            line->setName(data.columnLabels.at(c));
            line->setPen(QPen(seriesColor(c), 2.5));
            line->setPointsVisible(true);
            for (int p = 0; p < rows; ++p)
                line->append(p, valueAt(data, rows - 1 - p, c));
            chart->addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(values);
        }
        return chart;
    }

    // Within a subject the sets stand from the left in the order given: the
    // last quantity first, so that the first stands at the right.
    auto* bars = new QBarSeries;
    for (int c = data.columnCount() - 1; c >= 0; --c) {
        auto* set = new QBarSet(data.columnLabels.at(c));
        set->setBrush(seriesColor(c));
        set->setPen(QPen(seriesColor(c).darker(130)));
        for (int p = 0; p < rows; ++p)
            *set << valueAt(data, rows - 1 - p, c);
        bars->append(set);
    }
    chart->addSeries(bars);
    bars->attachAxis(categories);
    bars->attachAxis(values);
    return chart;
}

namespace {

// Where the parts of a three-dimensional chart stand in its rect.
struct DepthLayout
{
    QFont labelFont;
    QRectF front; // the front plane, where every value is read
    QPointF depth; // from the front plane to the back wall
    double cell = 0; // the width of each subject's place
    double valueRoom = 0;
    double top = 1;
    double step = 1;
    QFont nameFont;
    double nameWidth = 0;
    double namesHeight = 0;
};

DepthLayout depthLayout(
    const QRectF& rect, const ChartData& data, ChartType type, QPaintDevice* device)
{
    DepthLayout l;
    l.labelFont = chartFont(9);
    const QFontMetricsF fm(l.labelFont, device);
    const int rows = data.rowCount();
    const int series = std::max(1, data.columnCount());
    std::tie(l.top, l.step) = niceScale(maxValue(data));

    // The value labels stand at the right of the axis.
    l.valueRoom = fm.horizontalAdvance(QString::number(l.top)) + kTickLength + 10;
    // Boxes of a subject stand side by side: 3-D bars in a group with room
    // around it, steps filling the subject's whole width. A ribbon is as
    // deep as a box would be.
    const double groupShare = type == ChartType::Steps3D ? 1.0 : 0.72;
    const int boxesPerSubject = type == ChartType::Lines3D ? 1 : series;
    const double roughCell = (rect.width() - l.valueRoom) / std::max(rows, 1);
    const double depthX
        = std::clamp(std::floor(roughCell * groupShare / boxesPerSubject * 0.6), 4.0, 16.0);
    // From the front plane to the back wall: up and to the left, so that the
    // left faces show, on the side the boxes that follow stand.
    l.depth = QPointF(-depthX, -std::round(depthX * 0.7));

    l.front = QRectF(QPointF(std::round(rect.left() + 8 + depthX),
                         std::round(rect.top() + 8 - l.depth.y() + fm.height() / 2)),
        QPointF(std::round(rect.right() - l.valueRoom), rect.bottom()));
    l.cell = rows > 0 ? l.front.width() / rows : l.front.width();
    l.nameWidth = l.cell - 4;
    l.nameFont = fittedLabelFont(data.rowLabels, l.nameWidth, device);
    // Measured as drawn: Arabic glyphs come from a font whose lines are
    // taller than the label font's own.
    const QFontMetricsF nameMetrics(l.nameFont, device);
    l.namesHeight = nameMetrics.height();
    for (const QString& name : data.rowLabels)
        l.namesHeight = std::max(l.namesHeight, wrappedHeight(name, nameMetrics, l.nameWidth));
    l.front.setBottom(std::round(rect.bottom() - l.namesHeight - 10));
    return l;
}

// The subject names under the front edge; the first subject at the right.
QList<NamePlace> namePlaces(const DepthLayout& l, const ChartData& data)
{
    QList<NamePlace> places;
    for (int r = 0; r < data.rowCount(); ++r)
        places.append({ data.rowLabels.at(r),
            QRectF(l.front.right() - (r + 1) * l.cell + 2, l.front.bottom() + 6, l.nameWidth,
                l.namesHeight),
            l.nameFont });
    return places;
}

} // namespace

QList<NamePlace> depthChartNames(
    const QRectF& rect, const ChartData& data, ChartType type, QPaintDevice* device)
{
    return namePlaces(depthLayout(rect, data, type, device), data);
}

void paintDepthChart(QPainter& painter, const QRectF& rect, const ChartData& data, ChartType type)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, Qt::white);

    const DepthLayout layout = depthLayout(rect, data, type, painter.device());
    const QFontMetricsF fm(layout.labelFont, painter.device());
    painter.setFont(layout.labelFont);
    const int rows = data.rowCount();
    const int series = std::max(1, data.columnCount());
    const double top = layout.top;
    const double step = layout.step;
    const double valueRoom = layout.valueRoom;
    const double groupShare = type == ChartType::Steps3D ? 1.0 : 0.72;
    const QPointF depth = layout.depth;
    const QRectF front = layout.front;
    const double cell = layout.cell;
    if (front.width() < 20 || front.height() < 20) {
        painter.restore();
        return;
    }
    // Every value is drawn on the front plane, where the axis reads it, on
    // whole pixels so that the axis marks are sharp.
    auto yOf = [&](double v) { return std::round(front.bottom() - v / top * front.height()); };
    // The left edge of subject r's place; the first subject at the right.
    auto placeLeft = [&](int r) { return front.right() - (r + 1) * cell; };

    // Back wall, right wall and floor, the value grid drawn across the walls.
    const QColor wall(0xf1, 0xf4, 0xf8);
    painter.setPen(QPen(kGridColour, 1));
    painter.setBrush(wall);
    painter.drawPolygon(QPolygonF(front.translated(depth)));
    painter.setBrush(wall.darker(104));
    painter.drawPolygon(QPolygonF { front.topRight(), front.bottomRight(),
        front.bottomRight() + depth, front.topRight() + depth });
    painter.setBrush(wall.darker(110));
    painter.drawPolygon(QPolygonF { front.bottomLeft(), front.bottomRight(),
        front.bottomRight() + depth, front.bottomLeft() + depth });
    const int ticks = int(std::lround(top / step));
    for (int t = 1; t <= ticks; ++t) {
        const QPointF right(front.right(), yOf(t * step));
        painter.drawPolyline(
            QPolygonF { right, right + depth, QPointF(front.left(), right.y()) + depth });
    }

    // The value axis at the front plane's right edge, its marks and values;
    // a one-pixel line is sharp through the middle of a pixel.
    painter.setPen(QPen(kAxisColour, 1));
    const double axisX = front.right() + 0.5;
    painter.drawLine(QPointF(axisX, yOf(0) + 0.5), QPointF(axisX, yOf(top) + 0.5));
    for (int t = 0; t <= ticks; ++t) {
        const double y = yOf(t * step);
        painter.drawLine(QPointF(axisX, y + 0.5), QPointF(axisX + kTickLength, y + 0.5));
        painter.drawText(QRectF(front.right() + kTickLength + 3, y - fm.height() / 2,
                             valueRoom - kTickLength - 3, fm.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute, QString::number(t * step));
    }

    if (type == ChartType::Lines3D) {
        // One ribbon per quantity from subject to subject. Between two
        // subjects the lower ribbon is drawn first: seen from above, a higher
        // ribbon lies over the back of a lower one, never over its edge.
        auto point = [&](int r, int c) {
            return QPointF(placeLeft(r) + cell / 2, yOf(valueAt(data, r, c)));
        };
        for (int r = 0; r + 1 < rows; ++r) {
            QList<int> order;
            for (int c = 0; c < data.columnCount(); ++c)
                order << c;
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return valueAt(data, r, a) + valueAt(data, r + 1, a)
                    < valueAt(data, r, b) + valueAt(data, r + 1, b);
            });
            for (int c : order) {
                const QPointF a = point(r, c);
                const QPointF b = point(r + 1, c);
                const QColor colour = seriesColor(c);
                painter.setPen(QPen(colour.darker(160), 1));
                painter.setBrush(b.y() < a.y() ? colour.lighter(115) : colour.darker(115));
                painter.drawPolygon(QPolygonF { a, b, b + depth, a + depth });
                painter.setPen(QPen(colour.darker(140), 2));
                painter.drawLine(a, b);
            }
        }
        // A mark on each value, over every ribbon.
        const double radius = 4;
        for (int c = 0; c < data.columnCount(); ++c) {
            painter.setPen(QPen(seriesColor(c).darker(160), 1));
            painter.setBrush(seriesColor(c));
            for (int r = 0; r < rows; ++r)
                painter.drawEllipse(point(r, c), radius, radius);
        }
    } else {
        // Each box: its front face on the front plane, its top and left faces
        // going back. Drawn from the right, so that each box covers the left
        // face of the box it stands in front of.
        const double groupWidth = cell * groupShare;
        const double boxWidth = groupWidth / series;
        const double gap = type == ChartType::Bars3D ? std::min(2.0, boxWidth * 0.1) : 0;
        for (int r = 0; r < rows; ++r) {
            const double groupRight = placeLeft(r) + cell - (cell - groupWidth) / 2;
            for (int c = 0; c < data.columnCount(); ++c) {
                const double right = groupRight - c * boxWidth - gap;
                const QRectF face(QPointF(right - boxWidth + 2 * gap, yOf(valueAt(data, r, c))),
                    QPointF(right, front.bottom()));
                const QColor colour = seriesColor(c);
                painter.setPen(QPen(colour.darker(160), 0.8));
                painter.setBrush(colour.lighter(125));
                painter.drawPolygon(QPolygonF { face.topLeft(), face.topRight(),
                    face.topRight() + depth, face.topLeft() + depth });
                painter.setBrush(colour.darker(135));
                painter.drawPolygon(QPolygonF { face.topLeft(), face.topLeft() + depth,
                    face.bottomLeft() + depth, face.bottomLeft() });
                painter.setBrush(colour);
                painter.drawRect(face);
            }
        }
    }

    painter.setPen(kAxisColour);
    painter.setFont(layout.nameFont);
    for (const NamePlace& place : namePlaces(layout, data))
        painter.drawText(place.rect, kWrappedNameFlags, place.text);
    painter.restore();
}

double legendHeight()
{
    return QFontMetricsF(legendFont()).height() + 12;
}

void paintLegend(QPainter& painter, const QRectF& rect, const QStringList& labels)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, Qt::white);
    const QFont font = legendFont();
    const QFontMetricsF fm(font, painter.device());
    painter.setFont(font);
    const double swatch = std::round(fm.height() * 0.7);
    const double space = 6;
    const double between = 20;
    double width = 0;
    for (const QString& label : labels)
        width += swatch + space + fm.horizontalAdvance(label) + between;
    width -= between;
    // Centred under the chart, the first quantity at the right.
    double x = std::round(rect.center().x() + width / 2);
    const double y = rect.top() + (rect.height() - fm.height()) / 2;
    for (int c = 0; c < labels.size(); ++c) {
        x -= swatch;
        painter.setPen(QPen(seriesColor(c).darker(150)));
        painter.setBrush(seriesColor(c));
        painter.drawRect(QRectF(x, std::round(y + (fm.height() - swatch) / 2), swatch, swatch));
        const double w = fm.horizontalAdvance(labels.at(c));
        x -= space + w;
        painter.setPen(kAxisColour);
        painter.drawText(
            QRectF(x, y, w + 1, fm.height()), Qt::AlignRight | Qt::AlignVCenter, labels.at(c));
        x -= between;
    }
    painter.restore();
}

SubjectsChart::SubjectsChart(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto* charts = new QWidget;
    m_stack = new QStackedLayout(charts);
    m_flatView = new QChartView;
    m_flatView->setRenderHint(QPainter::Antialiasing);
    m_flatView->setFrameShape(QFrame::NoFrame);
    // The chart places its subjects and axis itself; Qt must not mirror them.
    m_flatView->setLayoutDirection(Qt::LeftToRight);
    m_depthView = new DepthChartView(this);
    m_depthView->setObjectName(QStringLiteral("depthView"));
    m_stack->addWidget(m_flatView);
    m_stack->addWidget(m_depthView);
    m_legendView = new LegendView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(charts, 1);
    layout->addWidget(m_legendView);
    rebuild();
}

QSize SubjectsChart::minimumSizeHint() const
{
    // Room under each subject for the longest word of any name in the
    // smallest label font, besides the value axis and the margins; never
    // more than a laptop screen's width can give.
    QFont smallest = chartFont(9);
    smallest.setPointSizeF(kSmallestLabelSize);
    const QFontMetricsF metrics(smallest);
    double longestWord = 0;
    for (const QString& name : m_data.rowLabels)
        for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
    const double needed = m_data.rowCount() * (longestWord + 10) + 80;
    return { int(std::clamp(std::ceil(needed), 520.0, 1100.0)), 300 };
}

QStringList SubjectsChart::typeCaptions()
{
    return { QStringLiteral("رسم بياني مسطح"), QStringLiteral("رسم بياني ثلاثي الأبعاد"),
        QStringLiteral("رسم بياني دوائر"), QStringLiteral("رسم بياني خطي"),
        QStringLiteral("رسم بياني برجي"), QStringLiteral("رسم بياني خطي ثلاثي الأبعاد") };
}

std::optional<ChartType> SubjectsChart::typeForCaption(const QString& caption)
{
    static const ChartType types[] = { ChartType::Bars2D, ChartType::Bars3D, ChartType::Pie2D,
        ChartType::Lines2D, ChartType::Steps3D, ChartType::Lines3D };
    const int i = int(typeCaptions().indexOf(caption));
    if (i < 0)
        return std::nullopt;
    return types[i];
}

bool SubjectsChart::setChartTypeByCaption(const QString& caption)
{
    const auto type = typeForCaption(caption);
    if (!type)
        return false;
    setChartType(*type);
    return true;
}

void SubjectsChart::setChartType(ChartType type)
{
    m_type = type;
    rebuild();
}

void SubjectsChart::setData(const ChartData& data)
{
    m_data = data;
    updateGeometry();
    rebuild();
}

void SubjectsChart::showResult(const SubjectsResult& result)
{
    setData(result.chart());
}

void SubjectsChart::clearChart()
{
    setData(ChartData::empty());
}

void SubjectsChart::rebuild()
{
    m_legendView->update();
    if (isDepthType(m_type)) {
        m_stack->setCurrentWidget(m_depthView);
        m_depthView->update();
        return;
    }
    QChart* old = m_flatView->chart();
    m_flatView->setChart(buildFlatChart(m_data, m_type));
    delete old;
    m_stack->setCurrentWidget(m_flatView);
}

QImage SubjectsChart::renderChart(QSize size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The same parts as on screen: the chart over its legend.
    const double legend = std::ceil(legendHeight());
    const QRectF chartRect(0, 0, size.width(), size.height() - legend);
    paintLegend(painter, QRectF(0, chartRect.bottom(), size.width(), legend), m_data.columnLabels);
    if (isDepthType(m_type)) {
        paintDepthChart(painter, chartRect, m_data, m_type);
        return image;
    }
    QGraphicsScene scene;
    QChart* chart = buildFlatChart(m_data, m_type);
    scene.addItem(chart);
    chart->setGeometry(chartRect);
    chart->layout()->activate();
    scene.setSceneRect(chartRect);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, chartRect, scene.sceneRect());
    return image;
}

} // namespace analysis
