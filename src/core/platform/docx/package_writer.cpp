/*
 * Builds each part of a .docx package as UTF-8 XML bytes with pugixml and writes them into a new
 * zip archive with libzip. packageParts gathers the content types, both relationship parts, the
 * main part, the styles, the settings and the media bytes, then orders them by partRank.
 * writePackage creates the archive, adds each part and closes it, and turns a failure at any of
 * these steps into a DocxError. The main part is printed from the document's existing XML tree,
 * with its closing blocks printed after the body's children rather than added to the tree, so the
 * DocumentData is only read.
 */
#include "core/platform/docx/package_writer.h"

#include "core/common/bidi.h"
#include "core/common/system_failure.h"
#include "core/platform/docx/document_data.h"
#include "core/platform/docx/word_xml.h"
#include "core/platform/docx/xml_bytes.h"
#include "core/platform/docx/zip_package.h"
#include "core/platform/zip_handles.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::docx {

namespace {

// Fast deflating: a report's XML repeats itself so much that the fastest
// level already shrinks it to a few per cent of its size.
constexpr zip_uint32_t kDeflateLevel = 1;

using Part = std::pair<QString, QByteArray>; // a part's name in the package, and its bytes

void xmlDeclaration(pugi::xml_document& xml)
{
    // Every part starts with this declaration node, which pugixml prints as the XML declaration
    // ahead of the root element.
    pugi::xml_node declaration = xml.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
}

void appendXml(QByteArray& bytes, const pugi::xml_node& xml)
{
    XmlBytesWriter writer(bytes);
    // format_raw prints with no indentation or newlines, so output appended to an existing buffer
    // joins directly; mainPart relies on this to splice elements between tags it writes by hand.
    xml.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
}

QByteArray toBytes(const pugi::xml_node& xml)
{
    QByteArray bytes;
    appendXml(bytes, xml);
    return bytes;
}

// Default entries map file extensions to content types: rels and xml always, plus one
// image/<extension> per distinct media extension. For example, media/image1.png and
// media/image2.png give a single png entry. Overrides name the three fixed word parts.
QByteArray contentTypes(const std::vector<detail::Media>& media)
{
    pugi::xml_document xml;
    xmlDeclaration(xml);
    pugi::xml_node types = xml.append_child("Types");
    types.append_attribute("xmlns")
        = "http://schemas.openxmlformats.org/package/2006/content-types";
    const auto addDefault = [&](const char* extension, const char* type) {
        pugi::xml_node node = types.append_child("Default");
        node.append_attribute("Extension") = extension;
        node.append_attribute("ContentType") = type;
    };
    addDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
    addDefault("xml", "application/xml");
    QStringList extensions;
    for (const detail::Media& item : media) {
        // section with -1 takes the text after the last dot, so "media/image1.png" gives "png".
        const QString extension = item.part.section(QLatin1Char('.'), -1);
        // Each extension is kept once, in first-seen order, because a second Default for the same
        // extension would duplicate an entry.
        if (!extensions.contains(extension))
            extensions << extension;
    }
    for (const QString& extension : extensions)
        addDefault(extension.toUtf8().constData(),
            QStringLiteral("image/%1").arg(extension).toUtf8().constData());
    const auto addOverride = [&](const char* part, const char* type) {
        pugi::xml_node node = types.append_child("Override");
        node.append_attribute("PartName") = part;
        node.append_attribute("ContentType") = type;
    };
    addOverride("/word/document.xml",
        "application/vnd.openxmlformats-officedocument."
        "wordprocessingml.document.main+xml");
    addOverride("/word/styles.xml",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    addOverride("/word/settings.xml",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
    return toBytes(xml);
}

// targets and types are parallel lists: types[i] is the Type of the relationship whose Id and
// Target are targets[i], so types must be at least as long as targets.
QByteArray relationships(
    const std::vector<std::pair<QString, QString>>& targets, const std::vector<QString>& types)
{
    pugi::xml_document xml;
    xmlDeclaration(xml);
    pugi::xml_node root = xml.append_child("Relationships");
    root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/relationships";
    for (size_t i = 0; i < targets.size(); ++i) {
        pugi::xml_node node = root.append_child("Relationship");
        node.append_attribute("Id") = targets[i].first.toUtf8().constData();
        node.append_attribute("Type") = types[i].toUtf8().constData();
        node.append_attribute("Target") = targets[i].second.toUtf8().constData();
    }
    return toBytes(xml);
}

pugi::xml_node wordRoot(pugi::xml_document& xml, const char* name)
{
    xmlDeclaration(xml);
    pugi::xml_node root = xml.append_child(name);
    // Declaring the w prefix on the root lets every w:-prefixed element written below resolve to
    // the WordprocessingML namespace.
    root.append_attribute("xmlns:w") = kWordNs;
    return root;
}

// The style every paragraph, or every table, takes unless it names another.
pugi::xml_node appendDefaultStyle(
    pugi::xml_node styles, const char* type, const char* id, const char* name)
{
    pugi::xml_node style = styles.append_child("w:style");
    style.append_attribute("w:type") = type;
    style.append_attribute("w:default") = "1";
    style.append_attribute("w:styleId") = id;
    style.append_child("w:name").append_attribute("w:val") = name;
    return style;
}

QByteArray styles(const Font& font, const ParagraphFormat& format)
{
    pugi::xml_document xml;
    pugi::xml_node root = wordRoot(xml, "w:styles");
    pugi::xml_node defaults = root.append_child("w:docDefaults");
    pugi::xml_node rPr = defaults.append_child("w:rPrDefault").append_child("w:rPr");
    applyFont(rPr, font);
    pugi::xml_node lang = child(rPr, "w:lang");
    lang.append_attribute("w:val") = "en-US";
    lang.append_attribute("w:eastAsia") = "en-US";
    // The lang element has one language per script class: w:val for Latin text, w:eastAsia for
    // East Asian text, and w:bidi for right-to-left text.
    lang.append_attribute("w:bidi") = "ar-SA";
    pugi::xml_node pPr = defaults.append_child("w:pPrDefault").append_child("w:pPr");
    pugi::xml_node spacing = child(pPr, "w:spacing");
    spacing.append_attribute("w:after") = 0;
    spacing.append_attribute("w:line") = 240;
    spacing.append_attribute("w:lineRule") = "auto";
    applyFormat(pPr, format, false);

    appendDefaultStyle(root, "paragraph", "Normal", "Normal").append_child("w:qFormat");
    pugi::xml_node table = appendDefaultStyle(root, "table", "TableNormal", "Normal Table");
    table.append_child("w:semiHidden");
    pugi::xml_node tblPr = table.append_child("w:tblPr");
    pugi::xml_node indent = tblPr.append_child("w:tblInd");
    indent.append_attribute("w:w") = 0;
    indent.append_attribute("w:type") = "dxa";
    pugi::xml_node margins = tblPr.append_child("w:tblCellMar");
    // Only the left and right cell margins get kCellMargin; top and bottom are zero.
    // setTableProperties writes the same side margins on each table it makes.
    for (const char* side : { "w:top", "w:left", "w:bottom", "w:right" }) {
        pugi::xml_node margin = margins.append_child(side);
        const bool across
            = std::string_view(side) == "w:left" || std::string_view(side) == "w:right";
        margin.append_attribute("w:w") = across ? kCellMargin : 0;
        margin.append_attribute("w:type") = "dxa";
    }
    return toBytes(xml);
}

// Holds fixed settings that do not depend on the document: a default tab stop of 720 twips (half
// an inch), no compression of character spacing, a compatibility setting, and theme font languages
// matching those in the style defaults.
QByteArray settings()
{
    pugi::xml_document xml;
    pugi::xml_node root = wordRoot(xml, "w:settings");
    root.append_child("w:defaultTabStop").append_attribute("w:val") = 720;
    root.append_child("w:characterSpacingControl").append_attribute("w:val") = "doNotCompress";
    pugi::xml_node compat = root.append_child("w:compat").append_child("w:compatSetting");
    compat.append_attribute("w:name") = "compatibilityMode";
    compat.append_attribute("w:uri") = "http://schemas.microsoft.com/office/word";
    compat.append_attribute("w:val") = 15;
    pugi::xml_node lang = root.append_child("w:themeFontLang");
    lang.append_attribute("w:val") = "en-US";
    lang.append_attribute("w:bidi") = "ar-SA";
    return toBytes(xml);
}

// The start of an element as the file writes it: its name and attributes,
// without its children and its end.
QByteArray startTag(pugi::xml_node element)
{
    // The copy has no children and lives in a scratch document, so the element itself is never
    // touched.
    pugi::xml_document shell;
    pugi::xml_node copy = shell.append_child(element.name());
    for (pugi::xml_attribute attribute : element.attributes())
        copy.append_copy(attribute);
    QByteArray bytes;
    XmlBytesWriter writer(bytes);
    copy.print(
        writer, "", pugi::format_raw | pugi::format_no_empty_element_tags, pugi::encoding_utf8);
    // format_no_empty_element_tags makes pugixml print an end tag even for a childless element, so
    // there is always one to cut. For w:body that is "</w:body>": 9 characters, the name's 6 plus
    // 3.
    bytes.chop(qsizetype(std::string_view(element.name()).size()) + 3); // "</name>"
    return bytes;
}

QByteArray endTag(pugi::xml_node element)
{
    return "</" + QByteArray(element.name()) + '>';
}

// The section's properties, which close the body: the page's size and
// orientation, its margins, its direction.
void appendSection(pugi::xml_node parent, const detail::DocumentData& data)
{
    pugi::xml_node section = parent.append_child("w:sectPr");
    const QSizeF page = data.pageSize();
    pugi::xml_node pgSz = section.append_child("w:pgSz");
    pgSz.append_attribute("w:w") = twips(page.width());
    pgSz.append_attribute("w:h") = twips(page.height());
    if (data.orientation == Orientation::Landscape)
        pgSz.append_attribute("w:orient") = "landscape";
    pugi::xml_node pgMar = section.append_child("w:pgMar");
    // margins is indexed left, right, top, bottom (0 to 3), which is why the indices here do not
    // follow the attribute order.
    pgMar.append_attribute("w:top") = twips(data.margins[2]);
    pgMar.append_attribute("w:right") = twips(data.margins[1]);
    pgMar.append_attribute("w:bottom") = twips(data.margins[3]);
    pgMar.append_attribute("w:left") = twips(data.margins[0]);
    pgMar.append_attribute("w:header") = 708;
    pgMar.append_attribute("w:footer") = 708;
    pgMar.append_attribute("w:gutter") = 0;
    // w:bidi in the section properties lays the section out right to left.
    if (data.rightToLeft)
        section.append_child("w:bidi");
}

// The main part: the body as it stands, then what closes it, written after
// its content rather than added to it: a paragraph when its last thing is a
// table (a document ends with a paragraph), and the section's properties.
QByteArray mainPart(const detail::DocumentData& data)
{
    // closing is a scratch document, so nothing is appended to data.xml. An empty body also gets
    // the paragraph, because its null last_child has an empty name.
    pugi::xml_document closing;
    if (std::string_view(data.body.last_child().name()) != "w:p")
        makeThin(closing.append_child("w:p"));
    appendSection(closing, data);

    pugi::xml_document declaration;
    xmlDeclaration(declaration);
    QByteArray bytes = toBytes(declaration);
    const pugi::xml_node root = data.xml.document_element();
    bytes += startTag(root);
    // Every top-level child other than the body is printed whole. The body is opened, filled with
    // its own blocks and then the closing ones, and closed by hand, which keeps the section
    // properties last inside it.
    for (pugi::xml_node part : root.children()) {
        if (part != data.body) {
            appendXml(bytes, part);
            continue;
        }
        bytes += startTag(part);
        for (pugi::xml_node block : part.children())
            appendXml(bytes, block);
        for (pugi::xml_node block : closing.children())
            appendXml(bytes, block);
        bytes += endTag(part);
    }
    bytes += endTag(root);
    return bytes;
}

// The package's relations and the main part's: its styles, its settings and
// its pictures.
void addRelations(std::vector<Part>& parts, const std::vector<detail::Media>& media)
{
    // The package-level relation rId1 points at the main part. In the main part's relations, rId1
    // and rId2 are the styles and the settings, so each media item's own id (item.relation), used
    // as given, has to differ from those two.
    parts.emplace_back(QStringLiteral("_rels/.rels"),
        relationships({ { QStringLiteral("rId1"), QStringLiteral("word/document.xml") } },
            { QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/"
                             "relationships/officeDocument") }));
    std::vector<std::pair<QString, QString>> targets
        = { { QStringLiteral("rId1"), QStringLiteral("styles.xml") },
              { QStringLiteral("rId2"), QStringLiteral("settings.xml") } };
    const QString relationBase
        = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    std::vector<QString> types
        = { relationBase + QStringLiteral("styles"), relationBase + QStringLiteral("settings") };
    for (const detail::Media& item : media) {
        // Targets are relative to word/, so item.part is used as is here, while packageParts
        // stores the media entry under "word/" + item.part.
        targets.emplace_back(item.relation, item.part);
        types.push_back(relationBase + QStringLiteral("image"));
    }
    parts.emplace_back(
        QStringLiteral("word/_rels/document.xml.rels"), relationships(targets, types));
}

// Every part of the package, in the order the file holds them (partRank).
std::vector<Part> packageParts(const detail::DocumentData& data)
{
    std::vector<Part> parts;
    parts.emplace_back(QStringLiteral("[Content_Types].xml"), contentTypes(data.media));
    addRelations(parts, data.media);
    parts.emplace_back(QStringLiteral("word/document.xml"), mainPart(data));
    parts.emplace_back(
        QStringLiteral("word/styles.xml"), styles(data.defaultFont, data.defaultFormat));
    parts.emplace_back(QStringLiteral("word/settings.xml"), settings());
    for (const detail::Media& item : data.media)
        parts.emplace_back(QStringLiteral("word/") + item.part, item.bytes);
    // stable_sort keeps the insertion order among parts that partRank ranks equally, so the same
    // document always yields the same entry order.
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        static const QString mainPart = QStringLiteral("word/document.xml");
        return partRank(a.first, mainPart) < partRank(b.first, mainPart);
    });
    return parts;
}

// What stood in the way of writing the package, in Arabic.
QString zipFailure(zip_error_t* failure)
{
    // A system error carries an errno value, which goes to fileFailureReason. A libzip
    // out-of-memory error is mapped to ENOMEM so it reads the same way. Any other error gives the
    // general message below.
    if (zip_error_system_type(failure) == ZIP_ET_SYS)
        return common::fileFailureReason(zip_error_code_system(failure));
    if (zip_error_code_zip(failure) == ZIP_ER_MEMORY)
        return common::fileFailureReason(ENOMEM);
    return QStringLiteral("تعذرت كتابة الملف");
}

QString zipError(zip_t* archive)
{
    return zipFailure(zip_get_error(archive));
}

// Opens a new archive at the path, in place of any file there.
ZipArchive createArchive(const QString& path)
{
    const QByteArray fileName = QFile::encodeName(path);
    int error = 0;
    // ZIP_TRUNCATE makes an existing archive at the path start empty rather than have parts added
    // to it.
    ZipArchive archive(zip_open(fileName.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        // zip_open reports failure only as an int code, so a zip_error_t is built from that code
        // to reuse zipFailure, then finalised.
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const QString reason = zipFailure(&details);
        zip_error_fini(&details);
        throw DocxError(
            QStringLiteral("تعذر إنشاء الملف %1\n%2").arg(common::isolatedPath(path), reason));
    }
    return archive;
}

// Adds a part to the archive; false when the archive does not take it. The
// bytes must live until the archive is closed.
bool addPart(zip_t* archive, const QString& name, const QByteArray& bytes)
{
    zip_source_t* source
        = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    const zip_int64_t index = source ? zip_file_add(archive, name.toUtf8().constData(), source,
                                  ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                                     : -1;
    if (index < 0) {
        // A source the archive did not take is still ours to free.
        if (source)
            zip_source_free(source);
        return false;
    }
    // libzip would stamp each part with the time of writing; every part
    // carries the program's one fixed time instead, so the same document
    // gives the same bytes whenever it is written.
    zip_file_set_dostime(archive, zip_uint64_t(index), kPartTime, kPartDate, 0);
    // libzip deflates at its best (slowest) level unless told; pictures are
    // compressed already.
    if (name.startsWith(QLatin1String("word/media/")))
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    else
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel);
    return true;
}

} // namespace

void writePackage(const detail::DocumentData& data, const QString& path)
{
    // The parts vector outlives every addPart call and the close, because the archive's sources
    // point straight into these buffers.
    const std::vector<Part> parts = packageParts(data);
    ZipArchive archive = createArchive(path);
    // writeFailure reads the archive's current error, so it is built right after the step that
    // failed.
    const auto writeFailure = [&] {
        return DocxError(QStringLiteral("تعذرت كتابة الملف %1\n%2")
                             .arg(common::isolatedPath(path), zipError(archive.get())));
    };
    for (const auto& [name, bytes] : parts)
        if (!addPart(archive.get(), name, bytes))
            throw writeFailure();
    // A failed close is reported the same way as a part that was not taken, with the archive's
    // error as the reason.
    if (!closeArchive(archive))
        throw writeFailure();
}

} // namespace platform::docx
