#pragma once

// A picture in line with the text, as the document's XML draws it: the
// picture's bytes made ready for the package, and the drawing that shows
// them in a paragraph at a size.

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

#include <pugixml.hpp>

namespace platform::docx {

// A picture Word and LibreOffice both take as it is, or the same picture as PNG.
struct PreparedPicture
{
    QByteArray bytes;
    QString extension;
    QSize pixels;
};

// Nothing when the bytes are no picture Qt can read.
std::optional<PreparedPicture> preparePicture(const QByteArray& bytes);

// Appends to the paragraph a run holding drawing number `id`, which shows the
// package's picture of the relationship `relation` at `size` points. Returns
// the drawing's inline element, which the functions below take.
pugi::xml_node appendInlineDrawing(
    pugi::xml_node paragraph, int id, const QString& relation, const QSizeF& size);

QSizeF drawingSize(pugi::xml_node inlineNode); // points
void setDrawingSize(pugi::xml_node inlineNode, const QSizeF& size);
// What the picture shows, in words (its alternative text).
QString drawingDescription(pugi::xml_node inlineNode);
void setDrawingDescription(pugi::xml_node inlineNode, const QString& text);

} // namespace platform::docx
