#pragma once

// The widest word of a table's paragraphs, measured as the word processor
// sets them: each piece of a word in the font of its run, the words broken
// where the word processor breaks lines. What the fitting (table_fit.h)
// measures a column by.

#include "core/platform/docx/formats.h"
#include "core/platform/docx/text_measure.h"

#include <QString>

#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace platform::docx {

// The font a run or a paragraph mark is set in: what its own formatting
// names, and the document's default font for the rest.
Font effectiveFont(pugi::xml_node rPr, const Font& defaults);
Font runFont(pugi::xml_node run, const Font& defaults);

// The widest word of some paragraphs, in points, the complex-script size it
// is set in, and the complex-script face of its last letters.
struct WidestWord
{
    double width = 0;
    double size = 0;
    QString face;
};

// Measures the words of paragraphs, each in the font of its runs; a word
// whose letters lie in runs of different fonts is measured piece by piece.
// The words are read as the document holds them, in UTF-8, and the faces of
// the document's default font are found once.
class WordMeter
{
public:
    WordMeter(const Font& defaults, TextMeasure& measure);

    // Widens `widest` to the paragraph's widest word.
    void measure(pugi::xml_node p, WidestWord& widest);

private:
    // A run in the font: a piece of a word in another font ends before it.
    void useFont(const Font& font, const TextMeasure::Faces& faces);
    void readText(const char* start);
    void endPiece();
    void endWord();

    const Font& m_defaults;
    TextMeasure& m_measure;
    const TextMeasure::Faces m_defaultFaces;
    Font m_runFont; // the font of the last run that names its own
    const Font* m_font = nullptr; // the font of the piece being read
    TextMeasure::Faces m_faces;
    WidestWord* m_widest = nullptr;
    double m_word = 0; // the pieces of the word read so far
    double m_wordSize = 0;
    std::string_view m_piece; // the letters of the piece while they lie in one text
    std::string m_joined; // its letters once they run on into the next text
};

} // namespace platform::docx
