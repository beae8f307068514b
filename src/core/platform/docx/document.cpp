/*
 * Builds a .docx document in memory behind a pointer to shared DocumentData. The constructor makes
 * the w:document root with its namespace prefixes and keeps its w:body. Each Paragraph and Table
 * handle is made from that data and one XML node in it. Appends go through
 * DocumentData::appendToBody, so paragraphs and tables land at the body's end in call order.
 * Lookups by index walk the body's direct children of one element name on every call, and fitting
 * and saving hand the whole data to fitTablesOf and writePackage.
 */
#include "core/platform/docx/document.h"

#include "core/platform/docx/document_data.h"
#include "core/platform/docx/package_writer.h"
#include "core/platform/docx/table_fit.h"
#include "core/platform/docx/word_xml.h"

#include <QtGlobal>

#include <stdexcept>

namespace platform::docx {

Document::Document(bool rightToLeft)
    : d(std::make_unique<detail::DocumentData>())
{
    // The direction is stored both as the document's flag and in the default paragraph format,
    // which setDefaultParagraphFormat never overwrites.
    d->rightToLeft = rightToLeft;
    d->defaultFormat.rightToLeft = rightToLeft;
    pugi::xml_node root = d->xml.append_child("w:document");
    // The root declares every prefix this layer writes (w, r, wp, a, pic), so paragraphs, tables
    // and drawings appended later can use them.
    root.append_attribute("xmlns:w") = kWordNs;
    root.append_attribute("xmlns:r") = kRelNs;
    root.append_attribute("xmlns:wp") = kDrawingNs;
    root.append_attribute("xmlns:a") = kMainDrawingNs;
    root.append_attribute("xmlns:pic") = kPictureNs;
    // The body is kept so appends need not look it up; here it is the root's only child.
    d->body = root.append_child("w:body");
}

// These are defaulted here, where DocumentData is a complete type, as the unique_ptr's deleter
// needs.
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

void Document::setOrientation(Orientation orientation)
{
    // Only the enum is kept, and pageSize and textWidth derive from it when asked. addTable takes
    // the width at the time of the call, so set the orientation before adding tables.
    d->orientation = orientation;
}

Orientation Document::orientation() const
{
    return d->orientation;
}

QSizeF Document::pageSize() const
{
    return d->pageSize();
}

void Document::setMargins(double left, double right, double top, double bottom)
{
    // The margins are kept in points, in the left, right, top, bottom order that
    // DocumentData::margins is indexed by.
    d->margins[0] = left;
    d->margins[1] = right;
    d->margins[2] = top;
    d->margins[3] = bottom;
}

double Document::leftMargin() const
{
    return d->margins[0];
}
double Document::rightMargin() const
{
    return d->margins[1];
}
double Document::topMargin() const
{
    return d->margins[2];
}
double Document::bottomMargin() const
{
    return d->margins[3];
}
double Document::textWidth() const
{
    return d->textWidth();
}
bool Document::isRightToLeft() const
{
    return d->rightToLeft;
}

void Document::setDefaultFont(const Font& font)
{
    // This merges rather than replaces: only set fields overwrite the default. For example,
    // Font::complex("X", 14) changes the complex name and size and keeps Arial 12 for Latin text.
    // A bold that holds false still applies, because the test is whether the optional has a value.
    Font& current = d->defaultFont;
    if (!font.name.isEmpty())
        current.name = font.name;
    if (!font.complexName.isEmpty())
        current.complexName = font.complexName;
    if (font.size > 0)
        current.size = font.size;
    if (font.complexSize > 0)
        current.complexSize = font.complexSize;
    if (font.bold)
        current.bold = font.bold;
    if (font.colour.isValid())
        current.colour = font.colour;
}

Font Document::defaultFont() const
{
    return d->defaultFont;
}

void Document::setDefaultParagraphFormat(const ParagraphFormat& format)
{
    // The same merge rule applies: each optional holding a value overwrites, keepWithNext = false
    // included. rightToLeft is not copied, so the direction stays the document's.
    ParagraphFormat& current = d->defaultFormat;
    if (format.align)
        current.align = format.align;
    if (format.spaceBefore)
        current.spaceBefore = format.spaceBefore;
    if (format.spaceAfter)
        current.spaceAfter = format.spaceAfter;
    if (format.lineHeight)
        current.lineHeight = format.lineHeight;
    if (format.keepWithNext)
        current.keepWithNext = format.keepWithNext;
}

Paragraph Document::addParagraph(const ParagraphFormat& format)
{
    // appendToBody adds nothing before a w:p, so the paragraph goes straight to the body's end
    // before its format is set.
    Paragraph paragraph(d.get(), d->appendToBody("w:p"));
    paragraph.setFormat(format);
    return paragraph;
}

Paragraph Document::addParagraph(
    const QString& text, const Font& font, const ParagraphFormat& format)
{
    Paragraph paragraph = addParagraph(format);
    paragraph.addText(text, font);
    return paragraph;
}

int Document::paragraphCount() const
{
    int count = 0;
    // Only direct w:p children of the body are counted, which includes the thin spacers between
    // tables. For example, two tables added in a row give a count of 1.
    for (pugi::xml_node p : d->body.children("w:p")) {
        Q_UNUSED(p);
        ++count;
    }
    return count;
}

Paragraph Document::paragraph(int index) const
{
    int i = 0;
    // The walk restarts on every call. A negative index, or one at or past the count, throws
    // std::out_of_range.
    for (pugi::xml_node p : d->body.children("w:p")) {
        if (i++ == index)
            return Paragraph(d.get(), p);
    }
    throw std::out_of_range("paragraph index out of range");
}

Table Document::addTable(int rows, int columns)
{
    // When the body already ends in a table, appendToBody first adds a one-point paragraph. The
    // table is as wide as the text width now: the page side across less the left and right
    // margins.
    pugi::xml_node tbl = d->appendToBody("w:tbl");
    return Table::make(d.get(), tbl, rows, columns, d->textWidth());
}

int Document::tableCount() const
{
    int count = 0;
    for (pugi::xml_node tbl : d->body.children("w:tbl")) {
        Q_UNUSED(tbl);
        ++count;
    }
    return count;
}

Table Document::table(int index) const
{
    int i = 0;
    for (pugi::xml_node tbl : d->body.children("w:tbl")) {
        if (i++ == index)
            return Table(d.get(), tbl);
    }
    throw std::out_of_range("table index out of range");
}

void Document::fitTables()
{
    // The tables in *d are changed in place, so fitting again starts from the fitted result.
    fitTablesOf(*d);
}

void Document::save(const QString& path) const
{
    // The method is const: writePackage reads *d as it stands.
    writePackage(*d, path);
}

} // namespace platform::docx
