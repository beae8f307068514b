#pragma once

// Lengths of text as the word processor sets it, read from the installed
// fonts' own metrics: the width of a word, the height of a line, the lines a
// text takes in a given width. The one place the document layer and the
// documents built on it measure text.

#include "core/platform/docx/formats.h"

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::docx {

// Whether the running program can read fonts (a Qt application with a GUI,
// as the program runs).
bool canMeasureText();

class TextMeasure
{
public:
    // Fonts are read through the running application: without a GUI one
    // (canMeasureText()) this throws std::logic_error rather than measure
    // nothing.
    TextMeasure();
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // The width in points of a word. A word in Arabic (or any script but
    // Latin) is measured in the complex-script face and size; any other in
    // the wider of the two, since the word processor may draw digits and
    // signs in either. The font names both faces and sizes.
    double wordWidth(const QString& word, const Font& font);
    // The same for a word given in UTF-8, as a document holds it, in a font
    // whose faces were found once (faces()) for all the words set in it. Each
    // word is shaped once in each face, however often it is asked for.
    struct Face;
    struct Faces
    {
        Face* complex = nullptr;
        Face* latin = nullptr;
        double complexSize = 0;
        double size = 0;
    };
    Faces faces(const Font& font) const;
    double wordWidth(std::string_view word, const Faces& faces);

    // The height in points of each line the text takes when laid out in
    // `width` points, broken between words (inside a word only where a word
    // is wider than the line), in the face at the size. "\n" starts a line.
    QList<double> lineHeights(const QString& text, const QString& face, double size, double width);

    // The height in points of one line of text in the face at the size.
    double lineHeight(const QString& face, double size);
    // The height of the face's letters at 1 point, from the top of the
    // highest to the foot of the lowest, to be scaled to any size: the room
    // a line of it takes across when turned (text_picture.h).
    double lineSpacing(const QString& face);

private:
    struct WordHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view word) const
        {
            return std::hash<std::string_view> {}(word);
        }
    };
    // A word's width at 1 point, and whether it holds a letter of a complex
    // script.
    struct Word
    {
        double width = 0;
        bool complex = false;
    };
    using Words = std::unordered_map<std::string, Word, WordHash, std::equal_to<>>;

    static Face& face(const QString& name);
    static Word measured(Face& face, std::string_view word);

    // The faces measured so far, and their words, kept for the whole run of
    // the program (of its thread): the installed fonts do not change while it
    // runs, and a report made again needs no word shaped again.
    static QHash<QString, std::shared_ptr<Face>>& measuredFaces();
};

} // namespace platform::docx
