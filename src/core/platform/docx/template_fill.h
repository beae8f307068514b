#pragma once

// Filling word-processor templates (.dotx, .docx): a template is read once and
// then gives any number of new documents in which placeholders, words such as
// "%الاسم%", are replaced by values.
//
// What a fill does:
//   - every occurrence of each placeholder is replaced, in the body, in tables,
//     in text boxes, in headers and footers, footnotes and endnotes, also where
//     the word processor split the placeholder across runs of different
//     formatting; the value takes the formatting of the run in which the
//     placeholder starts;
//   - placeholders are claimed in the order of the list: where two of them
//     overlap in the text, the earlier one wins;
//   - values go in literally and whole, whatever their length: a value that
//     holds "<", "&" or another placeholder's text stays that text;
//   - a value goes in on one line (common::printedOnOneLine()): a name, a
//     class, a subject or an entry of a list that a spreadsheet cell stored
//     over several lines reads on one line in every letter, as the program's
//     lists show it, and a value on one line already goes in as it is. Only a
//     value asked for with its lines (a text the user typed over several lines
//     on purpose) keeps them: a line break becomes a line break, a tab a tab;
//   - text that looks like a placeholder but is not in the list stays;
//   - a picture placeholder becomes the fill's picture, in line with the text,
//     or is taken out, its place left empty, when there is no picture at all;
//   - when the fill's picture has a size, every picture in line with the text
//     (those put in and those the template holds) gets that size and its
//     paragraph is centred;
//   - the result is a document (.docx), also when the template is a .dotx,
//     unless a template is asked for.

#include "core/common/error.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>

namespace platform::docx {

struct TemplateLimits;

// Raised when a template cannot be read (missing, damaged, not a Word
// document or template, past the reading limits) or a fill cannot be made;
// message() tells the user.
class FillError : public common::Error
{
public:
    using common::Error::Error;
    // A template past one of its TemplateLimits: "تعذر استعمال النموذج لأنه
    // كبير جدًا: " followed by `what`, which names what is too large and the
    // limit it went past in words the user knows.
    static FillError tooLarge(const QString& what);
    // A template file larger than limits.fileBytes.
    static FillError fileTooLarge(const TemplateLimits& limits);
    // A file that is no Word document or template, or one cut short or spoilt.
    static FillError damaged();
    bool isDamage() const { return m_damage; }

private:
    bool m_damage = false;
};

// What a template may cost to read and fill. Every template is a file a user
// hands the program, so a hostile one (a zip bomb, a flood of parts, tags or
// attributes) must be refused before it costs more than a few hundred MB or a
// few seconds. A school's letter templates, even with a scanned letterhead of
// tens of MB, many headers and footers and long tables, stay below every
// figure. Only the parts read as XML (the text and what the fill needs to
// read it) are unpacked here, and they have limits of their own; pictures
// and other parts are copied into the letters still packed, and are bounded
// by the package's total alone.
struct TemplateLimits
{
    qint64 fileBytes = 32ll * 1024 * 1024; // the template file itself
    int entries = 1000; // parts in the package
    qint64 partBytes = 16ll * 1024 * 1024; // one part read as XML, unpacked
    qint64 packageBytes = 64ll * 1024 * 1024; // all parts unpacked together
    // Unpacked to packed size of one part read as XML, for parts past
    // ratioFloor: XML packs 10 to 200 times, a zip bomb 1,000 times.
    qint64 ratio = 400;
    qint64 ratioFloor = 1024ll * 1024;
    qint64 tokenBytes = 4ll * 1024 * 1024; // one XML tag or text
    qint64 tags = 600000; // XML tags of the parts read, together
    qint64 attributes = 1200000; // and their attributes
    qint64 letterBytes = 64ll * 1024 * 1024; // the filled text of one letter
};

struct Replacement
{
    QString placeholder; // the literal word, percent signs included
    // Put in literally, on one line unless keepsLines; unused for a picture.
    // It stays here as given: the fill makes the line.
    QString value;
    bool isPicture = false;
    bool keepsLines = false;

    // The value on one line: every value but a typed text of several lines.
    static Replacement text(const QString& placeholder, const QString& value)
    {
        return { placeholder, value, false, false };
    }
    // The value with its line breaks and tabs: for a text the user typed
    // over several lines on purpose, such as a letter's notes.
    static Replacement lines(const QString& placeholder, const QString& value)
    {
        return { placeholder, value, false, true };
    }
    static Replacement picture(const QString& placeholder)
    {
        return { placeholder, {}, true, false };
    }
};

struct FillPicture
{
    QByteArray bytes; // a PNG, JPEG, GIF or BMP file
    // Points. When valid, every in-line picture of the document's text and
    // every picture put in (wherever its placeholder stands) is given this
    // size and its paragraph centred, while a header's or footer's own
    // pictures keep theirs; otherwise pictures put in take their natural size
    // at 96 dots per inch and the template's own keep theirs.
    QSizeF size;
    // No picture was ever given (a school that has not chosen its logo): the
    // picture placeholders are taken out and their place left empty. Without
    // it, a picture placeholder whose bytes are no picture fails the fill.
    bool absent = false;
};

enum class Output
{
    Document, // .docx
    Template // .dotx: opened by the word processor as a new, unsaved document
};

class TemplateFill
{
public:
    // Throws FillError when the file is missing, is no Word document or
    // template, or is past the limits (then before it is read whole).
    static TemplateFill load(const QString& path, const TemplateLimits& limits = {});
    static TemplateFill fromBytes(const QByteArray& bytes, const TemplateLimits& limits = {});

    // The bytes of a new document filled with the replacements. Throws
    // FillError when a picture placeholder occurs in the template and the
    // picture, not absent, is no picture, or when the letter would be past
    // the limits. Time and memory grow in step with the template's size and
    // the number of placeholders, wherever they stand.
    QByteArray fill(const QList<Replacement>& replacements, const FillPicture& picture = {},
        Output output = Output::Document) const;

    // The visible text of the main document with its paragraphs joined by
    // "\n" (for checks and for telling an empty template).
    QString bodyText() const;

    TemplateFill(const TemplateFill&) = default;
    TemplateFill& operator=(const TemplateFill&) = default;
    ~TemplateFill();

    struct Data;

private:
    explicit TemplateFill(std::shared_ptr<Data> data);
    std::shared_ptr<Data> d;
};

} // namespace platform::docx
