/*
 * Turns image bytes into a picture the package can carry and writes the DrawingML that shows it in
 * line with text. preparePicture keeps PNG, JPEG and GIF bytes as they are and re-encodes other
 * Qt-readable formats as PNG. appendInlineDrawing builds a run holding a wp:inline frame and a
 * pic:pic graphic whose blip names the caller's relationship id. The frame's wp:extent and the
 * graphic's a:ext both start at zero and are set together by setDrawingSize, which converts points
 * to EMUs.
 */
#include "core/platform/docx/inline_drawing.h"

#include "core/platform/docx/word_xml.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cmath>

namespace platform::docx {

namespace {

// The XML measures in EMUs, 12700 to a point. For example, 72×36 points become 914400×457200 EMUs.
constexpr double kEmuPerPoint = 12700.0;

// The drawing's frame in the line: no distance to the text around it, its
// extent (set afterwards), its number and name, its aspect kept.
pugi::xml_node appendFrame(pugi::xml_node paragraph, int id, const QString& name)
{
    // The chain of run, drawing and inline places the picture as a character in the paragraph's
    // text.
    pugi::xml_node inlineNode
        = paragraph.append_child("w:r").append_child("w:drawing").append_child("wp:inline");
    // The frame keeps zero distance to the text on every side.
    for (const char* distance : { "distT", "distB", "distL", "distR" })
        inlineNode.append_attribute(distance) = 0;
    pugi::xml_node extent = inlineNode.append_child("wp:extent");
    extent.append_attribute("cx") = 0;
    extent.append_attribute("cy") = 0;
    pugi::xml_node effect = inlineNode.append_child("wp:effectExtent");
    for (const char* side : { "l", "t", "r", "b" })
        effect.append_attribute(side) = 0;
    pugi::xml_node docPr = inlineNode.append_child("wp:docPr");
    // The same id and name are written to the picture's pic:cNvPr, so both elements share one
    // number.
    docPr.append_attribute("id") = id;
    docPr.append_attribute("name") = name.toUtf8().constData();
    pugi::xml_node locks
        = inlineNode.append_child("wp:cNvGraphicFramePr").append_child("a:graphicFrameLocks");
    // The a prefix is declared on the locks element, as well as on a:graphic.
    locks.append_attribute("xmlns:a") = kMainDrawingNs;
    locks.append_attribute("noChangeAspect") = 1;
    return inlineNode;
}

// The picture the frame holds: the package's picture, stretched over a
// rectangle at the frame's extent (set afterwards).
void appendPictureGraphic(
    pugi::xml_node inlineNode, int id, const QString& name, const QString& relation)
{
    pugi::xml_node graphic = inlineNode.append_child("a:graphic");
    graphic.append_attribute("xmlns:a") = kMainDrawingNs;
    pugi::xml_node data = graphic.append_child("a:graphicData");
    data.append_attribute("uri") = kPictureNs;
    pugi::xml_node pic = data.append_child("pic:pic");
    pic.append_attribute("xmlns:pic") = kPictureNs;
    pugi::xml_node nvPicPr = pic.append_child("pic:nvPicPr");
    pugi::xml_node cNvPr = nvPicPr.append_child("pic:cNvPr");
    cNvPr.append_attribute("id") = id;
    cNvPr.append_attribute("name") = name.toUtf8().constData();
    nvPicPr.append_child("pic:cNvPicPr");
    pugi::xml_node blipFill = pic.append_child("pic:blipFill");
    // r:embed carries the relationship id the caller gave, such as rIdImageN from
    // DocumentData::addPicture.
    blipFill.append_child("a:blip").append_attribute("r:embed") = relation.toUtf8().constData();
    blipFill.append_child("a:stretch").append_child("a:fillRect");
    pugi::xml_node spPr = pic.append_child("pic:spPr");
    pugi::xml_node xfrm = spPr.append_child("a:xfrm");
    pugi::xml_node off = xfrm.append_child("a:off");
    off.append_attribute("x") = 0;
    off.append_attribute("y") = 0;
    pugi::xml_node ext = xfrm.append_child("a:ext");
    ext.append_attribute("cx") = 0;
    ext.append_attribute("cy") = 0;
    pugi::xml_node geometry = spPr.append_child("a:prstGeom");
    // A preset rectangle with an empty adjustment list, so the picture is drawn unshaped.
    geometry.append_attribute("prst") = "rect";
    geometry.append_child("a:avLst");
}

} // namespace

std::optional<PreparedPicture> preparePicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The reader works from an in-memory copy of the bytes.
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format and size come from the reader before any decoding, which is what lets known
    // formats pass through undecoded.
    const QByteArray format = reader.format().toLower();
    const QSize pixels = reader.size();
    // Data with no recognised format, or that cannot be read, gives nothing.
    if (format.isEmpty() || !reader.canRead())
        return std::nullopt;
    // PNG, JPEG and GIF are kept byte for byte when their size is known from the header.
    if ((format == "png" || format == "jpeg" || format == "gif") && pixels.isValid())
        return PreparedPicture { bytes, QString::fromLatin1(format), pixels };
    // Any other readable format is decoded and saved again as PNG; for example, BMP bytes become
    // PNG bytes with the decoded image's size.
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    // A failed PNG encoding gives nothing, and no media entry is made.
    if (!image.save(&out, "PNG"))
        return std::nullopt;
    return PreparedPicture { png, QStringLiteral("png"), image.size() };
}

pugi::xml_node appendInlineDrawing(
    pugi::xml_node paragraph, int id, const QString& relation, const QSizeF& size)
{
    const QString name = QStringLiteral("Picture %1").arg(id);
    pugi::xml_node inlineNode = appendFrame(paragraph, id, name);
    appendPictureGraphic(inlineNode, id, name, relation);
    // The size is set last, once both elements that hold it exist.
    setDrawingSize(inlineNode, size);
    return inlineNode;
}

QSizeF drawingSize(pugi::xml_node inlineNode)
{
    pugi::xml_node extent = inlineNode.child("wp:extent");
    // EMUs are read back as points; a missing attribute reads as 0.
    return QSizeF(extent.attribute("cx").as_llong() / kEmuPerPoint,
        extent.attribute("cy").as_llong() / kEmuPerPoint);
}

void setDrawingSize(pugi::xml_node inlineNode, const QSizeF& size)
{
    // Sizes are rounded to whole EMUs. Both the frame's extent and the picture's a:ext are set, so
    // the two stay equal when a drawing is resized.
    const long long cx = std::llround(size.width() * kEmuPerPoint);
    const long long cy = std::llround(size.height() * kEmuPerPoint);
    pugi::xml_node extent = inlineNode.child("wp:extent");
    extent.attribute("cx").set_value(cx);
    extent.attribute("cy").set_value(cy);
    pugi::xml_node ext = inlineNode.first_element_by_path("a:graphic/a:graphicData/pic:pic/"
                                                          "pic:spPr/a:xfrm/a:ext");
    ext.attribute("cx").set_value(cx);
    ext.attribute("cy").set_value(cy);
}

QString drawingDescription(pugi::xml_node inlineNode)
{
    // A drawing with no descr attribute reads as an empty string.
    return QString::fromUtf8(inlineNode.child("wp:docPr").attribute("descr").value());
}

void setDrawingDescription(pugi::xml_node inlineNode, const QString& text)
{
    // The text is written through setAttr on the wp:docPr element, the same element
    // drawingDescription reads.
    setAttr(inlineNode.child("wp:docPr"), "descr", text);
}

} // namespace platform::docx
