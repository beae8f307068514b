#pragma once

// A paragraph of a Document (document.h), in its body or in a table cell, and
// a picture in line with its text: light handles that refer into their
// document and stay valid as long as it lives.

#include "core/platform/docx/formats.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <optional>

#include <pugixml.hpp>

namespace platform::docx {

class Document;
class Cell;
class Table;
namespace detail {
struct DocumentData;
}

// An inline picture.
class Picture
{
public:
    QSizeF size() const; // points
    void setSize(const QSizeF& points);
    void setWidth(double points);
    void setHeight(double points);
    // What the picture shows, in words, for a reader who cannot see it (its
    // alternative text).
    void setDescription(const QString& text);
    QString description() const;

private:
    friend class Paragraph;
    explicit Picture(pugi::xml_node inlineNode)
        : m_inline(inlineNode)
    {
    }
    pugi::xml_node m_inline;
};

class Paragraph
{
public:
    // Appends text at the end of the paragraph; "\n" (or "\r\n") becomes a
    // line break inside the paragraph.
    void addText(const QString& text, const Font& font = {});
    // Replaces the paragraph's text (and pictures) by the given text.
    void setText(const QString& text, const Font& font = {});
    QString text() const;

    // Applies to the paragraph's text so far and to text added later.
    void setFont(const Font& font);
    void setFormat(const ParagraphFormat& format);
    void setAlignment(Align align);
    void setRightToLeft(bool rightToLeft);
    // Makes the paragraph one point high, its mark included: for an empty
    // paragraph the format needs (after a table) that should take no room.
    void collapse();

    // Appends an inline picture given as the bytes of a PNG, JPEG, GIF or BMP
    // file (anything Qt can read is turned into PNG). An empty size gives the
    // picture's natural size at 96 dots per inch. Returns nothing when the
    // bytes are not a picture.
    std::optional<Picture> addPicture(const QByteArray& bytes, const QSizeF& points = {});
    std::optional<Picture> addPictureFile(const QString& path, const QSizeF& points = {});

private:
    friend class Document;
    friend class Cell;
    friend class Table;
    Paragraph(detail::DocumentData* document, pugi::xml_node node)
        : m_document(document)
        , m_node(node)
    {
    }
    detail::DocumentData* m_document;
    pugi::xml_node m_node;
};

} // namespace platform::docx
