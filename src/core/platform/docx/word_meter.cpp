/*
 * Finds the widest word of a paragraph by walking its runs in order and reading their text.
 * effectiveFont and runFont resolve a run's font against the defaults, and measure keeps the
 * current font. readText splits text at blanks, endPiece measures the letters gathered in one font
 * through TextMeasure, and endWord adds the pieces into a word and widens the WidestWord passed to
 * measure. A word's letters may span several runs and texts, so state carries from one text to the
 * next until a blank or a non-text item ends the word.
 */
#include "core/platform/docx/word_meter.h"

#include "core/platform/docx/word_xml.h"

#include <algorithm>
#include <utility>

namespace platform::docx {

namespace {

// Bold and colour are not compared, so runs that differ only in them keep one piece and are
// measured together.
bool sameFaceAndSize(const Font& a, const Font& b)
{
    return a.name == b.name && a.size == b.size && a.complexName == b.complexName
        && a.complexSize == b.complexSize;
}

// The word processor breaks lines at the plain blanks; a no-break space joins
// the words on either side.
bool breaksWords(char ch)
{
    // Compared byte by byte on UTF-8: each byte of a multi-byte letter has its high bit set and
    // never matches, so only these ASCII blanks break words.
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

} // namespace

// Sizes are stored in half points, so a w:val of 24 gives 12 points; an empty font name attribute
// keeps the default's name.
Font effectiveFont(pugi::xml_node rPr, const Font& defaults)
{
    Font font = defaults;
    const pugi::xml_node fonts = rPr.child("w:rFonts");
    if (const char* latin = fonts.attribute("w:ascii").as_string(); *latin)
        font.name = QString::fromUtf8(latin);
    if (const char* complex = fonts.attribute("w:cs").as_string(); *complex)
        font.complexName = QString::fromUtf8(complex);
    if (const pugi::xml_node size = rPr.child("w:sz"))
        font.size = size.attribute("w:val").as_int() / 2.0;
    if (const pugi::xml_node size = rPr.child("w:szCs"))
        font.complexSize = size.attribute("w:val").as_int() / 2.0;
    return font;
}

Font runFont(pugi::xml_node run, const Font& defaults)
{
    const pugi::xml_node rPr = run.child("w:rPr");
    return rPr ? effectiveFont(rPr, defaults) : defaults;
}

WordMeter::WordMeter(const Font& defaults, TextMeasure& measure)
    : m_defaults(defaults)
    , m_measure(measure)
    , m_defaultFaces(measure.faces(defaults))
{
}

void WordMeter::measure(pugi::xml_node p, WidestWord& widest)
{
    m_widest = &widest;
    // m_font is cleared so the first run of each paragraph always takes its font afresh, even one
    // equal to the last paragraph's.
    m_font = nullptr;
    for (pugi::xml_node run = firstElement(p, "w:r"); run; run = nextElement(run, "w:r")) {
        // A run's properties come first in it.
        pugi::xml_node item = run.first_child();
        if (item && isElement(item, "w:rPr")) {
            // The font is stored and its faces looked up only when face or size changes; a run
            // repeating them keeps the piece going, so its letters are measured together with the
            // previous run's.
            if (Font font = effectiveFont(item, m_defaults);
                !m_font || !sameFaceAndSize(font, *m_font)) {
                endPiece();
                m_runFont = std::move(font);
                m_font = &m_runFont;
                m_faces = m_measure.faces(m_runFont);
            }
            item = item.next_sibling();
        } else {
            useFont(m_defaults, m_defaultFaces);
        }
        for (; item; item = item.next_sibling()) {
            if (isElement(item, "w:t"))
                readText(item.child_value());
            else
                endWord(); // a line break, a tab, a picture: no word goes on across it
        }
    }
    // The paragraph's end closes its last word, which a text ending without a blank leaves open.
    endWord();
}

void WordMeter::useFont(const Font& font, const TextMeasure::Faces& faces)
{
    if (m_font == &font)
        return;
    if (m_font && !sameFaceAndSize(font, *m_font))
        endPiece();
    m_font = &font;
    m_faces = faces;
}

void WordMeter::readText(const char* start)
{
    // m_piece views the previous text's own characters; letters from another text would not follow
    // them in memory, so they are copied into m_joined first. For "ab" then "cd" in one font,
    // m_joined becomes "abcd", measured once as one string.
    if (!m_piece.empty()) {
        m_joined.append(m_piece);
        m_piece = {};
    }
    for (const char* ch = start;; ++ch) {
        if (*ch != '\0' && !breaksWords(*ch))
            continue;
        const std::string_view letters(start, size_t(ch - start));
        if (m_joined.empty())
            m_piece = letters;
        else
            m_joined.append(letters);
        // At the text's end the letters stay open: the word may go on in the next text or run.
        if (*ch == '\0')
            return;
        // Two blanks in a row end an empty word, which endPiece skips and which widens nothing.
        endWord();
        start = ch + 1;
    }
}

void WordMeter::endPiece()
{
    const std::string_view letters = m_joined.empty() ? m_piece : std::string_view(m_joined);
    if (letters.empty())
        return;
    m_word += m_measure.wordWidth(letters, m_faces);
    // The word records the largest complex-script size among its pieces.
    m_wordSize = std::max(m_wordSize, m_faces.complexSize);
    m_piece = {};
    m_joined.clear();
}

void WordMeter::endWord()
{
    endPiece();
    // Only a strictly wider word replaces the widest, so of equal widths the first met stays; the
    // face is that of the word's last piece.
    if (m_word > m_widest->width)
        *m_widest = { m_word, m_wordSize, m_font ? m_font->complexName : QString() };
    m_word = 0;
    m_wordSize = 0;
}

} // namespace platform::docx
