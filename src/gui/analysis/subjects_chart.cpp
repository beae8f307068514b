#include "analysis/subjects_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedLayout>
#include <QTextDocument>
#include <QTextOption>
#include <QValueAxis>
#include <cmath>

namespace analysis {

namespace {

// Draws the three-dimensional types on screen.
class DepthChartView : public QWidget
{
public:
    explicit DepthChartView(const SubjectsChart* owner)
        : m_owner(owner)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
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

QValueAxis* valueAxis(const ChartData& data)
{
    const auto [top, step] = niceScale(maxValue(data));
    auto* axis = new QValueAxis;
    axis->setRange(0, top);
    axis->setTickCount(int(std::lround(top / step)) + 1);
    axis->setLabelFormat(QStringLiteral("%g"));
    return axis;
}

QFont chartFont(int pointSize, bool bold = false)
{
    QFont f;
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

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

QList<PieCell> pieCells(const QRectF& area, int count, const QFontMetricsF& nameMetrics)
{
    QList<PieCell> cells;
    if (count <= 0)
        return cells;
    // As many columns as make the cells closest to square.
    int across = 1;
    double best = -1;
    const double nameHeight = 2 * nameMetrics.lineSpacing() + 4;
    for (int a = 1; a <= count; ++a) {
        const int down = (count + a - 1) / a;
        const double r = std::min(area.width() / a, area.height() / down - nameHeight) / 2;
        if (r > best) {
            best = r;
            across = a;
        }
    }
    const int down = (count + across - 1) / across;
    const double cellWidth = area.width() / across;
    const double cellHeight = area.height() / down;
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
    chart->setFont(chartFont(10));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(chartFont(10));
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
                const double v = data.values.value(r).value(c);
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
        // The legend names the quantities once, with the first pie's slices.
        for (int i = 0; i < pies.size(); ++i) {
            const auto markers = chart->legend()->markers(pies.at(i));
            for (int m = 0; m < markers.size(); ++m) {
                markers.at(m)->setLabel(data.columnLabels.value(m));
                markers.at(m)->setVisible(i == 0);
            }
        }
        const QFont nameFont = chartFont(10, true);
        QList<QGraphicsTextItem*> names;
        for (QPieSeries* pie : pies) {
            auto* name = new QGraphicsTextItem(chart);
            name->setFont(nameFont);
            name->setPlainText(pie->name());
            QTextOption centred(Qt::AlignHCenter);
            centred.setTextDirection(Qt::RightToLeft);
            centred.setWrapMode(QTextOption::WordWrap);
            name->document()->setDefaultTextOption(centred);
            names << name;
        }
        QObject::connect(
            chart, &QChart::plotAreaChanged, chart, [pies, names, nameFont](const QRectF& area) {
                const QList<PieCell> cells
                    = pieCells(area, int(pies.size()), QFontMetricsF(nameFont));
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

    auto* categories = new QBarCategoryAxis;
    categories->append(data.rowLabels);
    categories->setLabelsFont(chartFont(9));
    // Long subject names go on more lines, fitted to the room each subject
    // has once the plot area is known, rather than being cut short.
    categories->setTruncateLabels(false);
    QObject::connect(chart, &QChart::plotAreaChanged, categories,
        [categories, labels = data.rowLabels](const QRectF& area) {
            const double room = labels.isEmpty() ? area.width() : area.width() / labels.size();
            const QFontMetricsF metrics(categories->labelsFont());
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
    chart->addAxis(values, Qt::AlignLeft);

    if (type == ChartType::Lines2D) {
        for (int c = 0; c < data.columnCount(); ++c) {
            auto* line = new QLineSeries;
            line->setName(data.columnLabels.at(c));
            line->setPen(QPen(seriesColor(c), 2.5));
            line->setPointsVisible(true);
            for (int r = 0; r < data.rowCount(); ++r)
                line->append(r, data.values.value(r).value(c));
            chart->addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(values);
        }
        return chart;
    }

    auto* bars = new QBarSeries;
    for (int c = 0; c < data.columnCount(); ++c) {
        auto* set = new QBarSet(data.columnLabels.at(c));
        set->setBrush(seriesColor(c));
        set->setPen(QPen(seriesColor(c).darker(130)));
        for (int r = 0; r < data.rowCount(); ++r)
            *set << data.values.value(r).value(c);
        bars->append(set);
    }
    chart->addSeries(bars);
    bars->attachAxis(categories);
    bars->attachAxis(values);
    return chart;
}

void paintDepthChart(QPainter& painter, const QRectF& rect, const ChartData& data, ChartType type)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, Qt::white);

    const QFont labelFont = chartFont(9);
    const QFontMetricsF fm(labelFont, painter.device());
    const int rows = data.rowCount();
    const int series = std::max(1, data.columnCount());

    // Room for the value labels on the left, the subject names and the
    // legend below.
    const double legendHeight = fm.height() + 12;
    const double namesHeight = 3 * fm.height() + 8;
    const QRectF plot = rect.adjusted(
        fm.horizontalAdvance(QStringLiteral("0000")) + 14, 12, -12, -(legendHeight + namesHeight));
    if (plot.width() < 20 || plot.height() < 20) {
        painter.restore();
        return;
    }

    // Oblique projection: the depth runs up and to the right.
    const double depthLength = std::min(plot.width(), plot.height()) * 0.28;
    const QPointF depth(depthLength * std::cos(M_PI / 5), -depthLength * std::sin(M_PI / 5));
    const QRectF front(
        plot.left(), plot.top() - depth.y(), plot.width() - depth.x(), plot.height() + depth.y());
    const auto [top, step] = niceScale(maxValue(data));
    auto yOf = [&](double v) { return front.bottom() - v / top * front.height(); };

    // Walls and floor, with the value grid drawn on the back and side walls.
    const QColor wall(0xf1, 0xf4, 0xf8);
    const QPen gridPen(QColor(0xb8, 0xc2, 0xcc), 1);
    QPolygonF back { front.topLeft() + depth, front.topRight() + depth, front.bottomRight() + depth,
        front.bottomLeft() + depth };
    QPolygonF side { front.topLeft(), front.topLeft() + depth, front.bottomLeft() + depth,
        front.bottomLeft() };
    QPolygonF floor { front.bottomLeft(), front.bottomRight(), front.bottomRight() + depth,
        front.bottomLeft() + depth };
    painter.setPen(gridPen);
    painter.setBrush(wall);
    painter.drawPolygon(back);
    painter.setBrush(wall.darker(104));
    painter.drawPolygon(side);
    painter.setBrush(wall.darker(110));
    painter.drawPolygon(floor);
    painter.setFont(labelFont);
    for (double v = 0; v <= top + 1e-9; v += step) {
        const QPointF left(front.left(), yOf(v));
        painter.setPen(gridPen);
        painter.drawLine(left, left + depth);
        painter.drawLine(left + depth, QPointF(front.right(), left.y()) + depth);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(rect.left(), left.y() - fm.height() / 2,
                             front.left() - rect.left() - 6, fm.height()),
            Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute, QString::number(v));
    }

    const double cell = rows > 0 ? front.width() / rows : front.width();
    const QPointF slot = depth / series;
    auto faces = [&](const QRectF& face, const QPointF& offset, const QPointF& d, const QColor& c) {
        const QRectF f = face.translated(offset);
        painter.setPen(QPen(c.darker(160), 0.8));
        painter.setBrush(c.lighter(125));
        painter.drawPolygon(
            QPolygonF { f.topLeft(), f.topRight(), f.topRight() + d, f.topLeft() + d });
        painter.setBrush(c.darker(135));
        painter.drawPolygon(
            QPolygonF { f.topRight(), f.bottomRight(), f.bottomRight() + d, f.topRight() + d });
        painter.setBrush(c);
        painter.drawRect(f);
    };

    // Back to front, so that nearer series hide what lies behind them; in a
    // series from left to right, so each block covers its left neighbour's side.
    for (int s = data.columnCount() - 1; s >= 0; --s) {
        const QColor colour = seriesColor(s);
        const QPointF offset = slot * (s + 0.15);
        const QPointF d = slot * 0.7;
        if (type == ChartType::Lines3D) {
            for (int r = 0; r + 1 < rows; ++r) {
                const QPointF a(front.left() + cell * (r + 0.5), yOf(data.values[r].value(s)));
                const QPointF b(front.left() + cell * (r + 1.5), yOf(data.values[r + 1].value(s)));
                const QColor shade = b.y() < a.y() ? colour.lighter(115) : colour.darker(115);
                painter.setPen(QPen(colour.darker(170), 1));
                painter.setBrush(shade);
                painter.drawPolygon(
                    QPolygonF { a + offset, b + offset, b + offset + d, a + offset + d });
            }
            if (rows == 1) {
                const QPointF a(front.left() + cell * 0.5, yOf(data.values[0].value(s)));
                painter.setPen(QPen(colour.darker(150), 3));
                painter.drawLine(a + offset, a + offset + d);
            }
            continue;
        }
        for (int r = 0; r < rows; ++r) {
            const double v = data.values[r].value(s);
            const double width = type == ChartType::Steps3D ? cell : cell * 0.55;
            const double left = front.left() + cell * r + (cell - width) / 2;
            faces(QRectF(QPointF(left, yOf(v)), QPointF(left + width, front.bottom())), offset, d,
                colour);
        }
    }

    // Subject names under the front edge, three lines at most.
    painter.setPen(Qt::black);
    for (int r = 0; r < rows; ++r) {
        const QRectF box(front.left() + cell * r, front.bottom() + 4, cell, namesHeight - 4);
        painter.drawText(
            box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, data.rowLabels.at(r));
    }

    // The legend: one swatch per counted quantity, centred under the chart.
    const double swatch = fm.height() * 0.8;
    double legendWidth = 0;
    for (const QString& label : data.columnLabels)
        legendWidth += swatch + 6 + fm.horizontalAdvance(label) + 18;
    double x = rect.center().x() + legendWidth / 2;
    const double y = rect.bottom() - legendHeight + 4;
    for (int c = 0; c < data.columnCount(); ++c) {
        // Right to left, as the window reads.
        const QString label = data.columnLabels.at(c);
        x -= swatch;
        painter.setPen(QPen(seriesColor(c).darker(150)));
        painter.setBrush(seriesColor(c));
        painter.drawRect(QRectF(x, y + (fm.height() - swatch) / 2, swatch, swatch));
        const double w = fm.horizontalAdvance(label);
        x -= 6 + w;
        painter.setPen(Qt::black);
        painter.drawText(
            QRectF(x, y, w + 1, fm.height()), Qt::AlignRight | Qt::AlignVCenter, label);
        x -= 18;
    }
    painter.restore();
}

SubjectsChart::SubjectsChart(QWidget* parent)
    : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_flatView = new QChartView;
    m_flatView->setRenderHint(QPainter::Antialiasing);
    // The chart's own axes read left to right whatever the window's direction.
    m_flatView->setLayoutDirection(Qt::LeftToRight);
    m_depthView = new DepthChartView(this);
    m_stack->addWidget(m_flatView);
    m_stack->addWidget(m_depthView);
    rebuild();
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
    rebuild();
}

void SubjectsChart::clearChart()
{
    setData(ChartData::empty());
}

void SubjectsChart::rebuild()
{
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
    if (isDepthType(m_type)) {
        paintDepthChart(painter, QRectF(QPointF(0, 0), QSizeF(size)), m_data, m_type);
        return image;
    }
    QGraphicsScene scene;
    QChart* chart = buildFlatChart(m_data, m_type);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    chart->layout()->activate();
    scene.setSceneRect(chart->geometry());
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), scene.sceneRect());
    return image;
}

} // namespace analysis
