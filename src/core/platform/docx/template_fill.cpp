#include "platform/docx/template_fill.h"

#include "platform/docx/zip_package.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>

#include <pugixml.hpp>

#include <cmath>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

namespace platform::docx {

namespace {

constexpr double kEmuPerPoint = 12700.0;
constexpr const char* kContentTypes = "[Content_Types].xml";
constexpr const char* kPicturePart = "word/media/vardelio-picture.png";
constexpr const char* kPictureRelation = "rIdVardelioPicture";
// Drawing ids of the pictures put in start here, far above what documents use.
constexpr int kFirstDrawingId = 70000;

const QString kTypePrefix
    = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
const QString kDocumentType = kTypePrefix + QStringLiteral("document.main+xml");
const QString kTemplateType = kTypePrefix + QStringLiteral("template.main+xml");

// Marks of the places where values go while a part is prepared: characters of
// the private use area, which no template holds around a number.
const QChar kSlotOpen(0xE000);
const QChar kSlotClose(0xE001);
const QByteArray kSlotOpenUtf8("\xEE\x80\x80");
const QByteArray kSlotCloseUtf8("\xEE\x80\x81");
constexpr char16_t kBarrier = 0x0001;

FillError damaged()
{
    return FillError(QStringLiteral("الملف المختار ليس نموذج وورد صالحًا أو أنه تالف"));
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

bool parseXml(pugi::xml_document& xml, const QByteArray& bytes)
{
    return bool(xml.load_buffer(bytes.constData(), size_t(bytes.size()),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata,
        pugi::encoding_utf8));
}

QByteArray toBytes(const pugi::xml_node& node)
{
    std::ostringstream stream;
    node.print(stream, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string text = stream.str();
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray documentBytes(const pugi::xml_document& xml)
{
    std::ostringstream stream;
    xml.save(stream, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string text = stream.str();
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Which parts hold text that placeholders may stand in.
bool isTextPart(const QString& type)
{
    if (!type.startsWith(kTypePrefix))
        return false;
    const QString rest = type.mid(kTypePrefix.size());
    return rest == QLatin1String("document.main+xml") || rest == QLatin1String("template.main+xml")
        || rest == QLatin1String("header+xml") || rest == QLatin1String("footer+xml")
        || rest == QLatin1String("footnotes+xml") || rest == QLatin1String("endnotes+xml");
}

QString relationsPartOf(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1)
        + QStringLiteral(".rels");
}

// Run content that ends a stretch of text: a placeholder never spans it.
bool isBarrier(std::string_view name)
{
    static const std::vector<std::string_view> names = { "w:tab", "w:br", "w:cr", "w:drawing",
        "w:pict", "w:object", "w:sym", "w:noBreakHyphen", "w:softHyphen", "w:ptab", "w:fldChar",
        "w:footnoteReference", "w:endnoteReference", "mc:AlternateContent", "w:p", "w:tbl" };
    for (std::string_view barrier : names) {
        if (name == barrier)
            return true;
    }
    return false;
}

// Properties and text that is not shown (field codes, deleted text).
bool isSkipped(std::string_view name)
{
    return name == "w:pPr" || name == "w:rPr" || name == "w:instrText" || name == "w:delText"
        || name == "w:del" || name == "w:moveFrom";
}

struct Atom
{
    pugi::xml_node text; // w:t, or null for a barrier
    QString value;
};

void collectAtoms(pugi::xml_node node, std::vector<Atom>& atoms)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = child.name();
        if (name == "w:t") {
            atoms.push_back({ child, utf8(child.child_value()) });
        } else if (isBarrier(name)) {
            atoms.push_back({ {}, QString(QChar(kBarrier)) });
        } else if (!isSkipped(name)) {
            collectAtoms(child, atoms);
        }
    }
}

void collectNamed(pugi::xml_node node, const char* name, std::vector<pugi::xml_node>& found)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::string_view(child.name()) == name)
            found.push_back(child);
        collectNamed(child, name, found);
    }
}

pugi::xml_node ancestor(pugi::xml_node node, const char* name)
{
    for (pugi::xml_node up = node.parent(); up; up = up.parent()) {
        if (std::string_view(up.name()) == name)
            return up;
    }
    return {};
}

// Centres a paragraph, keeping the order of its properties that Word expects.
void centreParagraph(pugi::xml_node paragraph)
{
    pugi::xml_node pPr = paragraph.child("w:pPr");
    if (!pPr)
        pPr = paragraph.prepend_child("w:pPr");
    pugi::xml_node jc = pPr.child("w:jc");
    if (!jc) {
        static const std::vector<std::string_view> after
            = { "w:textDirection", "w:textAlignment", "w:textboxTightWrap", "w:outlineLvl",
                  "w:divId", "w:cnfStyle", "w:rPr", "w:sectPr", "w:pPrChange" };
        pugi::xml_node before;
        for (pugi::xml_node child = pPr.first_child(); child && !before;
             child = child.next_sibling()) {
            for (std::string_view name : after) {
                if (child.name() == name) {
                    before = child;
                    break;
                }
            }
        }
        jc = before ? pPr.insert_child_before("w:jc", before) : pPr.append_child("w:jc");
    }
    pugi::xml_attribute value = jc.attribute("w:val");
    if (!value)
        value = jc.append_attribute("w:val");
    value.set_value("center");
}

void setExtent(pugi::xml_node inlineNode, const QSizeF& size)
{
    const long long cx = std::llround(size.width() * kEmuPerPoint);
    const long long cy = std::llround(size.height() * kEmuPerPoint);
    if (pugi::xml_node extent = inlineNode.child("wp:extent")) {
        extent.attribute("cx").set_value(cx);
        extent.attribute("cy").set_value(cy);
    }
    std::vector<pugi::xml_node> exts;
    collectNamed(inlineNode, "a:ext", exts);
    for (pugi::xml_node ext : exts) {
        if (std::string_view(ext.parent().name()) == "a:xfrm" && ext.attribute("cx")) {
            ext.attribute("cx").set_value(cx);
            ext.attribute("cy").set_value(cy);
        }
    }
}

void ensureNamespace(pugi::xml_node root, const char* name, const char* uri)
{
    if (!root.attribute(name))
        root.append_attribute(name) = uri;
}

struct Slot
{
    int replacement = 0;
    bool picture = false;
    QByteArray runProperties; // the run's w:rPr, for the run that follows a picture
};

struct FilledPart
{
    QString name;
    QList<QByteArray> segments; // one more than slotList
    QList<Slot> slotList;
};

// How each part of the new package is made.
struct PlanItem
{
    enum Kind
    {
        Copy,
        Constant,
        Filled
    } kind;
    int index = 0; // entry of the template (Copy) or filled part (Filled)
    QString name; // Constant
    QByteArray bytes; // Constant
};

struct Compiled
{
    std::vector<PlanItem> plan;
    std::vector<FilledPart> parts;
    bool hasPictureSlots = false;
    QSizeF pictureSize; // valid when pictures are sized
};

QString keyOf(const QList<Replacement>& replacements, const QSizeF& size, Output output)
{
    QString key = QString::number(int(output)) + QLatin1Char('|')
        + (size.isValid() ? QStringLiteral("%1x%2").arg(size.width()).arg(size.height())
                          : QStringLiteral("-"));
    for (const Replacement& replacement : replacements) {
        key += QChar(0xE002);
        key += replacement.isPicture ? QLatin1Char('P') : QLatin1Char('T');
        key += replacement.placeholder;
    }
    return key;
}

struct PreparedPicture
{
    QByteArray source;
    QByteArray png;
    QSizeF naturalSize; // points
};

} // namespace

struct TemplateFill::Data
{
    ZipPackage package;
    QString mainPart;
    QHash<QString, QString> partTypes; // text parts and their content types
    QByteArray contentTypes;
    mutable std::map<QString, std::shared_ptr<Compiled>> compiled;
    mutable std::optional<PreparedPicture> picture;

    std::shared_ptr<Compiled> compile(
        const QList<Replacement>& replacements, const QSizeF& size, Output output) const;
    FilledPart compilePart(const QString& name, const QByteArray& bytes,
        const QList<Replacement>& replacements, const QSizeF& size, int& nextSlot) const;
    const PreparedPicture& preparePicture(const QByteArray& bytes) const;
};

TemplateFill::TemplateFill(std::shared_ptr<Data> data)
    : d(std::move(data))
{
}

TemplateFill::~TemplateFill() = default;

TemplateFill TemplateFill::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FillError(QStringLiteral("تعذر فتح ملف النموذج\n%1").arg(path));
    return fromBytes(file.readAll());
}

TemplateFill TemplateFill::fromBytes(const QByteArray& bytes)
{
    std::optional<ZipPackage> package = ZipPackage::read(bytes);
    if (!package)
        throw damaged();
    auto data = std::make_shared<Data>();
    data->package = std::move(*package);
    const ZipPackage::Entry* types = data->package.find(QString::fromLatin1(kContentTypes));
    if (!types)
        throw damaged();
    const std::optional<QByteArray> typesBytes = data->package.content(*types);
    pugi::xml_document xml;
    if (!typesBytes || !parseXml(xml, *typesBytes))
        throw damaged();
    data->contentTypes = *typesBytes;
    for (pugi::xml_node override : xml.document_element().children("Override")) {
        const QString type = utf8(override.attribute("ContentType").value());
        QString part = utf8(override.attribute("PartName").value());
        if (part.startsWith(QLatin1Char('/')))
            part.remove(0, 1);
        if (!isTextPart(type) || !data->package.find(part))
            continue;
        data->partTypes.insert(part, type);
        if (type == kDocumentType || type == kTemplateType)
            data->mainPart = part;
    }
    if (data->mainPart.isEmpty())
        throw damaged();
    // Every text part must read, or the first fill would fail on it instead.
    for (auto it = data->partTypes.cbegin(); it != data->partTypes.cend(); ++it) {
        const std::optional<QByteArray> content
            = data->package.content(*data->package.find(it.key()));
        pugi::xml_document part;
        if (!content || !parseXml(part, *content))
            throw damaged();
    }
    return TemplateFill(std::move(data));
}

QString TemplateFill::bodyText() const
{
    const std::optional<QByteArray> content = d->package.content(*d->package.find(d->mainPart));
    pugi::xml_document xml;
    if (!content || !parseXml(xml, *content))
        return {};
    std::vector<pugi::xml_node> paragraphs;
    collectNamed(xml, "w:p", paragraphs);
    QStringList lines;
    for (pugi::xml_node paragraph : paragraphs) {
        std::vector<Atom> atoms;
        collectAtoms(paragraph, atoms);
        QString line;
        for (const Atom& atom : atoms) {
            if (atom.text)
                line += atom.value;
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

FilledPart TemplateFill::Data::compilePart(const QString& name, const QByteArray& bytes,
    const QList<Replacement>& replacements, const QSizeF& size, int& nextSlot) const
{
    FilledPart part;
    part.name = name;
    pugi::xml_document xml;
    if (!parseXml(xml, bytes))
        throw damaged();

    QList<Slot> slotList; // by slot number
    bool pictureSlots = false;
    std::vector<pugi::xml_node> paragraphs;
    collectNamed(xml, "w:p", paragraphs);
    for (pugi::xml_node paragraph : paragraphs) {
        std::vector<Atom> atoms;
        collectAtoms(paragraph, atoms);
        QString text;
        std::vector<int> atomOf; // the atom of each character of text
        for (int i = 0; i < int(atoms.size()); ++i) {
            text += atoms[size_t(i)].value;
            atomOf.insert(atomOf.end(), size_t(atoms[size_t(i)].value.size()), i);
        }
        if (text.isEmpty())
            continue;

        // Claim the occurrences, earlier placeholders first.
        struct Claim
        {
            int start;
            int end;
            int replacement;
        };
        std::vector<Claim> claims;
        std::vector<bool> taken(size_t(text.size()), false);
        for (int r = 0; r < replacements.size(); ++r) {
            const QString& placeholder = replacements[r].placeholder;
            if (placeholder.isEmpty())
                continue;
            for (qsizetype at = text.indexOf(placeholder); at >= 0;) {
                const qsizetype end = at + placeholder.size();
                bool free = true;
                for (qsizetype i = at; i < end && free; ++i)
                    free = !taken[size_t(i)];
                if (!free) {
                    at = text.indexOf(placeholder, at + 1);
                    continue;
                }
                for (qsizetype i = at; i < end; ++i)
                    taken[size_t(i)] = true;
                claims.push_back({ int(at), int(end), r });
                at = text.indexOf(placeholder, end);
            }
        }
        if (claims.empty())
            continue;
        std::sort(claims.begin(), claims.end(),
            [](const Claim& a, const Claim& b) { return a.start < b.start; });

        // Offsets of each atom's first character in the paragraph's text.
        std::vector<int> atomStart(atoms.size(), 0);
        for (size_t i = 1; i < atoms.size(); ++i)
            atomStart[i] = atomStart[i - 1] + int(atoms[i - 1].value.size());

        // From the last claim to the first, so that the offsets of the earlier
        // ones stay right: each only cuts text after its own start.
        bool centre = false;
        for (auto claim = claims.rbegin(); claim != claims.rend(); ++claim) {
            const int first = atomOf[size_t(claim->start)];
            const int last = atomOf[size_t(claim->end - 1)];
            const int startOffset = claim->start - atomStart[size_t(first)];
            const int endOffset = claim->end - atomStart[size_t(last)];
            Atom& head = atoms[size_t(first)];
            Atom& tail = atoms[size_t(last)];
            const QString suffix = tail.value.mid(endOffset);
            for (int i = first + 1; i < last; ++i)
                atoms[size_t(i)].value.clear();
            if (last != first)
                tail.value = suffix;

            const int slotNumber = nextSlot++;
            Slot slot;
            slot.replacement = claim->replacement;
            slot.picture = replacements[claim->replacement].isPicture;
            if (slot.picture) {
                pictureSlots = true;
                centre = centre || size.isValid();
                if (pugi::xml_node rPr = head.text.parent().child("w:rPr"))
                    slot.runProperties = toBytes(rPr);
            }
            slotList.append(slot);
            head.value = head.value.left(startOffset) + kSlotOpen + QString::number(slotNumber)
                + kSlotClose + (last == first ? suffix : QString());
            if (!head.text.attribute("xml:space"))
                head.text.append_attribute("xml:space") = "preserve";
        }
        for (const Atom& atom : atoms) {
            if (atom.text)
                atom.text.text().set(atom.value.toUtf8().constData());
        }
        if (centre)
            centreParagraph(paragraph);
    }

    if (size.isValid()) {
        std::vector<pugi::xml_node> pictures;
        collectNamed(xml, "wp:inline", pictures);
        for (pugi::xml_node picture : pictures) {
            setExtent(picture, size);
            if (pugi::xml_node paragraph = ancestor(picture, "w:p"))
                centreParagraph(paragraph);
        }
    }
    if (pictureSlots) {
        pugi::xml_node root = xml.document_element();
        ensureNamespace(root, "xmlns:wp",
            "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
        ensureNamespace(
            root, "xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    }

    // Cut the serialized part at the marks.
    const QByteArray out = documentBytes(xml);
    const int firstSlot = nextSlot - int(slotList.size());
    qsizetype from = 0;
    for (qsizetype at = out.indexOf(kSlotOpenUtf8); at >= 0;
         at = out.indexOf(kSlotOpenUtf8, from)) {
        const qsizetype close = out.indexOf(kSlotCloseUtf8, at);
        bool ok = false;
        const int number = close > at
            ? out.mid(at + kSlotOpenUtf8.size(), close - at - kSlotOpenUtf8.size()).toInt(&ok)
            : -1;
        if (!ok || number < firstSlot || number >= nextSlot)
            throw damaged();
        part.segments.append(out.mid(from, at - from));
        part.slotList.append(slotList[number - firstSlot]);
        from = close + kSlotCloseUtf8.size();
    }
    part.segments.append(out.mid(from));
    if (part.slotList.size() != slotList.size())
        throw damaged();
    return part;
}

std::shared_ptr<Compiled> TemplateFill::Data::compile(
    const QList<Replacement>& replacements, const QSizeF& size, Output output) const
{
    auto result = std::make_shared<Compiled>();
    result->pictureSize = size;
    int nextSlot = 0;
    QHash<QString, int> filledIndex;
    QStringList partsWithPictures;
    for (const ZipPackage::Entry& entry : package.entries()) {
        if (!partTypes.contains(entry.name))
            continue;
        const std::optional<QByteArray> bytes = package.content(entry);
        if (!bytes)
            throw damaged();
        FilledPart part = compilePart(entry.name, *bytes, replacements, size, nextSlot);
        const bool changed = !part.slotList.isEmpty() || size.isValid();
        if (!changed)
            continue;
        for (const Slot& slot : part.slotList) {
            if (slot.picture) {
                result->hasPictureSlots = true;
                if (!partsWithPictures.contains(entry.name))
                    partsWithPictures << entry.name;
            }
        }
        filledIndex.insert(entry.name, int(result->parts.size()));
        result->parts.push_back(std::move(part));
    }

    // The content types: a document (or a template), and PNG pictures.
    pugi::xml_document types;
    parseXml(types, contentTypes);
    pugi::xml_node typesRoot = types.document_element();
    const QString mainType = output == Output::Document ? kDocumentType : kTemplateType;
    for (pugi::xml_node override : typesRoot.children("Override")) {
        QString part = utf8(override.attribute("PartName").value());
        if (part.startsWith(QLatin1Char('/')))
            part.remove(0, 1);
        if (part == mainPart)
            override.attribute("ContentType").set_value(mainType.toUtf8().constData());
    }
    if (result->hasPictureSlots) {
        bool hasPng = false;
        for (pugi::xml_node item : typesRoot.children("Default"))
            hasPng = hasPng
                || QString::fromUtf8(item.attribute("Extension").value()).toLower()
                    == QLatin1String("png");
        if (!hasPng) {
            pugi::xml_node item = typesRoot.prepend_child("Default");
            item.append_attribute("Extension") = "png";
            item.append_attribute("ContentType") = "image/png";
        }
    }
    const QByteArray typesBytes
        = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)")
        + toBytes(typesRoot);

    // The relations of each part that receives the picture.
    std::map<QString, QByteArray> relations;
    for (const QString& part : partsWithPictures) {
        const QString relationsName = relationsPartOf(part);
        pugi::xml_document rels;
        const ZipPackage::Entry* existing = package.find(relationsName);
        std::optional<QByteArray> existingBytes;
        if (existing)
            existingBytes = package.content(*existing);
        if (!existingBytes || !parseXml(rels, *existingBytes)) {
            rels.reset();
            pugi::xml_node root = rels.append_child("Relationships");
            root.append_attribute("xmlns")
                = "http://schemas.openxmlformats.org/package/2006/relationships";
        }
        pugi::xml_node root = rels.document_element();
        pugi::xml_node relation = root.append_child("Relationship");
        relation.append_attribute("Id") = kPictureRelation;
        relation.append_attribute("Type")
            = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
        const QString folder = part.left(part.lastIndexOf(QLatin1Char('/')));
        const QString target = folder == QLatin1String("word")
            ? QStringLiteral("media/vardelio-picture.png")
            : QStringLiteral("/") + QString::fromLatin1(kPicturePart);
        relation.append_attribute("Target") = target.toUtf8().constData();
        relations[relationsName]
            = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)")
            + toBytes(root);
    }

    // The plan: the template's parts in their order, changed where needed,
    // then the new relations and the picture.
    for (int i = 0; i < package.entries().size(); ++i) {
        const ZipPackage::Entry& entry = package.entries()[i];
        PlanItem item { PlanItem::Copy, i, {}, {} };
        if (entry.name == QLatin1String(kContentTypes)) {
            item = { PlanItem::Constant, 0, entry.name, typesBytes };
        } else if (auto rel = relations.find(entry.name); rel != relations.end()) {
            item = { PlanItem::Constant, 0, entry.name, rel->second };
            relations.erase(rel);
        } else if (filledIndex.contains(entry.name)) {
            item = { PlanItem::Filled, filledIndex.value(entry.name), {}, {} };
        } else if (entry.name == QLatin1String(kPicturePart)) {
            continue;
        }
        result->plan.push_back(item);
    }
    for (const auto& [name, bytes] : relations)
        result->plan.push_back({ PlanItem::Constant, 0, name, bytes });
    return result;
}

const PreparedPicture& TemplateFill::Data::preparePicture(const QByteArray& bytes) const
{
    if (picture && picture->source == bytes)
        return *picture;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    QImage image;
    PreparedPicture prepared;
    prepared.source = bytes;
    if (format == "png") {
        prepared.png = bytes;
        prepared.naturalSize = QSizeF(reader.size()) * 72.0 / 96.0;
    } else if (!format.isEmpty() && reader.read(&image)) {
        QBuffer out(&prepared.png);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "PNG");
        prepared.naturalSize = QSizeF(image.size()) * 72.0 / 96.0;
    }
    if (prepared.png.isEmpty() || prepared.naturalSize.isEmpty())
        throw FillError(
            QStringLiteral("تعذر إدراج الشعار في الخطاب: ملف الشعار غير موجود أو تالف"));
    picture = prepared;
    return *picture;
}

namespace {

void appendEscaped(QByteArray& out, const QString& value)
{
    static const QByteArray breakRun(R"(</w:t><w:br/><w:t xml:space="preserve">)");
    static const QByteArray tabRun(R"(</w:t><w:tab/><w:t xml:space="preserve">)");
    QString plain;
    plain.reserve(value.size());
    auto flush = [&] {
        out += plain.toUtf8();
        plain.clear();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        switch (c) {
        case u'&':
            plain += QLatin1String("&amp;");
            break;
        case u'<':
            plain += QLatin1String("&lt;");
            break;
        case u'>':
            plain += QLatin1String("&gt;");
            break;
        case u'\r':
            if (i + 1 < value.size() && value[i + 1] == QLatin1Char('\n'))
                ++i;
            [[fallthrough]];
        case u'\n':
            flush();
            out += breakRun;
            break;
        case u'\t':
            flush();
            out += tabRun;
            break;
        default:
            // Characters XML cannot hold are left out.
            if (c >= 0x20 && c != 0xFFFE && c != 0xFFFF)
                plain += QChar(c);
        }
    }
    flush();
}

QByteArray drawingXml(int id, const QSizeF& size)
{
    const long long cx = std::llround(size.width() * kEmuPerPoint);
    const long long cy = std::llround(size.height() * kEmuPerPoint);
    return QStringLiteral(
        R"(<w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="%1" cy="%2"/>)"
        R"(<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id="%3" name="Logo %3"/>)"
        R"(<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" noChangeAspect="1"/></wp:cNvGraphicFramePr>)"
        R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
        R"(<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:nvPicPr><pic:cNvPr id="%3" name="Logo %3"/><pic:cNvPicPr/></pic:nvPicPr>)"
        R"(<pic:blipFill><a:blip r:embed="%4"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
        R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%1" cy="%2"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>)"
        R"(</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>)")
        .arg(cx)
        .arg(cy)
        .arg(id)
        .arg(QLatin1String(kPictureRelation))
        .toUtf8();
}

} // namespace

QByteArray TemplateFill::fill(
    const QList<Replacement>& replacements, const FillPicture& picture, Output output) const
{
    const QString key = keyOf(replacements, picture.size, output);
    auto found = d->compiled.find(key);
    if (found == d->compiled.end()) {
        // A run fills with one list; a handful of lists is all a session sees.
        if (d->compiled.size() > 16)
            d->compiled.clear();
        found = d->compiled.emplace(key, d->compile(replacements, picture.size, output)).first;
    }
    const Compiled& compiled = *found->second;

    const PreparedPicture* prepared
        = compiled.hasPictureSlots ? &d->preparePicture(picture.bytes) : nullptr;
    const QSizeF pictureSize = compiled.pictureSize.isValid()
        ? compiled.pictureSize
        : (prepared ? prepared->naturalSize : QSizeF());

    std::vector<QByteArray> values(size_t(replacements.size()));
    for (int r = 0; r < replacements.size(); ++r) {
        if (!replacements[r].isPicture)
            appendEscaped(values[size_t(r)], replacements[r].value);
    }

    ZipWriter writer(d->package.entries().size() * 256 + 64 * 1024);
    int drawingId = kFirstDrawingId;
    for (const PlanItem& item : compiled.plan) {
        switch (item.kind) {
        case PlanItem::Copy:
            writer.addCopy(d->package, d->package.entries()[item.index]);
            break;
        case PlanItem::Constant:
            writer.addStored(item.name, item.bytes);
            break;
        case PlanItem::Filled: {
            const FilledPart& part = compiled.parts[size_t(item.index)];
            QByteArray out;
            qsizetype expected = 0;
            for (const QByteArray& segment : part.segments)
                expected += segment.size();
            out.reserve(expected + part.slotList.size() * 64);
            for (int s = 0; s < part.slotList.size(); ++s) {
                out += part.segments[s];
                const Slot& slot = part.slotList[s];
                if (!slot.picture) {
                    out += values[size_t(slot.replacement)];
                    continue;
                }
                // The picture stands in a run of its own between the text before
                // and after the placeholder, which keep their formatting.
                out += "</w:t></w:r><w:r>";
                out += slot.runProperties;
                out += drawingXml(drawingId++, pictureSize);
                out += "</w:r><w:r>";
                out += slot.runProperties;
                out += R"(<w:t xml:space="preserve">)";
            }
            out += part.segments.last();
            writer.addStored(part.name, out);
            break;
        }
        }
    }
    if (prepared)
        writer.addStored(QString::fromLatin1(kPicturePart), prepared->png);
    return writer.finish();
}

} // namespace platform::docx
