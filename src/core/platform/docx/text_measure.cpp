#include "core/platform/docx/text_measure.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QTextLayout>

namespace platform::docx {

namespace {

// Fonts are measured this many pixels high and unhinted, then scaled: at that
// size the advances are the font's own, as the word processor lays text out,
// not rounded to a screen's pixels.
constexpr int kMeasuredPixels = 1000;

bool hasComplexScript(const QString& word)
{
    for (const QChar ch : word) {
        const QChar::Script script = ch.script();
        if (script != QChar::Script_Latin && script != QChar::Script_Common
            && script != QChar::Script_Inherited)
            return true;
    }
    return false;
}

} // namespace

bool canMeasureText()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

double TextMeasure::faceWidth(const QString& face, const QString& word)
{
    QHash<QString, double>& widths = m_widths[face];
    const auto known = widths.constFind(word);
    if (known != widths.constEnd())
        return *known;
    auto metrics = m_faces.constFind(face);
    if (metrics == m_faces.constEnd()) {
        QFont font(face);
        font.setPixelSize(kMeasuredPixels);
        font.setHintingPreference(QFont::PreferNoHinting);
        metrics = m_faces.insert(face, QFontMetricsF(font));
    }
    const double width = metrics->horizontalAdvance(word) / kMeasuredPixels;
    widths.insert(word, width);
    return width;
}

double TextMeasure::wordWidth(const QString& word, const Font& font)
{
    double width = faceWidth(font.complexName, word) * font.complexSize;
    if (!hasComplexScript(word))
        width = std::max(width, faceWidth(font.name, word) * font.size);
    return width;
}

QList<double> TextMeasure::lineHeights(
    const QString& text, const QString& face, double size, double width)
{
    QFont font(face.isEmpty() ? QStringLiteral("Arial") : face);
    font.setPointSizeF(size);
    // Measured on a device of 72 dots per inch, lengths come out in points.
    QImage pointDevice(1, 1, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(72 / 0.0254);
    pointDevice.setDotsPerMeterX(dotsPerMetre);
    pointDevice.setDotsPerMeterY(dotsPerMetre);
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, font, &pointDevice);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<double> heights;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        heights << line.height();
    }
    layout.endLayout();
    return heights;
}

double TextMeasure::lineHeight(const QString& face, double size)
{
    return lineHeights(QStringLiteral("x"), face, size, 1e6).value(0);
}

} // namespace platform::docx
