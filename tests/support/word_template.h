/*
 * Builds small WordprocessingML packages in memory for tests and reads parts of packages back. The
 * free helpers (run, paragraph, cellTable, ownPicture) only compose XML strings, which a test puts
 * into a WordTemplate's body, header or footer. WordTemplate::bytes() then wraps that XML with the
 * content types, relationships and section properties and zips every part stored; save() writes
 * the result to disk. packagePart and visibleText go the other way: they unzip one part and
 * flatten its text. The relationship ids the builders point at ("rIdOwnPicture",
 * "rIdHeaderPicture") must match the ids bytes() writes, or the picture has no file behind it.
 */
#pragma once
// Word templates made by tests: a package with a main part (template or
// document), optionally a header, a footer and a picture of its own, written
// from the XML the test gives, so a test shows exactly the runs, tables and
// pictures it is about.

#include "core/platform/docx/zip_package.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace testing {

// Declared on the root of the document, the header and the footer alike, so XML a test gives for
// any of them may use the w, r, wp, a and pic prefixes without declaring them. The trailing space
// in each literal separates the attributes once they are joined.
inline const char* const kWordNamespaces
    = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
      R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
      R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
      R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")";

// A run of text; `properties` is the inner XML of its w:rPr.
inline QString run(const QString& text, const QString& properties = {})
{
    // toHtmlEscaped turns <, >, & and " into entities, so text like "a<b" stays text rather than
    // breaking the XML. `properties` is inserted raw, as XML. xml:space="preserve" keeps leading
    // and trailing blanks in the run.
    QString escaped = text.toHtmlEscaped();
    return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>")
        .arg(properties.isEmpty() ? QString() : QStringLiteral("<w:rPr>%1</w:rPr>").arg(properties),
            escaped);
}

// By default the paragraph is right-to-left (w:bidi). Passing an empty string gives an empty
// w:pPr.
inline QString paragraph(
    const QString& runs, const QString& properties = QStringLiteral("<w:bidi/>"))
{
    return QStringLiteral("<w:p><w:pPr>%1</w:pPr>%2</w:p>").arg(properties, runs);
}

// Builds a one-row table with one cell per string. Each cell is 2000 twips (2000 / 20 = 100
// points) wide and holds one right-to-left paragraph whose single run escapes its text. bidiVisual
// lays the cells out from the right. The grid declares no columns, so the widths come from the
// cells alone.
inline QString cellTable(const QStringList& cells)
{
    QString row;
    for (const QString& cell : cells)
        row += QStringLiteral(
            "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>%1</w:tc>")
                   .arg(paragraph(run(cell)));
    return QStringLiteral(
        "<w:tbl><w:tblPr><w:bidiVisual/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
        "<w:tblGrid/><w:tr>%1</w:tr></w:tbl>")
        .arg(row);
}

// A picture of the template itself, in line with the text, `widthPt` ×
// `heightPt` points, pointing at `relation`: "rIdOwnPicture" in the body,
// "rIdHeaderPicture" in the header.
inline QString ownPicture(
    double widthPt, double heightPt, const QString& relation = QStringLiteral("rIdOwnPicture"))
{
    // DrawingML measures in EMUs, 12700 to a point. For example, 100 × 50 points gives cx 1270000
    // and cy 635000; qRound64 rounds fractional points to whole EMUs.
    const qint64 cx = qRound64(widthPt * 12700);
    const qint64 cy = qRound64(heightPt * 12700);
    // The same extent is written twice, in wp:extent and in a:xfrm. The docPr and cNvPr ids are
    // fixed at 1.
    return QStringLiteral(
        "<w:r><w:drawing><wp:inline><wp:extent cx=\"%1\" cy=\"%2\"/><wp:docPr id=\"1\" "
        "name=\"Own\"/>"
        "<a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
        "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"own.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
        "<pic:blipFill><a:blip "
        "r:embed=\"%3\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
        "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%1\" cy=\"%2\"/></a:xfrm>"
        "<a:prstGeom "
        "prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
        "</wp:inline></w:drawing></w:r>")
        .arg(cx)
        .arg(cy)
        .arg(relation);
}

struct WordTemplate
{
    QString body; // inner XML of w:body
    QString header; // inner XML of w:hdr; none when empty
    QString footer; // inner XML of w:ftr; none when empty
    QByteArray ownPicturePng; // the file behind "rIdOwnPicture", when the body uses it
    QByteArray headerPicturePng; // the file behind the header's "rIdHeaderPicture"
    // Selects the main part's content type, template.main+xml or document.main+xml; the parts are
    // the same either way.
    bool isTemplate = true; // .dotx, else .docx

    // Gathers three strings as it goes: the content types, the document's relationships, and the
    // children of w:sectPr. Each optional part adds its entries to all three before any closing
    // tag is written. The header and footer references go into `section` ahead of the page size
    // and margins.
    QByteArray bytes() const
    {
        const QString wordml
            = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
        QString types = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Default Extension=\"png\" ContentType=\"image/png\"/>");
        types += QStringLiteral("<Override PartName=\"/word/document.xml\" ContentType=\"%1%2\"/>")
                     .arg(wordml,
                         isTemplate ? QStringLiteral("template.main+xml")
                                    : QStringLiteral("document.main+xml"));
        QString relations = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
        QString section;
        const QString relBase = QStringLiteral(
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
        if (!header.isEmpty()) {
            types += QStringLiteral(
                "<Override PartName=\"/word/header1.xml\" ContentType=\"%1header+xml\"/>")
                         .arg(wordml);
            relations += QStringLiteral(
                "<Relationship Id=\"rIdHeader\" Type=\"%1header\" Target=\"header1.xml\"/>")
                             .arg(relBase);
            section += QStringLiteral("<w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>");
        }
        if (!footer.isEmpty()) {
            types += QStringLiteral(
                "<Override PartName=\"/word/footer1.xml\" ContentType=\"%1footer+xml\"/>")
                         .arg(wordml);
            relations += QStringLiteral(
                "<Relationship Id=\"rIdFooter\" Type=\"%1footer\" Target=\"footer1.xml\"/>")
                             .arg(relBase);
            section += QStringLiteral("<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>");
        }
        // The body's picture relationship exists only when PNG bytes are given. Otherwise a body
        // using ownPicture points at an id with no target.
        if (!ownPicturePng.isEmpty())
            relations += QStringLiteral(
                "<Relationship Id=\"rIdOwnPicture\" Type=\"%1image\" Target=\"media/own.png\"/>")
                             .arg(relBase);
        // The closing tags are appended only after every optional entry above.
        types += QStringLiteral("</Types>");
        relations += QStringLiteral("</Relationships>");
        // The page is 11906 × 16838 twips, about 595.3 × 841.9 points. Every margin is 1440 twips
        // (72 points), and the header and footer sit 708 twips from the edge.
        section
            += QStringLiteral("<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" "
                              "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" "
                              "w:footer=\"708\" w:gutter=\"0\"/><w:bidi/>");
        const QString declaration
            = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");

        // Every part is added uncompressed, in this fixed order, starting with
        // [Content_Types].xml.
        platform::docx::ZipWriter zip;
        zip.addStored(QStringLiteral("[Content_Types].xml"), types.toUtf8());
        zip.addStored(QStringLiteral("_rels/.rels"),
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                "<Relationships "
                "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"%1officeDocument\" Target=\"word/document.xml\"/>"
                "</Relationships>")
                .arg(relBase)
                .toUtf8());
        zip.addStored(QStringLiteral("word/_rels/document.xml.rels"), relations.toUtf8());
        // w:sectPr is placed after the test's body XML as the body's last child.
        zip.addStored(QStringLiteral("word/document.xml"),
            QStringLiteral(
                "%1<w:document %2><w:body>%3<w:sectPr>%4</w:sectPr></w:body></w:document>")
                .arg(declaration, QString::fromLatin1(kWordNamespaces), body, section)
                .toUtf8());
        if (!header.isEmpty())
            zip.addStored(QStringLiteral("word/header1.xml"),
                QStringLiteral("%1<w:hdr %2>%3</w:hdr>")
                    .arg(declaration, QString::fromLatin1(kWordNamespaces), header)
                    .toUtf8());
        if (!footer.isEmpty())
            zip.addStored(QStringLiteral("word/footer1.xml"),
                QStringLiteral("%1<w:ftr %2>%3</w:ftr>")
                    .arg(declaration, QString::fromLatin1(kWordNamespaces), footer)
                    .toUtf8());
        if (!ownPicturePng.isEmpty())
            zip.addStored(QStringLiteral("word/media/own.png"), ownPicturePng);
        // The header's own relationships part and its PNG are written only when header picture
        // bytes are given. Its one relationship carries the id "rIdHeaderPicture" that ownPicture
        // takes for the header.
        if (!headerPicturePng.isEmpty()) {
            zip.addStored(QStringLiteral("word/_rels/header1.xml.rels"),
                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                               "2006/relationships\"><Relationship Id=\"rIdHeaderPicture\" "
                               "Type=\"%1image\" Target=\"media/letterhead.png\"/>"
                               "</Relationships>")
                    .arg(relBase)
                    .toUtf8());
            zip.addStored(QStringLiteral("word/media/letterhead.png"), headerPicturePng);
        }
        return zip.finish();
    }

    // Writes the template as `name` in the folder; returns its path.
    QString save(const QString& folder, const QString& name) const
    {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        // A failed open or write returns an empty path instead of the file's path.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes()) < 0)
            return {};
        return path;
    }
};

// A part of a package, uncompressed; empty when missing.
inline QByteArray packagePart(const QByteArray& package, const QString& name)
{
    // An unreadable package, a missing entry and an unreadable entry all give an empty array. So
    // does a part that is really empty, and a caller cannot tell these apart.
    const auto zip = platform::docx::ZipPackage::read(package);
    if (!zip)
        return {};
    const platform::docx::ZipPackage::Entry* entry = zip->find(name);
    if (!entry)
        return {};
    return zip->content(*entry).value_or(QByteArray());
}

// The text a reader sees in a part: the contents of its w:t elements, each
// paragraph on a line.
inline QString visibleText(const QByteArray& partXml)
{
    QString xml = QString::fromUtf8(partXml);
    // Each paragraph end becomes a line feed first, so the pattern below meets it as its second
    // alternative, in document order with the text.
    xml.replace(QRegularExpression(QStringLiteral("</w:p>")), QStringLiteral("\n"));
    QString text;
    // Matches <w:t> with or without attributes, but not longer names such as w:tab, since a space
    // or > must follow "w:t". It also matches a bare line feed and the exact form <w:br/>. A
    // self-closing <w:t/> is not matched, and an empty w:t adds nothing.
    static const QRegularExpression pieces(
        QStringLiteral("<w:t(?: [^>]*)?>([^<]*)</w:t>|(\n)|<w:br/>"));
    for (auto it = pieces.globalMatch(xml); it.hasNext();) {
        const auto match = it.next();
        if (match.capturedLength(1) > 0)
            text += match.captured(1);
        else if (!match.captured(2).isEmpty())
            text += QLatin1Char('\n');
        else if (match.captured(0) == QLatin1String("<w:br/>"))
            text += QLatin1Char('\n');
    }
    // &amp; is decoded last, so "&amp;lt;" becomes "&lt;" and not "<". Numeric character
    // references are left as they are.
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace testing
