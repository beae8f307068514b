#pragma once
// Whether a piece of a message reads in place where a message box draws it:
// the box lays its text out as one right-to-left paragraph with a
// line break at each '\n'.

#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <optional>

namespace testing {

// Empty when text[from, to) is drawn on one line, each of its characters to
// the right of the one before, and no character of the rest of its line
// between them; otherwise which character stands out of place. Invisible
// format marks (the isolates themselves) have no place and are passed over.
inline QString outOfPlace(const QString& text, const QFont& font, int from, int to)
{
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(100000);
    layout.endLayout();

    const auto placeOf = [&](int i) -> std::optional<qreal> {
        if (text.at(i).category() == QChar::Other_Format)
            return std::nullopt;
        std::optional<qreal> place;
        for (const QGlyphRun& run : layout.glyphRuns(i, 1)) {
            for (const QPointF& glyph : run.positions())
                place = place ? std::min(*place, glyph.x()) : glyph.x();
        }
        return place;
    };
    const auto describe = [&](int i) {
        return QStringLiteral("'%1' at %2 in: %3").arg(text.at(i)).arg(i).arg(text);
    };

    const int lineOfPiece = layout.lineForTextPosition(from).lineNumber();
    std::optional<qreal> left;
    std::optional<qreal> right;
    for (int i = from; i < to; ++i) {
        const std::optional<qreal> place = placeOf(i);
        if (!place)
            continue;
        if (layout.lineForTextPosition(i).lineNumber() != lineOfPiece || (right && *place < *right))
            return describe(i);
        left = left ? left : place;
        right = place;
    }
    if (!left)
        return QStringLiteral("nothing of the piece is drawn in: ") + text;
    const QTextLine line = layout.lineAt(lineOfPiece);
    for (int i = line.textStart(); i < line.textStart() + line.textLength(); ++i) {
        if (i >= from && i < to)
            continue;
        const std::optional<qreal> place = placeOf(i);
        if (place && *place > *left && *place < *right)
            return describe(i);
    }
    return {};
}

} // namespace testing
