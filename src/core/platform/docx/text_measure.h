#pragma once

// Lengths of text as the word processor sets it, read from the installed
// fonts' own metrics: the width of a word, the height of a line, the lines a
// text takes in a given width. The one place the document layer and the
// documents built on it measure text.

#include "core/platform/docx/document.h"

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QString>

namespace platform::docx {

// Whether the running program can read fonts (a Qt application with a GUI):
// without one nothing is measured, and what measures keeps things as they are.
bool canMeasureText();

class TextMeasure
{
public:
    // The width in points of a word. A word in Arabic (or any script but
    // Latin) is measured in the complex-script face and size; any other in
    // the wider of the two, since the word processor may draw digits and
    // signs in either. The font names both faces and sizes.
    double wordWidth(const QString& word, const Font& font);

    // The height in points of each line the text takes when laid out in
    // `width` points, broken between words (inside a word only where a word
    // is wider than the line), in the face at the size. "\n" starts a line.
    QList<double> lineHeights(const QString& text, const QString& face, double size, double width);

    // The height in points of one line of text in the face at the size.
    double lineHeight(const QString& face, double size);

private:
    double faceWidth(const QString& face, const QString& word);

    QHash<QString, QFontMetricsF> m_faces;
    QHash<QString, QHash<QString, double>> m_widths; // by face, then word, at 1 point
};

} // namespace platform::docx
