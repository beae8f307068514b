#include "core/platform/docx/text_picture.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace platform::docx {

namespace {

// As fine as a laser printer prints.
constexpr double kDotsPerInch = 600;
// The face's metrics are read this many pixels high, then scaled.
constexpr int kMetricsPixels = 1000;
constexpr double kDotsPerPoint = kDotsPerInch / 72;

} // namespace

TextPicture turnedTextPicture(const QStringList& lines, const Font& font, double size)
{
    // Laid out on a device of the picture's own resolution, lengths come out
    // in its dots.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMetre = int(std::lround(kDotsPerInch / 0.0254));
    device.setDotsPerMeterX(dotsPerMetre);
    device.setDotsPerMeterY(dotsPerMetre);
    QFont face(font.complexName.isEmpty() ? QStringLiteral("Arial") : font.complexName);
    face.setHintingPreference(QFont::PreferNoHinting);
    face.setBold(font.bold.value_or(false));
    // Each line takes the height of the face's letters at the size, unrounded
    // (measured as TextMeasure::lineSpacing does), its baseline where they
    // put it.
    QFont large = face;
    large.setPixelSize(kMetricsPixels);
    const QFontMetricsF metrics(large);
    const double scale = size * kDotsPerPoint / kMetricsPixels;
    const double ascent = metrics.ascent() * scale;
    const double lineHeight = (metrics.ascent() + metrics.descent()) * scale;
    face.setPointSizeF(size);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);

    std::vector<std::unique_ptr<QTextLayout>> layouts;
    double longest = 0;
    double height = 0;
    for (const QString& text : lines) {
        auto layout = std::make_unique<QTextLayout>(text, face, &device);
        layout->setTextOption(option);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setNumColumns(int(text.size()));
        layout->endLayout();
        longest = std::max(longest, line.naturalTextWidth());
        height += lineHeight;
        layouts.push_back(std::move(layout));
    }
    const double endRoom = kTurnedTextEndRoom * kDotsPerPoint;
    const int length = int(std::ceil(longest + 2 * endRoom));
    const int across = std::max(1, int(std::ceil(height)));

    // Drawn along the picture's height, from its foot up.
    QImage picture(across, length, QImage::Format_ARGB32_Premultiplied);
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(font.colour.isValid() ? font.colour : QColor(Qt::black));
    painter.translate(0, length);
    painter.rotate(-90);
    double top = 0;
    for (const auto& layout : layouts) {
        const QTextLine line = layout->lineAt(0);
        layout->draw(&painter,
            QPointF((length - line.naturalTextWidth()) / 2, top + ascent - line.ascent()));
        top += lineHeight;
    }
    painter.end();

    TextPicture turned;
    QBuffer buffer(&turned.png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    turned.size = QSizeF(across / kDotsPerPoint, length / kDotsPerPoint);
    return turned;
}

} // namespace platform::docx
