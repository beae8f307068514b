#include "core/platform/docx/text_measure.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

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

bool isAscii(std::string_view word)
{
    return std::all_of(word.begin(), word.end(), [](char ch) { return (ch & 0x80) == 0; });
}

bool isDigits(std::string_view word)
{
    return !word.empty()
        && std::all_of(word.begin(), word.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

} // namespace

bool canMeasureText()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// A face's metrics and the words measured in it.
struct TextMeasure::Face
{
    explicit Face(const QFont& font)
        : metrics(font)
    {
        // A number is as wide as its count of digits says when the ten are
        // of one width (tabular figures, as every face the program offers
        // draws them): numbers of one length are shaped once.
        const double zero = metrics.horizontalAdvance(QStringLiteral("0"));
        const double all = metrics.horizontalAdvance(QStringLiteral("0123456789"));
        digit = std::abs(all - 10 * zero) < 1e-3 * kMeasuredPixels ? zero / kMeasuredPixels : 0;
    }
    QFontMetricsF metrics;
    Words words;
    double digit = 0; // at 1 point, when the digits are of one width
};

TextMeasure::TextMeasure()
{
    if (!canMeasureText())
        throw std::logic_error("text is measured only under a GUI application");
}

TextMeasure::~TextMeasure() = default;

QHash<QString, std::shared_ptr<TextMeasure::Face>>& TextMeasure::measuredFaces()
{
    thread_local QHash<QString, std::shared_ptr<Face>> measured;
    return measured;
}

TextMeasure::Face& TextMeasure::face(const QString& name)
{
    QHash<QString, std::shared_ptr<Face>>& measured = measuredFaces();
    auto known = measured.constFind(name);
    if (known == measured.constEnd()) {
        // A font outlives no application: the faces go with it.
        if (measured.isEmpty())
            qAddPostRoutine([] { measuredFaces().clear(); });
        QFont font(name);
        font.setPixelSize(kMeasuredPixels);
        font.setHintingPreference(QFont::PreferNoHinting);
        known = measured.insert(name, std::make_shared<Face>(font));
    }
    return **known;
}

TextMeasure::Word TextMeasure::measured(Face& face, std::string_view word)
{
    if (face.digit > 0 && isDigits(word))
        return { face.digit * double(word.size()), false };
    const auto known = face.words.find(word);
    if (known != face.words.end())
        return known->second;
    const QString text = QString::fromUtf8(word.data(), qsizetype(word.size()));
    const Word measured { face.metrics.horizontalAdvance(text) / kMeasuredPixels,
        !isAscii(word) && hasComplexScript(text) };
    face.words.emplace(word, measured);
    return measured;
}

TextMeasure::Faces TextMeasure::faces(const Font& font) const
{
    return { &face(font.complexName), &face(font.name), font.complexSize, font.size };
}

double TextMeasure::wordWidth(std::string_view word, const Faces& faces)
{
    const Word complex = measured(*faces.complex, word);
    double width = complex.width * faces.complexSize;
    if (!complex.complex)
        width = std::max(width, measured(*faces.latin, word).width * faces.size);
    return width;
}

double TextMeasure::wordWidth(const QString& word, const Font& font)
{
    const QByteArray utf8 = word.toUtf8();
    return wordWidth(std::string_view(utf8.constData(), size_t(utf8.size())), faces(font));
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

double TextMeasure::lineSpacing(const QString& face)
{
    const QFontMetricsF& metrics = TextMeasure::face(face).metrics;
    return (metrics.ascent() + metrics.descent()) / kMeasuredPixels;
}

} // namespace platform::docx
