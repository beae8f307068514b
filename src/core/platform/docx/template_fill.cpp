#include "core/platform/docx/template_fill.h"
#include "core/common/bidi.h"
#include "core/common/one_line.h"

#include "core/platform/docx/xml_bytes.h"
#include "core/platform/docx/zip_package.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLocale>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_set>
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

// Stands in a paragraph's text for run content that ends a stretch of text.
constexpr char16_t kBarrier = 0x0001;

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

constexpr unsigned kParseOptions
    = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

// Parses the bytes where they lie: the document points into them, so they
// must outlive it and not be shared.
bool parseInPlace(pugi::xml_document& xml, QByteArray& bytes)
{
    return bool(xml.load_buffer_inplace(
        bytes.data(), size_t(bytes.size()), kParseOptions, pugi::encoding_utf8));
}

bool parseXml(pugi::xml_document& xml, const QByteArray& bytes)
{
    return bool(xml.load_buffer(
        bytes.constData(), size_t(bytes.size()), kParseOptions, pugi::encoding_utf8));
}

QByteArray toBytes(const pugi::xml_node& node)
{
    QByteArray out;
    XmlBytesWriter writer(out);
    node.print(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out;
}

// The tags and attributes of the parts read so far.
struct MarkupCount
{
    qint64 tags = 0;
    qint64 attributes = 0;
};

// A count as the messages write it: "600,000".
QString countText(qint64 count)
{
    static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    return grouped.toString(count);
}

// A limit of bytes as the messages write it: "16 ميغابايت", "512 كيلوبايت".
QString sizeText(qint64 bytes)
{
    constexpr qint64 kKilo = 1024;
    constexpr qint64 kMega = 1024 * kKilo;
    if (bytes >= kMega && bytes % kMega == 0)
        return QStringLiteral("%1 ميغابايت").arg(countText(bytes / kMega));
    if (bytes >= kKilo && bytes % kKilo == 0)
        return QStringLiteral("%1 كيلوبايت").arg(countText(bytes / kKilo));
    return QStringLiteral("%1 بايت").arg(countText(bytes));
}

// Whether a part is a picture, by its name.
bool isPicture(const QString& part)
{
    static const QStringList extensions = { QStringLiteral("png"), QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("jfif"), QStringLiteral("gif"),
        QStringLiteral("bmp"), QStringLiteral("dib"), QStringLiteral("tif"), QStringLiteral("tiff"),
        QStringLiteral("emf"), QStringLiteral("wmf"), QStringLiteral("svg"),
        QStringLiteral("wdp") };
    return extensions.contains(part.section(QLatin1Char('.'), -1).toLower());
}

// Checks a part's XML before it is parsed: no tag or text longer than the
// limit, and the template's tags and attributes within theirs (every element
// and every text of the parsed part starts at a "<", every attribute has its
// "="), so that the parsed part's size is known before it is made. Comments,
// processing instructions and character data are passed over whole, as the
// parser passes over them. Word writes no document type; one is refused
// rather than parsed, and with it every entity declaration.
// `part` names the part in the messages.
void checkMarkup(
    const QByteArray& xml, const QString& part, const TemplateLimits& limits, MarkupCount& count)
{
    const auto tokenTooLong = [&] {
        return FillError::tooLarge(
            QStringLiteral("في %1 مقطع متصل أطول من %2، وهو أطول ما يقبله البرنامج")
                .arg(part, sizeText(limits.tokenBytes)));
    };
    const std::string_view text(xml.constData(), size_t(xml.size()));
    size_t last = 0; // where the last tag or text began
    qint64 tags = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (qint64(at - last) > limits.tokenBytes)
            throw tokenTooLong();
        last = at;
        ++tags;
        const std::string_view rest = text.substr(at);
        std::string_view close;
        if (rest.starts_with("<!--"))
            close = "-->";
        else if (rest.starts_with("<![CDATA["))
            close = "]]>";
        else if (rest.starts_with("<?"))
            close = "?>";
        else if (rest.starts_with("<!"))
            throw FillError::damaged();
        if (!close.empty()) {
            const size_t end = text.find(close, at + 2);
            if (end == std::string_view::npos)
                throw FillError::damaged();
            at = end + close.size() - 1;
            if (qint64(at - last) > limits.tokenBytes)
                throw tokenTooLong();
            last = at;
        }
    }
    if (qint64(text.size() - last) > limits.tokenBytes)
        throw tokenTooLong();
    count.tags += tags;
    count.attributes += std::count(text.begin(), text.end(), '=');
    if (count.tags > limits.tags)
        throw FillError::tooLarge(QStringLiteral("عدد ما في نصوصه من فقرات ومقاطع وتنسيقات أكثر "
                                                 "من %1، وهو أكثر ما يقبله البرنامج")
                                      .arg(countText(limits.tags)));
    if (count.attributes > limits.attributes)
        throw FillError::tooLarge(
            QStringLiteral("عدد خصائص التنسيق في نصوصه أكثر من %1، وهو أكثر ما يقبله البرنامج")
                .arg(countText(limits.attributes)));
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

// Visits the elements under root in document order. enter(element) says
// whether to go into its children; leave(element) follows, after them. No
// recursion: the nesting of a hostile part cannot exhaust the stack.
template <typename Enter, typename Leave>
void walk(pugi::xml_node root, Enter&& enter, Leave&& leave)
{
    pugi::xml_node node = root.first_child();
    while (node) {
        const bool element = node.type() == pugi::node_element;
        if (element && enter(node) && node.first_child()) {
            node = node.first_child();
            continue;
        }
        if (element)
            leave(node);
        while (!node.next_sibling()) {
            node = node.parent();
            if (!node || node == root)
                return;
            leave(node);
        }
        node = node.next_sibling();
    }
}

template <typename Enter> void walk(pugi::xml_node root, Enter&& enter)
{
    walk(root, std::forward<Enter>(enter), [](pugi::xml_node) {});
}

struct Atom
{
    pugi::xml_node text; // w:t, or null for a barrier
    QString value;
};

std::vector<Atom> atomsOf(pugi::xml_node paragraph)
{
    std::vector<Atom> atoms;
    walk(paragraph, [&](pugi::xml_node child) {
        const std::string_view name = child.name();
        if (name == "w:t") {
            atoms.push_back({ child, utf8(child.child_value()) });
            return false;
        }
        if (isBarrier(name)) {
            atoms.push_back({ {}, QString(QChar(kBarrier)) });
            return false;
        }
        return !isSkipped(name);
    });
    return atoms;
}

std::vector<pugi::xml_node> collectNamed(pugi::xml_node root, std::string_view name)
{
    std::vector<pugi::xml_node> found;
    walk(root, [&](pugi::xml_node child) {
        if (child.name() == name)
            found.push_back(child);
        return true;
    });
    return found;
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

// The paragraphs centred so far in a part: each is centred once.
class Centring
{
public:
    void centre(pugi::xml_node paragraph)
    {
        if (paragraph && m_done.insert(paragraph.internal_object()).second)
            centreParagraph(paragraph);
    }

private:
    std::unordered_set<pugi::xml_node_struct*> m_done;
};

// Gives every picture in line with the text the size and centres its
// paragraph, in one pass over the part.
void sizePictures(pugi::xml_node root, const QSizeF& size, Centring& centring)
{
    const long long cx = std::llround(size.width() * kEmuPerPoint);
    const long long cy = std::llround(size.height() * kEmuPerPoint);
    std::vector<pugi::xml_node> paragraphs; // the open w:p elements, innermost last
    int inlineDepth = 0;
    walk(
        root,
        [&](pugi::xml_node node) {
            const std::string_view name = node.name();
            if (name == "w:p") {
                paragraphs.push_back(node);
            } else if (name == "wp:inline") {
                ++inlineDepth;
                if (pugi::xml_node extent = node.child("wp:extent")) {
                    extent.attribute("cx").set_value(cx);
                    extent.attribute("cy").set_value(cy);
                }
                if (!paragraphs.empty())
                    centring.centre(paragraphs.back());
            } else if (name == "a:ext" && inlineDepth > 0
                && std::string_view(node.parent().name()) == "a:xfrm" && node.attribute("cx")) {
                node.attribute("cx").set_value(cx);
                node.attribute("cy").set_value(cy);
            }
            return true;
        },
        [&](pugi::xml_node node) {
            const std::string_view name = node.name();
            if (name == "w:p")
                paragraphs.pop_back();
            else if (name == "wp:inline")
                --inlineDepth;
        });
}

void ensureNamespace(pugi::xml_node root, const char* name, const char* uri)
{
    if (!root.attribute(name))
        root.append_attribute(name) = uri;
}

// Two characters of the private use area that mark the places where values go
// while a part is prepared, chosen among those the part does not hold.
struct Marks
{
    QChar open;
    QChar close;
    QByteArray openUtf8;
    QByteArray closeUtf8;
};

Marks marksFor(const QByteArray& xml)
{
    // U+E000 to U+E1FF are EE 80 80 to EE 87 BF in UTF-8: which of them the
    // part holds is found in one pass.
    std::vector<bool> held(0x200, false);
    const char* const end = xml.constData() + xml.size();
    for (const char* at = xml.constData();
         (at = static_cast<const char*>(std::memchr(at, '\xEE', size_t(end - at)))); ++at) {
        if (end - at >= 3) {
            const auto second = static_cast<unsigned char>(at[1]);
            const auto third = static_cast<unsigned char>(at[2]);
            if (second >= 0x80 && second <= 0x87 && third >= 0x80 && third <= 0xBF)
                held[size_t(((second & 0x07) << 6) | (third & 0x3F))] = true;
        }
    }
    for (char16_t open = 0; open < 0x200; open += 2) {
        if (!held[open] && !held[open + 1u]) {
            const QChar first(char16_t(0xE000 + open));
            const QChar second(char16_t(0xE000 + open + 1));
            return { first, second, QString(first).toUtf8(), QString(second).toUtf8() };
        }
    }
    throw FillError::damaged();
}

struct Slot
{
    int replacement = 0;
    bool picture = false;
    int runProperties = 0; // of a picture: the run's w:rPr, for the run that follows it
};

// A part cut at the places where values go: its XML, and the stretches of
// it between those places, one more than the slots.
struct FilledPart
{
    QString name;
    QByteArray xml;
    std::vector<std::pair<qsizetype, qsizetype>> segments; // start, length
    std::vector<Slot> slotList;
    std::vector<QByteArray> runProperties;
    qsizetype segmentBytes = 0;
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
    int rank = 0; // where the part stands in the package (partRank)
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

FillError FillError::damaged()
{
    FillError error(QStringLiteral("الملف المختار ليس نموذج وورد صالحًا أو أنه تالف"));
    error.m_damage = true;
    return error;
}

FillError FillError::tooLarge(const QString& what)
{
    return FillError(QStringLiteral("تعذر استعمال النموذج لأنه كبير جدًا: ") + what);
}

FillError FillError::fileTooLarge(const TemplateLimits& limits)
{
    return tooLarge(QStringLiteral("حجم ملفه أكبر من %1، وهو أكبر ملف نموذج يقبله البرنامج")
                        .arg(sizeText(limits.fileBytes)));
}

struct TemplateFill::Data
{
    ZipPackage package;
    TemplateLimits limits;
    QString mainPart;
    QHash<QString, QString> partTypes; // text parts and their content types
    QByteArray contentTypes;
    // The fills of a run use one list, its preview another: a few are kept.
    mutable std::vector<std::pair<QString, std::shared_ptr<Compiled>>> compiled;
    mutable std::optional<PreparedPicture> picture;

    // Refuses a part read as XML that is larger than such a part may be.
    void checkPartSize(const ZipPackage::Entry& entry) const;
    // A part read as XML, unpacked: held to the limits of one such part
    // before it is unpacked.
    QByteArray partBytes(const ZipPackage::Entry& entry) const;
    // The part as the messages name it: "نص المستند", "الصورة image1.bmp".
    QString partLabel(const QString& part) const;
    std::shared_ptr<Compiled> compile(
        const QList<Replacement>& replacements, const QSizeF& size, Output output) const;
    FilledPart compilePart(const QString& name, QByteArray bytes,
        const QList<Replacement>& replacements, const QSizeF& size, int& nextSlot) const;
    const PreparedPicture& preparePicture(const QByteArray& bytes) const;
};

TemplateFill::TemplateFill(std::shared_ptr<Data> data)
    : d(std::move(data))
{
}

TemplateFill::~TemplateFill() = default;

TemplateFill TemplateFill::load(const QString& path, const TemplateLimits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FillError(QStringLiteral("تعذر فتح ملف النموذج\n%1").arg(common::isolatedPath(path)));
    if (file.size() > limits.fileBytes)
        throw FillError::fileTooLarge(limits);
    return fromBytes(file.readAll(), limits);
}

QString TemplateFill::Data::partLabel(const QString& part) const
{
    if (part == mainPart)
        return QStringLiteral("نص المستند");
    const QString type = partTypes.value(part);
    if (type.endsWith(QLatin1String("header+xml")))
        return QStringLiteral("نص رأس الصفحة");
    if (type.endsWith(QLatin1String("footer+xml")))
        return QStringLiteral("نص تذييل الصفحة");
    if (type.endsWith(QLatin1String("footnotes+xml")))
        return QStringLiteral("نص الحواشي السفلية");
    if (type.endsWith(QLatin1String("endnotes+xml")))
        return QStringLiteral("نص الحواشي الختامية");
    if (isPicture(part))
        return QStringLiteral("الصورة ") + common::isolated(part.section(QLatin1Char('/'), -1));
    return QStringLiteral("الجزء الداخلي ") + common::isolated(part);
}

void TemplateFill::Data::checkPartSize(const ZipPackage::Entry& entry) const
{
    if (entry.size > limits.partBytes)
        throw FillError::tooLarge(
            QStringLiteral("%1 أكبر من %2 بعد فك الضغط، وهو أكبر ما يقبله البرنامج لنص واحد")
                .arg(partLabel(entry.name), sizeText(limits.partBytes)));
}

QByteArray TemplateFill::Data::partBytes(const ZipPackage::Entry& entry) const
{
    checkPartSize(entry);
    // A part that packs far better than XML does is refused before it is
    // unpacked. Pictures, which are never unpacked here, are not held to
    // this: a logo of white space packs as well as a zip bomb.
    if (entry.size > limits.ratioFloor
        && qint64(entry.size) > limits.ratio * qMax<qint64>(1, entry.compressedSize))
        throw FillError::tooLarge(QStringLiteral("%1 يتمدد عند فك الضغط إلى أكثر من %2 ضعف "
                                                 "حجمه في الملف، وهو أكثر ما يقبله البرنامج")
                                      .arg(partLabel(entry.name), countText(limits.ratio)));
    std::optional<QByteArray> content = package.content(entry);
    if (!content)
        throw FillError::damaged();
    return std::move(*content);
}

TemplateFill TemplateFill::fromBytes(const QByteArray& bytes, const TemplateLimits& limits)
{
    if (bytes.size() > limits.fileBytes)
        throw FillError::fileTooLarge(limits);
    std::optional<ZipPackage> package = ZipPackage::read(bytes);
    if (!package)
        throw FillError::damaged();
    if (package->entries().size() > limits.entries)
        throw FillError::tooLarge(QStringLiteral("عدد أجزائه من صور ونصوص وغيرها أكثر من %1، وهو "
                                                 "أكثر ما يقبله البرنامج")
                                      .arg(countText(limits.entries)));

    auto data = std::make_shared<Data>();
    data->package = std::move(*package);
    data->limits = limits;
    MarkupCount markup;
    const ZipPackage::Entry* types = data->package.find(QString::fromLatin1(kContentTypes));
    if (!types)
        throw FillError::damaged();
    data->contentTypes = data->partBytes(*types);
    checkMarkup(data->contentTypes, data->partLabel(types->name), limits, markup);
    pugi::xml_document xml;
    if (!parseXml(xml, data->contentTypes))
        throw FillError::damaged();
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
        throw FillError::damaged();
    // The text parts and their relations are the parts read as XML.
    std::vector<const ZipPackage::Entry*> read;
    for (auto it = data->partTypes.cbegin(); it != data->partTypes.cend(); ++it) {
        for (const QString& name : { it.key(), relationsPartOf(it.key()) }) {
            if (const ZipPackage::Entry* entry = data->package.find(name)) {
                data->checkPartSize(*entry);
                read.push_back(entry);
            }
        }
    }

    // What every part declares it unpacks to: the inflater never gives more.
    // Pictures and other parts that are only copied into the letters, still
    // packed, are held to the total alone: it bounds what the word processor
    // unpacks, and a scanned letterhead is one large picture.
    qint64 unpacked = 0;
    const ZipPackage::Entry* largest = nullptr;
    for (const ZipPackage::Entry& entry : data->package.entries()) {
        unpacked += entry.size;
        if (!largest || entry.size > largest->size)
            largest = &entry;
    }
    if (unpacked > limits.packageBytes) {
        const QString part = data->partLabel(largest->name);
        const QString limit = sizeText(limits.packageBytes);
        throw FillError::tooLarge(qint64(largest->size) > limits.packageBytes
                ? QStringLiteral("%1 أكبر من %2 بعد فك الضغط، وهو أكبر ما يقبله البرنامج لكل "
                                 "ما في النموذج من صور ونصوص معًا")
                      .arg(part, limit)
                : QStringLiteral("ما فيه من صور ونصوص أكبر من %1 بعد فك الضغط، وهو أكبر ما "
                                 "يقبله البرنامج، وأكبر أجزائه %2")
                      .arg(limit, part));
    }

    // Every text part and its relations must read, or the first fill would
    // fail on them instead; each is parsed and let go in turn.
    for (const ZipPackage::Entry* entry : read) {
        QByteArray content = data->partBytes(*entry);
        checkMarkup(content, data->partLabel(entry->name), limits, markup);
        pugi::xml_document part;
        if (!parseInPlace(part, content))
            throw FillError::damaged();
    }
    return TemplateFill(std::move(data));
}

QString TemplateFill::bodyText() const
{
    QByteArray content;
    try {
        content = d->partBytes(*d->package.find(d->mainPart));
    } catch (const FillError&) {
        return {};
    }
    pugi::xml_document xml;
    if (!parseInPlace(xml, content))
        return {};
    QStringList lines;
    for (pugi::xml_node paragraph : collectNamed(xml, "w:p")) {
        QString line;
        for (const Atom& atom : atomsOf(paragraph)) {
            if (atom.text)
                line += atom.value;
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

FilledPart TemplateFill::Data::compilePart(const QString& name, QByteArray bytes,
    const QList<Replacement>& replacements, const QSizeF& size, int& nextSlot) const
{
    FilledPart part;
    part.name = name;
    const Marks marks = marksFor(bytes);
    pugi::xml_document xml;
    if (!parseInPlace(xml, bytes))
        throw FillError::damaged();

    const int firstSlot = nextSlot;
    bool pictureSlots = false;
    Centring centring;
    pugi::xml_node lastRun; // the run whose properties runProperties holds last
    for (pugi::xml_node paragraph : collectNamed(xml, "w:p")) {
        std::vector<Atom> atoms = atomsOf(paragraph);
        QString text;
        std::vector<qsizetype> atomStart; // of each atom's first character in text
        atomStart.reserve(atoms.size() + 1);
        for (const Atom& atom : atoms) {
            atomStart.push_back(text.size());
            text += atom.value;
        }
        atomStart.push_back(text.size());
        if (text.isEmpty())
            continue;

        // Claim the occurrences, earlier placeholders first.
        struct Claim
        {
            qsizetype start;
            qsizetype end;
            int replacement;
        };
        std::vector<Claim> claims;
        std::vector<bool> taken(size_t(text.size()), false);
        for (int r = 0; r < replacements.size(); ++r) {
            const QString& placeholder = replacements[r].placeholder;
            if (placeholder.isEmpty() || placeholder.contains(QChar(kBarrier)))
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
                claims.push_back({ at, end, r });
                at = text.indexOf(placeholder, end);
            }
        }
        if (claims.empty())
            continue;
        std::sort(claims.begin(), claims.end(),
            [](const Claim& a, const Claim& b) { return a.start < b.start; });

        // Each atom anew in one pass: its text outside the claims, and a mark
        // where a claim starts. The value takes the formatting of the run in
        // which its placeholder starts; the rest of the placeholder goes.
        bool centre = false;
        size_t next = 0; // the first claim that does not end before the atom
        for (size_t i = 0; i < atoms.size() && next < claims.size(); ++i) {
            const qsizetype from = atomStart[i];
            const qsizetype to = atomStart[i + 1];
            if (claims[next].start >= to || !atoms[i].text)
                continue;
            Atom& atom = atoms[i];
            QString value;
            qsizetype at = from;
            bool runsOn = false; // a claim goes on into the next atom
            while (next < claims.size() && claims[next].start < to) {
                const Claim& claim = claims[next];
                if (claim.start > at)
                    value += QStringView(text).mid(at, claim.start - at);
                if (claim.start >= from) {
                    Slot slot;
                    slot.replacement = claim.replacement;
                    slot.picture = replacements[claim.replacement].isPicture;
                    if (slot.picture) {
                        pictureSlots = true;
                        centre = centre || size.isValid();
                        const pugi::xml_node run = atom.text.parent();
                        if (run != lastRun || part.runProperties.empty()) {
                            const pugi::xml_node rPr = run.child("w:rPr");
                            part.runProperties.push_back(rPr ? toBytes(rPr) : QByteArray());
                            lastRun = run;
                        }
                        slot.runProperties = int(part.runProperties.size()) - 1;
                    }
                    part.slotList.push_back(slot);
                    value += marks.open;
                    value += QString::number(nextSlot++);
                    value += marks.close;
                }
                if (claim.end > to) {
                    runsOn = true;
                    break;
                }
                at = claim.end;
                ++next;
            }
            if (!runsOn && at < to)
                value += QStringView(text).mid(at, to - at);
            atom.text.text().set(value.toUtf8().constData());
            if (!atom.text.attribute("xml:space"))
                atom.text.append_attribute("xml:space") = "preserve";
        }
        if (centre)
            centring.centre(paragraph);
    }

    // The size is for the pictures in the text of the document, the
    // template's own among them; a header's or footer's own pictures (a
    // school's letterhead across the page) keep theirs.
    if (size.isValid() && name == mainPart)
        sizePictures(xml, size, centring);
    if (pictureSlots) {
        pugi::xml_node root = xml.document_element();
        ensureNamespace(root, "xmlns:wp",
            "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
        ensureNamespace(
            root, "xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    }

    // Write the part and cut it at the marks.
    part.xml.reserve(bytes.size() + qsizetype(part.slotList.size()) * 16 + 1024);
    XmlBytesWriter writer(part.xml);
    xml.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    xml.reset();
    bytes.clear();
    std::vector<Slot> ordered(part.slotList.size());
    std::vector<bool> seen(part.slotList.size(), false);
    size_t found = 0;
    qsizetype from = 0;
    const QByteArray& out = part.xml;
    for (qsizetype at = out.indexOf(marks.openUtf8); at >= 0;
         at = out.indexOf(marks.openUtf8, from)) {
        const qsizetype digits = at + marks.openUtf8.size();
        const qsizetype close = out.indexOf(marks.closeUtf8, digits);
        bool ok = false;
        const int number = close > digits && close - digits <= 10
            ? QByteArrayView(out).sliced(digits, close - digits).toInt(&ok)
            : -1;
        const qsizetype index = qsizetype(number) - firstSlot;
        if (!ok || index < 0 || index >= qsizetype(ordered.size()) || seen[size_t(index)])
            throw FillError::damaged();
        seen[size_t(index)] = true;
        part.segments.emplace_back(from, at - from);
        part.segmentBytes += at - from;
        ordered[found++] = part.slotList[size_t(index)];
        from = close + marks.closeUtf8.size();
    }
    if (found != ordered.size())
        throw FillError::damaged();
    part.segments.emplace_back(from, out.size() - from);
    part.segmentBytes += out.size() - from;
    part.slotList = std::move(ordered);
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
        FilledPart part = compilePart(entry.name, partBytes(entry), replacements, size, nextSlot);
        const bool changed = !part.slotList.empty() || (size.isValid() && entry.name == mainPart);
        if (!changed)
            continue;
        if (std::any_of(part.slotList.begin(), part.slotList.end(),
                [](const Slot& slot) { return slot.picture; })) {
            result->hasPictureSlots = true;
            partsWithPictures << entry.name;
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
        QByteArray existingBytes;
        if (existing)
            existingBytes = partBytes(*existing);
        if (!existing || !parseInPlace(rels, existingBytes)) {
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
    // then the new relations and the picture; the content types, the
    // package's relations and the main document are moved to the front, and
    // folder entries left out, whatever the template's zip file held.
    for (int i = 0; i < package.entries().size(); ++i) {
        const ZipPackage::Entry& entry = package.entries()[i];
        if (isFolderEntry(entry.name))
            continue;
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
        item.rank = partRank(entry.name, mainPart);
        result->plan.push_back(item);
    }
    for (const auto& [name, bytes] : relations)
        result->plan.push_back({ PlanItem::Constant, 0, name, bytes, partRank(name, mainPart) });
    std::stable_sort(result->plan.begin(), result->plan.end(),
        [](const PlanItem& a, const PlanItem& b) { return a.rank < b.rank; });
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
        throw FillError(QStringLiteral("تعذر إدراج الشعار في الخطاب: ملف الشعار تالف أو تتعذر "
                                       "قراءته. اختر الشعار من جديد في «إعدادات الشعار»"));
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

// The XML of a picture in line with the text, in the pieces between which its
// drawing id goes: made once a fill, then joined for each picture.
struct DrawingPieces
{
    QList<QByteArray> pieces;

    explicit DrawingPieces(const QSizeF& size)
    {
        const long long cx = std::llround(size.width() * kEmuPerPoint);
        const long long cy = std::llround(size.height() * kEmuPerPoint);
        const QByteArray xml = QStringLiteral(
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
                                   .arg(QStringLiteral("\x01"))
                                   .arg(QLatin1String(kPictureRelation))
                                   .toUtf8();
        pieces = xml.split('\x01');
    }

    // The length of a picture's XML with an id of up to ten digits, at most.
    qsizetype longest() const
    {
        qsizetype length = 0;
        for (const QByteArray& piece : pieces)
            length += piece.size() + 10;
        return length;
    }

    void append(QByteArray& out, int id) const
    {
        const QByteArray number = QByteArray::number(id);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                out += number;
            out += pieces[i];
        }
    }
};

} // namespace

QByteArray TemplateFill::fill(
    const QList<Replacement>& replacements, const FillPicture& picture, Output output) const
{
    // Without a picture its placeholders go as empty texts: no picture part,
    // no relation to one, and the template's own pictures still sized.
    if (picture.absent
        && std::any_of(replacements.begin(), replacements.end(),
            [](const Replacement& replacement) { return replacement.isPicture; })) {
        QList<Replacement> withoutPicture = replacements;
        for (Replacement& replacement : withoutPicture) {
            if (replacement.isPicture)
                replacement = Replacement::text(replacement.placeholder, {});
        }
        return fill(withoutPicture, { {}, picture.size }, output);
    }
    const QString key = keyOf(replacements, picture.size, output);
    auto found = std::find_if(d->compiled.begin(), d->compiled.end(),
        [&](const auto& entry) { return entry.first == key; });
    if (found == d->compiled.end()) {
        if (d->compiled.size() >= 4)
            d->compiled.erase(d->compiled.begin());
        d->compiled.emplace_back(key, d->compile(replacements, picture.size, output));
        found = d->compiled.end() - 1;
    }
    const std::shared_ptr<Compiled> held = found->second;
    const Compiled& compiled = *held;

    const PreparedPicture* prepared
        = compiled.hasPictureSlots ? &d->preparePicture(picture.bytes) : nullptr;
    const QSizeF pictureSize = compiled.pictureSize.isValid()
        ? compiled.pictureSize
        : (prepared ? prepared->naturalSize : QSizeF());
    const std::optional<DrawingPieces> drawing
        = prepared ? std::optional<DrawingPieces>(pictureSize) : std::nullopt;
    static const QByteArray beforePicture("</w:t></w:r><w:r>");
    static const QByteArray betweenPicture("</w:r><w:r>");
    static const QByteArray afterPicture(R"(<w:t xml:space="preserve">)");

    std::vector<QByteArray> values(size_t(replacements.size()));
    for (int r = 0; r < replacements.size(); ++r) {
        const Replacement& replacement = replacements[r];
        if (!replacement.isPicture)
            appendEscaped(values[size_t(r)],
                replacement.keepsLines ? replacement.value
                                       : common::printedOnOneLine(replacement.value));
    }

    // The letter's size is known before it is made: one too large is refused
    // instead of written.
    qint64 textBytes = 0;
    for (const FilledPart& part : compiled.parts) {
        textBytes += part.segmentBytes;
        for (const Slot& slot : part.slotList) {
            textBytes += slot.picture ? drawing->longest() + beforePicture.size()
                    + betweenPicture.size() + afterPicture.size()
                    + 2 * part.runProperties[size_t(slot.runProperties)].size()
                                      : values[size_t(slot.replacement)].size();
        }
        if (textBytes > d->limits.letterBytes)
            throw FillError::tooLarge(QStringLiteral("الخطاب المعبأ منه يبلغ أكثر من %1 من "
                                                     "النصوص، وهو أكبر خطاب يصنعه البرنامج")
                                          .arg(sizeText(d->limits.letterBytes)));
    }
    qint64 total = textBytes + (prepared ? prepared->png.size() : 0);
    for (const PlanItem& item : compiled.plan) {
        if (item.kind == PlanItem::Copy)
            total += d->package.entries()[item.index].compressedSize;
        else if (item.kind == PlanItem::Constant)
            total += item.bytes.size();
        total += 128 + 2 * 1024; // headers and names, generously
    }

    ZipWriter writer { qsizetype(total) };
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
            writer.addStored(part.name, [&](QByteArray& out) {
                const char* xml = part.xml.constData();
                for (size_t s = 0; s < part.slotList.size(); ++s) {
                    out.append(xml + part.segments[s].first, part.segments[s].second);
                    const Slot& slot = part.slotList[s];
                    if (!slot.picture) {
                        out += values[size_t(slot.replacement)];
                        continue;
                    }
                    // The picture stands in a run of its own between the text
                    // before and after the placeholder, which keep their
                    // formatting.
                    const QByteArray& properties = part.runProperties[size_t(slot.runProperties)];
                    out += beforePicture;
                    out += properties;
                    drawing->append(out, drawingId++);
                    out += betweenPicture;
                    out += properties;
                    out += afterPicture;
                }
                out.append(xml + part.segments.back().first, part.segments.back().second);
            });
            break;
        }
        }
    }
    if (prepared)
        writer.addStored(QString::fromLatin1(kPicturePart), prepared->png);
    return writer.finish();
}

} // namespace platform::docx
