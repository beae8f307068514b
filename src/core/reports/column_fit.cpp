#include "core/reports/column_fit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace reports {

using namespace platform::docx;

namespace {

// Fonts are measured this many pixels high and unhinted, then scaled: at that
// size the advances are the font's own, as the word processor lays text out,
// not rounded to a screen's pixels.
constexpr int kMeasuredPixels = 1000;
// Below this a size is no size at all (font sizes are stored in half points).
constexpr double kSmallestFontSize = 1;

// The largest size in half points not above `size`.
double halfPoints(double size)
{
    return std::floor(size * 2 + 1e-6) / 2;
}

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

ColumnFit fitColumn(double widestWord, double columnWidth, double size)
{
    const auto room
        = [&](double sideMargin) { return (columnWidth - 2 * sideMargin) * kWordWidthShare; };
    if (widestWord <= room(kDefaultCellSideMargin) || size <= 0)
        return { size };
    const double least = std::min(size, kLeastColumnFontSize);
    const double smaller = halfPoints(size * room(kDefaultCellSideMargin) / widestWord);
    if (smaller >= least)
        return { smaller };

    // At the least size the word needs more of the column than its margins
    // leave: the margins give way, to the twip.
    const double widestAtLeast = widestWord * least / size;
    const double margin = std::floor((columnWidth - widestAtLeast / kWordWidthShare) / 2 * 20) / 20;
    if (margin >= kNarrowestCellSideMargin)
        return { least, margin };

    // A whole word in small print rather than a word in two pieces.
    return { std::max(
                 kSmallestFontSize, halfPoints(size * room(kNarrowestCellSideMargin) / widestWord)),
        kNarrowestCellSideMargin };
}

namespace {

// The widths of words in points, set in a font's complex-script or Latin
// face and size.
class WordWidths
{
public:
    explicit WordWidths(const Font& font)
        : m_complex(measuredFont(font.complexName))
        , m_complexSize(font.complexSize)
        , m_latin(measuredFont(font.name))
        , m_latinSize(font.size)
    {
    }

    double width(const QString& word)
    {
        const auto known = m_widths.constFind(word);
        if (known != m_widths.constEnd())
            return *known;
        double width = m_complex.horizontalAdvance(word) * m_complexSize / kMeasuredPixels;
        if (!hasComplexScript(word))
            width
                = std::max(width, m_latin.horizontalAdvance(word) * m_latinSize / kMeasuredPixels);
        m_widths.insert(word, width);
        return width;
    }

private:
    static QFont measuredFont(const QString& face)
    {
        QFont font(face);
        font.setPixelSize(kMeasuredPixels);
        font.setHintingPreference(QFont::PreferNoHinting);
        return font;
    }

    QFontMetricsF m_complex;
    double m_complexSize;
    QFontMetricsF m_latin;
    double m_latinSize;
    QHash<QString, double> m_widths;
};

} // namespace

void fitWordsToColumns(Table& table, const Font& font)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !(font.complexSize > 0)
        || !(font.size > 0))
        return;
    // Lines break at the plain blanks (without Unicode properties "\s" takes
    // no no-break space, which joins the words on either side).
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    WordWidths words(font);
    for (int c = 0; c < table.columnCount(); ++c) {
        QList<Cell> cells;
        double widest = 0;
        for (int r = 0; r < table.rowCount(); ++r) {
            const Cell cell = table.cell(r, c);
            if (cell.columnSpan() != 1)
                continue;
            cells << cell;
            for (const QString& word : cell.text().split(blanks, Qt::SkipEmptyParts))
                widest = std::max(widest, words.width(word));
        }
        const ColumnFit fit = fitColumn(widest, table.columnWidth(c), font.complexSize);
        if (fit.size >= font.complexSize && fit.sideMargin >= kDefaultCellSideMargin)
            continue;
        Font smaller;
        smaller.complexSize = fit.size;
        smaller.size
            = std::max(kSmallestFontSize, halfPoints(font.size * fit.size / font.complexSize));
        for (Cell& cell : cells) {
            cell.setFont(smaller);
            if (fit.sideMargin < kDefaultCellSideMargin)
                cell.setSideMargins(fit.sideMargin);
        }
    }
}

} // namespace reports
