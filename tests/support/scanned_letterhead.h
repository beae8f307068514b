#pragma once
// A letter as a school keeps it: the word processor's template with the
// school's printed letterhead scanned at 300 dots per inch (an A4 page,
// 2480 × 3508 pixels) and kept as a 24-bit BMP of 26 MB, behind the text in
// the page header and once more in line in the body, each packed as the word
// processor packs it, and the letter's placeholders under it.

#include "support/word_template.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <zlib.h>

#include <vector>

namespace testing {

// The scanned page: white paper with a coloured band and a seal at the top,
// lines of print in the band and a rule at the foot. With `grain`, every
// pixel carries the faint noise of a scanner, so that the picture packs as a
// scan does (about 5 to 1); without it, as a drawing (hundreds to 1).
inline QByteArray scannedLetterheadBmp(bool grain)
{
    constexpr int kWidth = 2480;
    constexpr int kHeight = 3508;
    QImage page(kWidth, kHeight, QImage::Format_RGB888);
    page.fill(Qt::white);
    auto fill = [&](int left, int top, int width, int height, QRgb colour) {
        for (int y = top; y < top + height; ++y) {
            uchar* line = page.scanLine(y);
            for (int x = left; x < left + width; ++x) {
                line[3 * x] = uchar(qRed(colour));
                line[3 * x + 1] = uchar(qGreen(colour));
                line[3 * x + 2] = uchar(qBlue(colour));
            }
        }
    };
    const QRgb navy = qRgb(20, 50, 110);
    const QRgb green = qRgb(20, 110, 60);
    fill(120, 120, kWidth - 240, 24, navy);
    fill(120, 520, kWidth - 240, 10, green);
    // Three lines of print on each side of the seal: words of varying length.
    quint32 state = 2024;
    auto next = [&](int range) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 16) % quint32(range));
    };
    for (int side = 0; side < 2; ++side) {
        for (int row = 0; row < 3; ++row) {
            int x = side == 0 ? 200 : 1560;
            const int right = x + 720;
            while (x < right) {
                const int word = 40 + next(120);
                fill(x, 220 + row * 90, qMin(word, right - x), 44, navy);
                x += word + 24;
            }
        }
    }
    // The seal: a ring.
    for (int y = 170; y < 490; ++y) {
        uchar* line = page.scanLine(y);
        for (int x = 1080; x < 1400; ++x) {
            const int dx = x - 1240;
            const int dy = y - 330;
            const int distance = dx * dx + dy * dy;
            if (distance <= 160 * 160 && distance >= 120 * 120) {
                line[3 * x] = uchar(qRed(green));
                line[3 * x + 1] = uchar(qGreen(green));
                line[3 * x + 2] = uchar(qBlue(green));
            }
        }
    }
    fill(120, kHeight - 260, kWidth - 240, 8, navy);
    if (grain) {
        for (int y = 0; y < kHeight; ++y) {
            uchar* line = page.scanLine(y);
            for (int x = 0; x < 3 * kWidth; ++x)
                line[x] = uchar(qMax(0, line[x] - next(3)));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "BMP");
    return bytes;
}

// A picture of the template's own behind the text, anchored to the page's
// corner at the page's size (A4), pointing at the relation `relation`.
inline QString pagePicture(const QString& relation)
{
    return QStringLiteral(
        "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
        "simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"1\" locked=\"0\" layoutInCell=\"1\" "
        "allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
        "<wp:positionH relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
        "<wp:positionV relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
        "<wp:extent cx=\"7560310\" cy=\"10692130\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" "
        "b=\"0\"/><wp:wrapNone/><wp:docPr id=\"2\" name=\"Letterhead\"/><wp:cNvGraphicFramePr/>"
        "<a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:nvPicPr><pic:cNvPr id=\"2\" name=\"letterhead.bmp\"/><pic:cNvPicPr/></pic:nvPicPr>"
        "<pic:blipFill><a:blip r:embed=\"%1\"/><a:stretch><a:fillRect/></a:stretch>"
        "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"7560310\" "
        "cy=\"10692130\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
        "</pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>")
        .arg(relation);
}

namespace detail {

inline void putLittleEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// A zip file of the parts, each packed with deflate as word processors pack
// them; empty when zlib fails.
inline QByteArray deflatedZip(const std::vector<std::pair<QString, QByteArray>>& parts)
{
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, content] : parts) {
        z_stream stream {};
        if (deflateInit2(
                &stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY)
            != Z_OK)
            return {};
        QByteArray packed(qsizetype(deflateBound(&stream, uLong(content.size()))), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
        stream.avail_in = uInt(content.size());
        stream.next_out = reinterpret_cast<Bytef*>(packed.data());
        stream.avail_out = uInt(packed.size());
        const int status = deflate(&stream, Z_FINISH);
        packed.resize(qsizetype(stream.total_out));
        deflateEnd(&stream);
        if (status != Z_STREAM_END)
            return {};
        const QByteArray encoded = name.toUtf8();
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
        const quint32 offset = quint32(out.size());
        // The fields both headers share: version, UTF-8 names, deflate, a
        // time, the checksum and both sizes, the name's length.
        QByteArray common;
        putLittleEndian(common, 20, 2);
        putLittleEndian(common, 0x0800, 2);
        putLittleEndian(common, 8, 2);
        putLittleEndian(common, 0x00215800, 4);
        putLittleEndian(common, crc, 4);
        putLittleEndian(common, quint32(packed.size()), 4);
        putLittleEndian(common, quint32(content.size()), 4);
        putLittleEndian(common, quint32(encoded.size()), 2);
        putLittleEndian(out, 0x04034b50, 4);
        out += common;
        putLittleEndian(out, 0, 2);
        out += encoded + packed;
        putLittleEndian(directory, 0x02014b50, 4);
        putLittleEndian(directory, 20, 2);
        directory += common;
        directory += QByteArray(2 + 2 + 2 + 2 + 4, '\0'); // extra, comment, disk, attributes
        putLittleEndian(directory, offset, 4);
        directory += encoded;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    putLittleEndian(out, 0x06054b50, 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, quint32(parts.size()), 2);
    putLittleEndian(out, quint32(parts.size()), 2);
    putLittleEndian(out, quint32(directory.size()), 4);
    putLittleEndian(out, directoryOffset, 4);
    putLittleEndian(out, 0, 2);
    return out;
}

} // namespace detail

// The template's file; empty when it could not be made.
inline QByteArray scannedLetterheadTemplate(bool grain)
{
    const QByteArray letterhead = scannedLetterheadBmp(grain);
    const QString relations
        = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    const QString wordml
        = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
    const QString declaration
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    const QString body = paragraph(ownPicture(120, 170), QStringLiteral("<w:jc w:val=\"center\"/>"))
        + paragraph(run(QStringLiteral("المكرم ولي أمر الطالب: %الاسم% المحترم")))
        + paragraph(run(QStringLiteral("نفيدكم بأن ابنكم بالصف %الصف% قد تأخر دراسيًا.")))
        + paragraph(run(QStringLiteral("%المدير%")));
    const std::vector<std::pair<QString, QByteArray>> parts = {
        { QStringLiteral("[Content_Types].xml"),
            (declaration
                + QStringLiteral(
                    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Default Extension=\"bmp\" ContentType=\"image/bmp\"/>"
                    "<Override PartName=\"/word/document.xml\" "
                    "ContentType=\"%1template.main+xml\"/>"
                    "<Override PartName=\"/word/header1.xml\" ContentType=\"%1header+xml\"/>"
                    "</Types>")
                      .arg(wordml))
                .toUtf8() },
        { QStringLiteral("_rels/.rels"),
            (declaration
                + QStringLiteral("<Relationships "
                                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                 "relationships\"><Relationship Id=\"rId1\" "
                                 "Type=\"%1officeDocument\" Target=\"word/document.xml\"/>"
                                 "</Relationships>")
                      .arg(relations))
                .toUtf8() },
        { QStringLiteral("word/_rels/document.xml.rels"),
            (declaration
                + QStringLiteral(
                    "<Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rIdHeader\" Type=\"%1header\" Target=\"header1.xml\"/>"
                    "<Relationship Id=\"rIdOwnPicture\" Type=\"%1image\" "
                    "Target=\"media/image1.bmp\"/></Relationships>")
                      .arg(relations))
                .toUtf8() },
        { QStringLiteral("word/_rels/header1.xml.rels"),
            (declaration
                + QStringLiteral(
                    "<Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rIdLetterhead\" Type=\"%1image\" "
                    "Target=\"media/image2.bmp\"/></Relationships>")
                      .arg(relations))
                .toUtf8() },
        { QStringLiteral("word/document.xml"),
            QStringLiteral("%1<w:document %2><w:body>%3<w:sectPr><w:headerReference "
                           "w:type=\"default\" r:id=\"rIdHeader\"/><w:pgSz w:w=\"11906\" "
                           "w:h=\"16838\"/><w:pgMar w:top=\"2800\" w:right=\"1440\" "
                           "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" "
                           "w:gutter=\"0\"/><w:bidi/></w:sectPr></w:body></w:document>")
                .arg(declaration, QString::fromLatin1(kWordNamespaces), body)
                .toUtf8() },
        { QStringLiteral("word/header1.xml"),
            QStringLiteral("%1<w:hdr %2>%3</w:hdr>")
                .arg(declaration, QString::fromLatin1(kWordNamespaces),
                    paragraph(pagePicture(QStringLiteral("rIdLetterhead"))))
                .toUtf8() },
        { QStringLiteral("word/media/image1.bmp"), letterhead },
        { QStringLiteral("word/media/image2.bmp"), letterhead },
    };

    return detail::deflatedZip(parts);
}

} // namespace testing
