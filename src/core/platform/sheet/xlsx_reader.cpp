#include "core/platform/sheet/address.h"
#include "core/platform/sheet/prefetch_source.h"
#include "core/platform/sheet/reader.h"
#include "core/platform/sheet/shared_strings.h"
#include "core/platform/sheet/xml_pull.h"
#include "core/platform/zip_handles.h"

#include <QFile>

#include <pugixml.hpp>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace platform::sheet::detail {

namespace {

// One part of the package, unpacked as it is read. The part's declared size
// and the bytes it actually unpacks to are both held to the limits, so a
// part that lies about its size is caught while it is read.
class PartSource : public ByteSource
{
public:
    PartSource(zip_t* archive, zip_uint64_t index, qint64 limit, qint64& workbookBytes,
        qint64 workbookLimit)
        : m_workbookBytes(workbookBytes)
        , m_workbookLimit(workbookLimit)
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            throw Damaged {};
        if (stat.size > zip_uint64_t(limit))
            throw TooLarge {};
        m_declared = stat.size;
        m_file.reset(zip_fopen_index(archive, index, 0));
        if (!m_file)
            throw Damaged {};
    }

    std::size_t read(char* buffer, std::size_t size) override
    {
        const zip_int64_t n = zip_fread(m_file.get(), buffer, size);
        if (n < 0)
            throw Damaged {};
        m_read += zip_uint64_t(n);
        m_workbookBytes += n;
        if (m_read > m_declared)
            throw Damaged {};
        if (m_workbookBytes > m_workbookLimit)
            throw TooLarge {};
        return std::size_t(n);
    }

    zip_uint64_t declaredSize() const { return m_declared; }

private:
    ZipFile m_file;
    zip_uint64_t m_declared = 0;
    zip_uint64_t m_read = 0;
    qint64& m_workbookBytes;
    qint64 m_workbookLimit;
};

// Element and attribute names are compared without their namespace prefix:
// most writers use the default namespace, some write "x:sheetData".
const char* localName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool hasName(const pugi::xml_node& node, const char* name)
{
    return std::strcmp(localName(node.name()), name) == 0;
}

pugi::xml_node child(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && hasName(c, name))
            return c;
    return {};
}

pugi::xml_attribute attribute(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(localName(a.name()), name) == 0)
            return a;
    return {};
}

bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The folder of a part name, with its trailing slash ("xl/" for
// "xl/workbook.xml").
std::string folderOf(const std::string& partName)
{
    const auto slash = partName.rfind('/');
    return slash == std::string::npos ? std::string() : partName.substr(0, slash + 1);
}

// A relationship target made into a part name: absolute targets start at
// the package root, relative ones at the source part's folder.
std::string resolveTarget(const std::string& sourceFolder, const std::string& target)
{
    const std::string joined
        = !target.empty() && target.front() == '/' ? target.substr(1) : sourceFolder + target;
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        auto end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string segment = joined.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string result;
    for (const auto& segment : segments) {
        if (!result.empty())
            result += '/';
        result += segment;
    }
    return result;
}

struct Relationship
{
    std::string type;
    std::string target; // resolved part name
};

using Relationships = std::unordered_map<std::string, Relationship>;

QString decodeEscapes(std::string_view raw);

// The texts of the latest cells, so that a text met again (names, classes
// and nationalities repeat from row to row) is shared, not made anew: short
// texts by their bytes, shared strings by their number. A few hundred
// kilobytes at most.
class TextCache
{
public:
    QString decoded(std::string_view raw)
    {
        if (raw.size() > maxKeyBytes)
            return decodeEscapes(raw);
        Entry& entry = m_texts[slotOf(raw)];
        if (!entry.used || entry.key.size() != raw.size()
            || std::memcmp(entry.key.data(), raw.data(), raw.size()) != 0) {
            entry.key.assign(raw);
            entry.text = decodeEscapes(raw);
            entry.used = true;
        }
        return entry.text;
    }

    template <typename Make> QString shared(std::size_t index, Make&& make)
    {
        SharedEntry& entry = m_shared[index % sharedSlots];
        if (entry.index == index + 1)
            return entry.text;
        QString text = make();
        // Long texts are not kept twice.
        if (std::size_t(text.size()) <= maxKeyBytes) {
            entry.text = text;
            entry.index = index + 1;
        }
        return text;
    }

    // The UTF-8 of a shared string, kept for short ones; valid until the
    // next call.
    template <typename Make> std::string_view sharedUtf8(std::size_t index, Make&& make)
    {
        Utf8Entry& entry = m_sharedUtf8[index % sharedSlots];
        if (entry.index != index + 1) {
            const QByteArray text = make().toUtf8();
            entry.text.assign(text.constData(), std::size_t(text.size()));
            // Long texts are not kept past the next string.
            entry.index = entry.text.size() <= maxKeyBytes * 4 ? index + 1 : 0;
        }
        return entry.text;
    }

private:
    // A quick hash of a short text: its length and its first and last
    // eight bytes.
    static std::size_t slotOf(std::string_view raw)
    {
        quint64 head = 0;
        quint64 tail = 0;
        if (raw.size() >= 8) {
            std::memcpy(&head, raw.data(), 8);
            std::memcpy(&tail, raw.data() + raw.size() - 8, 8);
        } else {
            std::memcpy(&head, raw.data(), raw.size());
        }
        quint64 hash = (head * 0x9E3779B97F4A7C15ull) ^ (tail + raw.size()) * 0xC2B2AE3D27D4EB4Full;
        hash ^= hash >> 29;
        return std::size_t(hash & (textSlots - 1));
    }

    static constexpr std::size_t maxKeyBytes = 64;
    static constexpr std::size_t textSlots = 1024; // a power of two
    static constexpr std::size_t sharedSlots = 4096;
    struct Entry
    {
        bool used = false;
        std::string key;
        QString text;
    };
    struct SharedEntry
    {
        std::size_t index = 0; // the string's number + 1; 0 for none
        QString text;
    };
    std::vector<Entry> m_texts = std::vector<Entry>(textSlots);
    struct Utf8Entry
    {
        std::size_t index = 0; // the string's number + 1; 0 for none
        std::string text;
    };
    std::vector<SharedEntry> m_shared = std::vector<SharedEntry>(sharedSlots);
    std::vector<Utf8Entry> m_sharedUtf8 = std::vector<Utf8Entry>(sharedSlots);
};

// Parts from this size on are unpacked on a thread of their own while they
// are parsed; smaller ones are not worth starting a thread for (a results
// import reads thousands of small sheets).
constexpr zip_uint64_t prefetchFrom = 4 << 20;

// Parses a part through `parse(XmlPull&)`, unpacking it ahead on a second
// thread when it is large.
template <typename Parse> void parsePart(PartSource& part, std::size_t tokenLimit, Parse&& parse)
{
    std::optional<PrefetchSource> ahead;
    if (part.declaredSize() >= prefetchFrom) {
        try {
            ahead.emplace(part);
        } catch (const std::system_error&) {
            // No thread to be had: the part is unpacked here as it is read.
        }
    }
    XmlPull xml(ahead ? static_cast<ByteSource&>(*ahead) : part, tokenLimit);
    parse(xml);
}

// Text in OOXML strings may carry characters escaped as "_xHHHH_" (a
// carriage return is "_x000D_", a literal "_x" is "_x005F_x").
QString decodeEscapes(std::string_view raw)
{
    QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    if (raw.find("_x") == std::string_view::npos)
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x')
            && text[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                result += QChar(char16_t(code));
                i += 7;
                continue;
            }
        }
        result += text[i++];
    }
    return result;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points past U+10FFFF), as QString::fromUtf8 takes them unchanged,
// and hold no "_x" that may start an escape. A leading byte order mark,
// which QString::fromUtf8 drops, is not plain either.
bool isPlainUtf8(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            if (c == '_' && p + 1 < end && p[1] == 'x')
                return false;
            ++p;
            continue;
        }
        // Two-byte forms, the whole of Arabic among them, first.
        if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || (p[1] & 0xC0) != 0x80)
                return false;
            p += 2;
            continue;
        }
        std::size_t length = 0;
        char32_t code = 0;
        if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (std::size_t(end - p) < length)
            return false;
        for (std::size_t i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)))
            || (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        p += length;
    }
    return true;
}

std::optional<double> parseNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool parseUnsigned(std::string_view text, unsigned& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The text of a string item (<si>, <is>) whose StartElement was just read:
// its own <t>, or the <t> of each rich-text run; phonetic runs (<rPh>) are
// not part of the text.
std::string stringItemText(XmlPull& xml)
{
    std::string text;
    const int itemDepth = xml.depth();
    bool inText = false;
    for (;;) {
        switch (xml.next()) {
        case XmlPull::Event::End:
            throw Damaged {};
        case XmlPull::Event::StartElement:
            if (xml.name() == "rPh")
                xml.skipElement();
            else if (xml.name() == "t")
                inText = true;
            break;
        case XmlPull::Event::EndElement:
            if (xml.depth() == itemDepth)
                return text;
            if (xml.name() == "t")
                inText = false;
            break;
        case XmlPull::Event::Text:
            if (inText) {
                if (xml.isCData())
                    text.append(xml.text());
                else
                    XmlPull::appendDecoded(xml.text(), text);
            }
            break;
        }
    }
}

struct WorkbookSheet
{
    QString name;
    std::string part;
};

class XlsxReader : public Reader
{
public:
    XlsxReader(const QString& path, const ReadLimits& limits)
        : m_limits(limits)
    {
        int error = 0;
        m_archive.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
        if (!m_archive)
            throw Damaged {};
        readWorkbookPart();
    }

    int sheetCount() const override { return int(m_sheets.size()); }
    QString sheetName(int index) const override { return m_sheets[std::size_t(index)].name; }

    void read(int index, const CellSelection& cells, const CellSink& sink,
        const common::Progress& progress) override
    {
        auto out = [&](CellType type, bool hasValue, std::string_view value,
                       const std::string_view* inlineText, int row, int column) {
            return give(row, column, cellValue(type, hasValue, value, inlineText), sink);
        };
        readSheet(index, cells, out, progress);
    }

    void readTexts(int index, const CellSelection& cells, const TextSink& sink,
        const common::Progress& progress) override
    {
        auto out = [&](CellType type, bool hasValue, std::string_view value,
                       const std::string_view* inlineText, int row, int column) {
            std::string_view text;
            if (!cellText(type, hasValue, value, inlineText, text))
                return true;
            return sink(row, column, text);
        };
        readSheet(index, cells, out, progress);
    }

private:
    template <typename Out>
    void readSheet(
        int index, const CellSelection& cells, Out& out, const common::Progress& progress)
    {
        loadSharedStrings();
        const auto part = locate(m_sheets[std::size_t(index)].part);
        if (!part)
            throw Damaged {};
        PartSource source(
            m_archive.get(), *part, m_limits.partBytes, m_workbookBytes, m_limits.workbookBytes);
        parsePart(source, std::size_t(m_limits.tokenBytes),
            [&](XmlPull& xml) { readWorksheet(xml, source.declaredSize(), cells, out, progress); });
    }

    std::optional<zip_uint64_t> locate(const std::string& name) const
    {
        // Part names in a package do not depend on letter case; the exact
        // spelling is tried first as libzip looks it up by hash.
        zip_int64_t index = zip_name_locate(m_archive.get(), name.c_str(), 0);
        if (index < 0)
            index = zip_name_locate(m_archive.get(), name.c_str(), ZIP_FL_NOCASE);
        if (index < 0)
            return std::nullopt;
        return zip_uint64_t(index);
    }

    // A small part parsed whole: the workbook and relationship parts.
    bool parseSmallPart(const std::string& name, pugi::xml_document& document)
    {
        const auto index = locate(name);
        if (!index)
            return false;
        PartSource source(m_archive.get(), *index, m_limits.metadataBytes, m_workbookBytes,
            m_limits.workbookBytes);
        std::string bytes(std::size_t(source.declaredSize()), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::size_t n = source.read(bytes.data() + done, bytes.size() - done);
            if (n == 0)
                throw Damaged {};
            done += n;
        }
        // A last read at the end lets libzip check the part's checksum.
        char probe;
        if (source.read(&probe, 1) != 0)
            throw Damaged {};
        // A lone blank in <t> </t> is a value, so whitespace-only text is kept.
        if (!document.load_buffer(
                bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single))
            throw Damaged {};
        return true;
    }

    Relationships relationships(const std::string& partName)
    {
        const std::string folder = folderOf(partName);
        const std::string fileName = partName.substr(folder.size());
        Relationships result;
        pugi::xml_document document;
        if (!parseSmallPart(folder + "_rels/" + fileName + ".rels", document))
            return result;
        const pugi::xml_node root = document.document_element();
        for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
            if (!hasName(node, "Relationship"))
                continue;
            if (std::strcmp(attribute(node, "TargetMode").as_string(), "External") == 0)
                continue;
            result[attribute(node, "Id").as_string()] = { attribute(node, "Type").as_string(),
                resolveTarget(folder, attribute(node, "Target").as_string()) };
        }
        return result;
    }

    void readWorkbookPart()
    {
        std::string workbookPart;
        for (const auto& [id, relation] : relationships(std::string()))
            if (endsWith(relation.type, "/officeDocument"))
                workbookPart = relation.target;
        if (workbookPart.empty())
            workbookPart = "xl/workbook.xml";
        pugi::xml_document workbook;
        if (!parseSmallPart(workbookPart, workbook))
            throw NotAWorkbook {}; // some other zip file, a .docx say
        if (!hasName(workbook.document_element(), "workbook"))
            throw NotAWorkbook {};

        const auto workbookRelations = relationships(workbookPart);
        for (const auto& [id, relation] : workbookRelations)
            if (endsWith(relation.type, "/sharedStrings"))
                m_sharedStringsPart = relation.target;

        // Two sheets never share a part in a genuine workbook; a document
        // that points many sheets at one huge part is refused at once.
        std::unordered_set<std::string> parts;
        const pugi::xml_node sheetList = child(workbook.document_element(), "sheets");
        for (pugi::xml_node entry = sheetList.first_child(); entry; entry = entry.next_sibling()) {
            if (!hasName(entry, "sheet"))
                continue;
            if (int(m_sheets.size()) >= m_limits.sheets)
                throw TooLarge {};
            // The sheet's "r:id" (whatever its prefix) names its part.
            const auto relation = workbookRelations.find(attribute(entry, "id").as_string());
            if (relation == workbookRelations.end())
                throw Damaged {};
            const std::string& part = relation->second.target;
            if (!parts.insert(part).second)
                throw Damaged {};
            m_sheets.push_back({ QString::fromUtf8(attribute(entry, "name").as_string()), part });
        }
    }

    void loadSharedStrings()
    {
        if (m_sharedStringsLoaded)
            return;
        m_sharedStringsLoaded = true;
        if (m_sharedStringsPart.empty())
            return;
        const auto index = locate(m_sharedStringsPart);
        if (!index)
            return;
        PartSource source(
            m_archive.get(), *index, m_limits.partBytes, m_workbookBytes, m_limits.workbookBytes);
        // The count the part declares is not trusted: strings are counted as
        // they are read.
        parsePart(source, std::size_t(m_limits.tokenBytes), [&](XmlPull& xml) {
            for (;;) {
                const auto event = xml.next();
                if (event == XmlPull::Event::End)
                    break;
                if (event != XmlPull::Event::StartElement)
                    continue;
                if (xml.depth() == 2 && xml.name() == "si")
                    m_strings.add(decodeEscapes(stringItemText(xml)), m_limits);
                else if (xml.depth() > 1)
                    xml.skipElement();
            }
        });
    }

    // The cell types ("t" attributes) told apart.
    enum class CellType
    {
        Plain, // a number, or text when it is not one ("n", or none)
        InlineText, // "inlineStr"
        Shared, // "s"
        Boolean, // "b"
        Text, // a formula's cached text ("str"), an error such as "#DIV/0!"
              // ("e"), an ISO date ("d"): all read as their text
    };

    static CellType cellType(std::string_view type)
    {
        if (type == "s")
            return CellType::Shared;
        if (type == "inlineStr")
            return CellType::InlineText;
        if (type == "b")
            return CellType::Boolean;
        if (type == "str" || type == "e" || type == "d")
            return CellType::Text;
        return CellType::Plain;
    }

    // `inlineText` is null when the cell has no <is>.
    CellValue cellValue(
        CellType type, bool hasValue, std::string_view value, const std::string_view* inlineText)
    {
        if (type == CellType::InlineText)
            return inlineText ? CellValue::fromText(m_cache.decoded(*inlineText)) : CellValue();
        if (!hasValue)
            return {};
        switch (type) {
        case CellType::Shared: {
            unsigned index = 0;
            if (!parseUnsigned(value, index) || index >= m_strings.size())
                throw Damaged {};
            return CellValue::fromText(m_cache.shared(index, [&] { return m_strings.at(index); }));
        }
        case CellType::Boolean:
            return CellValue::fromBoolean(parseNumber(value).value_or(0) != 0);
        case CellType::Text:
            return CellValue::fromText(m_cache.decoded(value));
        case CellType::Plain:
        case CellType::InlineText:
            break;
        }
        if (value.empty())
            return {};
        if (const auto number = parseNumber(value))
            return CellValue::fromNumber(*number);
        return CellValue::fromText(m_cache.decoded(value));
    }

    static bool give(int row, int column, CellValue&& cell, const CellSink& sink)
    {
        if (cell.kind() == CellValue::Kind::Empty)
            return true;
        return sink(row, column, std::move(cell));
    }

    // The UTF-8 of a text as decodeEscapes() gives it: the raw bytes
    // themselves when they hold no escape and are sound UTF-8.
    std::string_view utf8Decoded(std::string_view raw)
    {
        if (isPlainUtf8(raw))
            return raw;
        m_textBuffer = decodeEscapes(raw).toUtf8();
        return { m_textBuffer.constData(), std::size_t(m_textBuffer.size()) };
    }

    // The UTF-8 of what CellValue::text() gives for the cell's value; false
    // for a cell that holds none. The text stays valid until the next cell.
    bool cellText(CellType type, bool hasValue, std::string_view value,
        const std::string_view* inlineText, std::string_view& text)
    {
        if (type == CellType::InlineText) {
            if (!inlineText)
                return false;
            text = utf8Decoded(*inlineText);
            return true;
        }
        if (!hasValue)
            return false;
        switch (type) {
        case CellType::Shared: {
            unsigned index = 0;
            if (!parseUnsigned(value, index) || index >= m_strings.size())
                throw Damaged {};
            text = m_cache.sharedUtf8(index, [&] { return m_strings.at(index); });
            return true;
        }
        case CellType::Boolean:
            text = parseNumber(value).value_or(0) != 0 ? "TRUE" : "FALSE";
            return true;
        case CellType::Text:
            text = utf8Decoded(value);
            return true;
        case CellType::Plain:
        case CellType::InlineText:
            break;
        }
        if (value.empty())
            return false;
        if (const auto number = parseNumber(value)) {
            const double x = *number;
            // Whole numbers as CellValue::text() writes them, without a
            // QString; the others through it.
            if (std::fabs(x) < 1e15 && x == std::trunc(x)) {
                const auto end = std::to_chars(
                    m_numberBuffer, m_numberBuffer + sizeof m_numberBuffer, qint64(x));
                text = std::string_view(m_numberBuffer, std::size_t(end.ptr - m_numberBuffer));
            } else {
                m_textBuffer = CellValue::fromNumber(x).text().toUtf8();
                text = { m_textBuffer.constData(), std::size_t(m_textBuffer.size()) };
            }
            return true;
        }
        text = utf8Decoded(value);
        return true;
    }

    // The content of a <c> whose StartElement was just read, given to
    // out(type, hasValue, value, inlineText or null, row, column).
    template <typename Out> bool readCell(XmlPull& xml, int row, int column, Out& out)
    {
        std::string_view typeView;
        const CellType type
            = cellType(xml.attribute("t", typeView) ? typeView : std::string_view());
        std::string_view text;
        switch (xml.plainContent(text)) {
        case XmlPull::PlainContent::Empty:
            return true;
        case XmlPull::PlainContent::Value:
            return out(type, true, text, nullptr, row, column);
        case XmlPull::PlainContent::InlineText:
            return out(type, false, std::string_view(), &text, row, column);
        case XmlPull::PlainContent::None:
            break;
        }
        const int cellDepth = xml.depth();
        std::string& value = m_valueBuffer;
        value.clear();
        bool hasValue = false;
        bool inValue = false;
        std::optional<std::string> inlineText;
        for (;;) {
            switch (xml.next()) {
            case XmlPull::Event::End:
                throw Damaged {};
            case XmlPull::Event::StartElement:
                if (xml.depth() == cellDepth + 1 && xml.name() == "v") {
                    inValue = true;
                    hasValue = true;
                } else if (xml.depth() == cellDepth + 1 && xml.name() == "is") {
                    inlineText = stringItemText(xml);
                } else {
                    xml.skipElement();
                }
                break;
            case XmlPull::Event::Text:
                if (inValue) {
                    if (xml.isCData())
                        value.append(xml.text());
                    else
                        XmlPull::appendDecoded(xml.text(), value);
                }
                break;
            case XmlPull::Event::EndElement:
                if (xml.depth() == cellDepth) {
                    const std::string_view inlineView
                        = inlineText ? std::string_view(*inlineText) : std::string_view();
                    return out(type, hasValue, std::string_view(value),
                        inlineText ? &inlineView : nullptr, row, column);
                }
                inValue = false;
                break;
            }
        }
    }

    template <typename Out>
    void readWorksheet(XmlPull& xml, zip_uint64_t declaredSize, const CellSelection& cells,
        Out& out, const common::Progress& progress)
    {
        constexpr unsigned long long progressStep = 1 << 20;
        unsigned long long nextProgress = progressStep;
        const auto report = [&] {
            if (progress && declaredSize > 0)
                progress(
                    int(std::min<unsigned long long>(1000, xml.consumed() * 1000 / declaredSize)),
                    1000);
        };
        bool inData = false;
        bool inRow = false; // a wanted row's content is being read
        int rowNumber = 0;
        int lastCellRow = 0;
        int column = 0;
        // The cell at `attributes` located; false when it is not wanted.
        const auto locateCell = [&](std::string_view reference, bool hasReference, int& cellRow) {
            cellRow = rowNumber;
            if (hasReference) {
                if (!detail::parseCellAddress(reference.data(), reference.size(), cellRow, column))
                    throw Damaged {};
            } else {
                ++column;
            }
            if (cellRow < lastCellRow || cellRow < 1 || column < 1 || column > Workbook::maxColumns)
                throw Damaged {};
            lastCellRow = cellRow;
            return cells.wants(cellRow, column);
        };
        for (;;) {
            if (inRow) {
                // Cells in their plain forms are read whole, the others
                // event by event below.
                std::string_view attributes;
                std::string_view text;
                const auto form = xml.plainElement("c", attributes, text);
                if (form != XmlPull::PlainContent::None) {
                    // Its reference and type in one pass over its attributes.
                    std::string_view reference;
                    std::string_view type;
                    bool hasReference = false;
                    bool hasType = false;
                    XmlPull::forEachAttribute(
                        attributes, [&](std::string_view name, std::string_view value) {
                            if (name == "r" && !hasReference) {
                                reference = value;
                                hasReference = true;
                            } else if (name == "t" && !hasType) {
                                type = value;
                                hasType = true;
                            }
                            return !hasReference || !hasType;
                        });
                    int cellRow = 0;
                    if (locateCell(reference, hasReference, cellRow)
                        && form != XmlPull::PlainContent::Empty) {
                        const bool inlineForm = form == XmlPull::PlainContent::InlineText;
                        if (!out(cellType(type), !inlineForm,
                                inlineForm ? std::string_view() : text,
                                inlineForm ? &text : nullptr, cellRow, column))
                            return;
                    }
                    continue;
                }
            }
            const auto event = xml.next();
            if (event == XmlPull::Event::End)
                return;
            if (event == XmlPull::Event::EndElement) {
                if (inData && xml.depth() == 2)
                    return;
                if (xml.depth() == 3)
                    inRow = false;
                continue;
            }
            if (event != XmlPull::Event::StartElement)
                continue;
            if (!inData) {
                // A chart sheet has no sheetData and reads as an empty sheet.
                if (xml.depth() == 2 && xml.name() == "sheetData")
                    inData = true;
                else if (xml.depth() > 1)
                    xml.skipElement();
                continue;
            }
            if (xml.depth() == 3) {
                if (xml.name() != "row") {
                    xml.skipElement();
                    continue;
                }
                // Row and cell references may be left out; they then follow
                // on from the previous ones.
                std::string_view reference;
                unsigned number = 0;
                if (xml.attribute("r", reference)) {
                    if (!parseUnsigned(reference, number) || number < 1
                        || number > unsigned(Workbook::maxRows))
                        throw Damaged {};
                } else {
                    number = unsigned(rowNumber + 1);
                }
                if (int(number) <= rowNumber || int(number) > Workbook::maxRows)
                    throw Damaged {};
                rowNumber = int(number);
                column = 0;
                if (xml.consumed() >= nextProgress) {
                    report();
                    nextProgress = xml.consumed() + progressStep;
                }
                if (rowNumber > cells.lastRow())
                    return;
                if (!cells.wantsRow(rowNumber))
                    xml.skipElement();
                else
                    inRow = true;
                continue;
            }
            if (xml.depth() != 4 || xml.name() != "c") {
                xml.skipElement();
                continue;
            }
            int cellRow = 0;
            std::string_view reference;
            const bool hasReference = xml.attribute("r", reference);
            if (!locateCell(reference, hasReference, cellRow)) {
                xml.skipElement();
                continue;
            }
            if (!readCell(xml, cellRow, column, out))
                return;
        }
    }

    ReadLimits m_limits;
    ZipArchive m_archive;
    std::vector<WorkbookSheet> m_sheets;
    std::string m_sharedStringsPart;
    bool m_sharedStringsLoaded = false;
    SharedStrings m_strings;
    qint64 m_workbookBytes = 0;
    std::string m_valueBuffer; // a cell's value text, kept between cells
    QByteArray m_textBuffer; // a cell's UTF-8 text when it is not its raw bytes
    char m_numberBuffer[24];
    TextCache m_cache;
};

} // namespace

std::unique_ptr<Reader> openXlsx(const QString& path, const ReadLimits& limits)
{
    return std::make_unique<XlsxReader>(path, limits);
}

} // namespace platform::sheet::detail
