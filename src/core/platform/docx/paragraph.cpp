/*
 * Implements Picture and Paragraph as thin handles over nodes of a document's pugixml tree.
 * Picture passes size and description to the inline-drawing helpers on its drawing node. Paragraph
 * edits the runs (w:r) and properties (w:pPr) of its w:p node directly. Paragraph also keeps a
 * pointer to the DocumentData to read the default direction and to hand picture bytes to
 * DocumentData::addPicture, which places the drawing.
 */
#include "core/platform/docx/paragraph.h"

#include "core/platform/docx/document_data.h"
#include "core/platform/docx/inline_drawing.h"
#include "core/platform/docx/word_xml.h"

#include <QFile>

#include <algorithm>
#include <string_view>

namespace platform::docx {

// ---- Picture

QSizeF Picture::size() const
{
    return drawingSize(m_inline);
}

void Picture::setSize(const QSizeF& points)
{
    setDrawingSize(m_inline, points);
}

void Picture::setWidth(double points)
{
    // Changing one side keeps the other as stored, so the aspect ratio is not kept: a 200 by 100
    // picture given setWidth(100) becomes 100 by 100.
    setSize(QSizeF(points, size().height()));
}

void Picture::setHeight(double points)
{
    setSize(QSizeF(size().width(), points));
}

void Picture::setDescription(const QString& text)
{
    setDrawingDescription(m_inline, text);
}

QString Picture::description() const
{
    return drawingDescription(m_inline);
}

// ---- Paragraph

void Paragraph::addText(const QString& text, const Font& font)
{
    pugi::xml_node run = m_node.append_child("w:r");
    // New text takes what the paragraph's own font says, then the given font.
    const pugi::xml_node markFormat = m_node.child("w:pPr").child("w:rPr");
    if (markFormat)
        run.append_copy(markFormat);
    if (markFormat || !isInherited(font)) {
        applyFont(child(run, "w:rPr"), font);
        // If the mark format and the font left w:rPr with no children, the empty element is
        // removed rather than written.
        if (!run.child("w:rPr").first_child())
            run.remove_child("w:rPr");
    }

    // Most texts are one line of printable characters: one piece of text.
    const auto printable = [](QChar ch) {
        // Characters below 0x20 and the noncharacters U+FFFE and U+FFFF may not appear in XML 1.0
        // text. Tab, line feed and carriage return, which are allowed, are handled below as
        // elements.
        return ch.unicode() >= 0x20 && ch.unicode() != 0xFFFE && ch.unicode() != 0xFFFF;
    };
    // This is the fast path for text with nothing to convert. An empty string still leaves the
    // run, carrying only its font.
    if (std::all_of(text.begin(), text.end(), printable)) {
        if (!text.isEmpty()) {
            pugi::xml_node t = run.append_child("w:t");
            // xml:space="preserve" keeps leading, trailing and repeated spaces that a reader could
            // otherwise collapse.
            t.append_attribute("xml:space") = "preserve";
            t.text().set(text.toUtf8().constData());
        }
        return;
    }

    QString normalised = text;
    // Carriage-return line-feed pairs are replaced before lone carriage returns, so "a\r\nb" gives
    // one break, not two.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString pending;
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        pugi::xml_node t = run.append_child("w:t");
        t.append_attribute("xml:space") = "preserve";
        t.text().set(pending.toUtf8().constData());
        pending.clear();
    };
    // For example, "a\tb\nc" gives w:t "a", w:tab, w:t "b", w:br, w:t "c". Control characters
    // other than tab and line feed are dropped.
    for (const QChar ch : normalised) {
        if (ch == QLatin1Char('\n')) {
            flush();
            run.append_child("w:br");
        } else if (ch == QLatin1Char('\t')) {
            flush();
            run.append_child("w:tab");
        } else if (printable(ch)) {
            pending += ch;
        }
    }
    flush();
}

void Paragraph::setText(const QString& text, const Font& font)
{
    // Only runs are removed; w:pPr stays, so the paragraph's format and its mark font carry over
    // to the new text.
    while (pugi::xml_node run = m_node.child("w:r"))
        m_node.remove_child(run);
    addText(text, font);
}

QString Paragraph::text() const
{
    QString text;
    // This is the inverse of addText: w:t gives its text, w:br gives "\n" and w:tab gives "\t".
    // Other run children, such as drawings, give nothing.
    for (pugi::xml_node run : m_node.children("w:r")) {
        for (pugi::xml_node item : run.children()) {
            const std::string_view name = item.name();
            if (name == "w:t")
                text += QString::fromUtf8(item.child_value());
            else if (name == "w:br")
                text += QLatin1Char('\n');
            else if (name == "w:tab")
                text += QLatin1Char('\t');
        }
    }
    return text;
}

void Paragraph::setFont(const Font& font)
{
    // The paragraph mark carries the font too, so text added later takes it.
    applyFont(child(child(m_node, "w:pPr"), "w:rPr"), font);
    for (pugi::xml_node run : m_node.children("w:r"))
        applyFont(child(run, "w:rPr"), font);
}

void Paragraph::setFormat(const ParagraphFormat& format)
{
    applyFormat(
        child(m_node, "w:pPr"), format, m_document->defaultFormat.rightToLeft.value_or(false));
    // If the format left w:pPr with no children, the empty element is removed.
    if (!m_node.child("w:pPr").first_child())
        m_node.remove_child("w:pPr");
}

void Paragraph::setAlignment(Align align)
{
    ParagraphFormat format;
    format.align = align;
    setFormat(format);
}

void Paragraph::setRightToLeft(bool rightToLeft)
{
    ParagraphFormat format;
    format.rightToLeft = rightToLeft;
    setFormat(format);
}

void Paragraph::collapse()
{
    makeThin(m_node);
}

std::optional<Picture> Paragraph::addPicture(const QByteArray& bytes, const QSizeF& points)
{
    // A null drawing node (the bytes were not a picture) converts to false, so the result is
    // empty.
    if (pugi::xml_node drawing = m_document->addPicture(m_node, bytes, points))
        return Picture(drawing);
    return std::nullopt;
}

std::optional<Picture> Paragraph::addPictureFile(const QString& path, const QSizeF& points)
{
    QFile file(path);
    // A file that cannot be opened gives nothing, just like bytes that are not a picture.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return addPicture(file.readAll(), points);
}

} // namespace platform::docx
