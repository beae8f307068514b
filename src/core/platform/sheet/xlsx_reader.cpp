#include "platform/sheet/xlsx_reader.h"

#include "platform/sheet/address.h"
#include "platform/sheet/errors.h"

#include <pugixml.hpp>
#include <zip.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::sheet {

namespace {

// One part larger than this is not a school's export but a damaged or
// hostile archive; refusing it keeps memory bounded.
constexpr zip_uint64_t maxPartSize = 512ull * 1024 * 1024;

struct Damaged
{
};

struct ZipDiscard
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

class Package
{
public:
    explicit Package(const QByteArray& content)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(
            content.constData(), zip_uint64_t(content.size()), 0, &error);
        if (!source) {
            zip_error_fini(&error);
            throw Damaged {};
        }
        zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        zip_error_fini(&error);
        if (!archive) {
            zip_source_free(source);
            throw Damaged {};
        }
        m_archive.reset(archive);
    }

    // The part's bytes, or nothing when the package has no such part.
    std::optional<std::string> part(const std::string& name) const
    {
        // Part names in a package do not depend on letter case; the exact
        // spelling is tried first as libzip looks it up by hash.
        zip_int64_t index = zip_name_locate(m_archive.get(), name.c_str(), 0);
        if (index < 0)
            index = zip_name_locate(m_archive.get(), name.c_str(), ZIP_FL_NOCASE);
        if (index < 0)
            return std::nullopt;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_archive.get(), zip_uint64_t(index), 0, &stat) != 0
            || !(stat.valid & ZIP_STAT_SIZE) || stat.size > maxPartSize)
            throw Damaged {};
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
            zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0), zip_fclose);
        if (!file)
            throw Damaged {};
        std::string bytes(std::size_t(stat.size), '\0');
        zip_uint64_t done = 0;
        while (done < stat.size) {
            const zip_int64_t n = zip_fread(file.get(), bytes.data() + done, stat.size - done);
            if (n <= 0)
                throw Damaged {};
            done += zip_uint64_t(n);
        }
        // A last read at the end lets libzip check the entry's checksum.
        char probe;
        if (zip_fread(file.get(), &probe, 1) != 0)
            throw Damaged {};
        return bytes;
    }

private:
    std::unique_ptr<zip_t, ZipDiscard> m_archive;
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

void parseXml(pugi::xml_document& document, const std::string& bytes)
{
    // A lone blank in <t> </t> is a value, so whitespace-only text is kept.
    const auto result = document.load_buffer(
        bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result)
        throw Damaged {};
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
std::string resolveTarget(const std::string& sourceFolder, std::string target)
{
    std::string joined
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

// The relationships of a part, keyed by id; empty when it has none.
Relationships relationships(const Package& package, const std::string& partName)
{
    const std::string folder = folderOf(partName);
    const std::string fileName = partName.substr(folder.size());
    const auto bytes = package.part(folder + "_rels/" + fileName + ".rels");
    Relationships result;
    if (!bytes)
        return result;
    pugi::xml_document document;
    parseXml(document, *bytes);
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

// Text in OOXML strings may carry characters escaped as "_xHHHH_" (a
// carriage return is "_x000D_", a literal "_x" is "_x005F_x").
QString decodeEscapes(const char* raw)
{
    const std::size_t length = std::strlen(raw);
    if (!std::memchr(raw, '_', length))
        return QString::fromUtf8(raw, qsizetype(length));
    std::string out;
    out.reserve(length);
    QString result;
    for (std::size_t i = 0; i < length;) {
        if (raw[i] == '_' && i + 6 < length && raw[i + 1] == 'x' && raw[i + 6] == '_') {
            unsigned code = 0;
            const auto [end, error] = std::from_chars(raw + i + 2, raw + i + 6, code, 16);
            if (error == std::errc() && end == raw + i + 6) {
                result += QString::fromUtf8(out.data(), qsizetype(out.size()));
                out.clear();
                result += QChar(char16_t(code));
                i += 7;
                continue;
            }
        }
        out += raw[i++];
    }
    result += QString::fromUtf8(out.data(), qsizetype(out.size()));
    return result;
}

// The text of a shared-string item or an inline string: its own <t>, or the
// <t> of each rich-text run; phonetic runs (<rPh>) are not part of the text.
QString stringItemText(const pugi::xml_node& item)
{
    QString text;
    for (pugi::xml_node node = item.first_child(); node; node = node.next_sibling()) {
        if (hasName(node, "t"))
            text += decodeEscapes(node.child_value());
        else if (hasName(node, "r"))
            text += decodeEscapes(child(node, "t").child_value());
    }
    return text;
}

std::vector<QString> readSharedStrings(const Package& package, const std::string& partName)
{
    std::vector<QString> strings;
    const auto bytes = package.part(partName);
    if (!bytes)
        return strings;
    pugi::xml_document document;
    parseXml(document, *bytes);
    const pugi::xml_node root = document.document_element();
    strings.reserve(std::size_t(attribute(root, "uniqueCount").as_uint()));
    for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling())
        if (hasName(item, "si"))
            strings.push_back(stringItemText(item));
    return strings;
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

CellValue cellValue(const pugi::xml_node& cell, const std::vector<QString>& sharedStrings)
{
    const std::string_view type = attribute(cell, "t").as_string();
    const pugi::xml_node valueNode = child(cell, "v");
    const char* value = valueNode.child_value();

    if (type == "inlineStr")
        return CellValue::fromText(stringItemText(child(cell, "is")));
    if (!valueNode)
        return {};
    if (type == "s") {
        unsigned index = 0;
        const std::string_view digits(value);
        const auto [end, error]
            = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (error != std::errc() || end != digits.data() + digits.size()
            || index >= sharedStrings.size())
            throw Damaged {};
        return CellValue::fromText(sharedStrings[index]);
    }
    if (type == "b")
        return CellValue::fromBoolean(parseNumber(value).value_or(0) != 0);
    // A formula's cached text ("str"), an error such as "#DIV/0!" ("e"), an
    // ISO date ("d"): all read as their text.
    if (type == "str" || type == "e" || type == "d")
        return CellValue::fromText(decodeEscapes(value));
    if (*value == '\0')
        return {};
    if (const auto number = parseNumber(value))
        return CellValue::fromNumber(*number);
    return CellValue::fromText(decodeEscapes(value));
}

Sheet readWorksheet(
    const std::string& bytes, const QString& name, const std::vector<QString>& sharedStrings)
{
    Sheet sheet(name);
    pugi::xml_document document;
    parseXml(document, bytes);
    // A chart sheet has no sheetData and reads as an empty sheet.
    const pugi::xml_node data = child(document.document_element(), "sheetData");
    int rowNumber = 0;
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        if (!hasName(row, "row"))
            continue;
        // Row and cell references may be left out; they then follow on
        // from the previous ones.
        const pugi::xml_attribute rowAttribute = attribute(row, "r");
        rowNumber = rowAttribute ? rowAttribute.as_int() : rowNumber + 1;
        int column = 0;
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
            if (!hasName(cell, "c"))
                continue;
            int cellRow = rowNumber;
            const pugi::xml_attribute reference = attribute(cell, "r");
            if (reference) {
                const char* text = reference.value();
                if (!detail::parseCellAddress(text, std::strlen(text), cellRow, column))
                    throw Damaged {};
            } else {
                ++column;
            }
            if (cellRow < 1 || cellRow > Workbook::maxRows || column < 1
                || column > Workbook::maxColumns)
                throw Damaged {};
            const CellValue value = cellValue(cell, sharedStrings);
            if (value.kind() != CellValue::Kind::Empty)
                sheet.setCell(cellRow, column, value);
        }
    }
    return sheet;
}

std::vector<Sheet> readPackage(const Package& package, const QString& path)
{
    std::string workbookPart;
    for (const auto& [id, relation] : relationships(package, std::string()))
        if (endsWith(relation.type, "/officeDocument"))
            workbookPart = relation.target;
    if (workbookPart.empty())
        workbookPart = "xl/workbook.xml";
    const auto workbookBytes = package.part(workbookPart);
    if (!workbookBytes)
        throw notAWorkbookError(path); // some other zip file, a .docx say
    pugi::xml_document workbook;
    parseXml(workbook, *workbookBytes);
    if (!hasName(workbook.document_element(), "workbook"))
        throw notAWorkbookError(path);

    const auto workbookRelations = relationships(package, workbookPart);
    std::string sharedStringsPart;
    for (const auto& [id, relation] : workbookRelations)
        if (endsWith(relation.type, "/sharedStrings"))
            sharedStringsPart = relation.target;
    const std::vector<QString> sharedStrings = sharedStringsPart.empty()
        ? std::vector<QString>()
        : readSharedStrings(package, sharedStringsPart);

    std::vector<Sheet> sheets;
    const pugi::xml_node sheetList = child(workbook.document_element(), "sheets");
    for (pugi::xml_node entry = sheetList.first_child(); entry; entry = entry.next_sibling()) {
        if (!hasName(entry, "sheet"))
            continue;
        // The sheet's "r:id" (whatever its prefix) names its part.
        const auto relation = workbookRelations.find(attribute(entry, "id").as_string());
        if (relation == workbookRelations.end())
            throw Damaged {};
        const auto bytes = package.part(relation->second.target);
        if (!bytes)
            throw Damaged {};
        sheets.push_back(readWorksheet(
            *bytes, QString::fromUtf8(attribute(entry, "name").as_string()), sharedStrings));
    }
    return sheets;
}

} // namespace

std::vector<Sheet> readXlsx(const QByteArray& content, const QString& path)
{
    try {
        const Package package(content);
        return readPackage(package, path);
    } catch (const Damaged&) {
        throw damagedError(path);
    } catch (const std::bad_alloc&) {
        throw damagedError(path);
    }
}

} // namespace platform::sheet
