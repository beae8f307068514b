#pragma once

// A small pull parser for the large XML parts of a workbook (worksheets,
// shared strings): it reads its input a block at a time and keeps at most one
// tag or one text in memory, so a part of any size is read in bounded memory.
// It knows elements, attributes, text, CDATA, comments and processing
// instructions; a document type declaration is skipped and no entity other
// than the five predefined ones and character references is expanded.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sheet::detail {

class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`; 0 at the end. Throws on failure.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

class XmlPull
{
public:
    enum class Event
    {
        StartElement, // a self-closing element gives StartElement then EndElement
        EndElement,
        Text,
        End,
    };

    // Throws Damaged on malformed input, TooLarge for a tag or text longer
    // than tokenLimit.
    XmlPull(ByteSource& source, std::size_t tokenLimit);

    Event next();

    // The element's name without its namespace prefix (StartElement,
    // EndElement).
    std::string_view name() const { return m_name; }
    // The raw value of the attribute with that local name, and whether it
    // is there (StartElement).
    bool attribute(std::string_view localName, std::string_view& value) const;
    // The raw attribute text of the element just started, for
    // findAttribute (StartElement).
    std::string_view attributes() const { return m_attributes; }
    // The raw text (Text); entities are left as written unless isCData().
    std::string_view text() const { return m_text; }
    bool isCData() const { return m_cdata; }
    // Depth of the current element: 1 for the root's StartElement.
    int depth() const { return m_depth; }
    // Bytes consumed so far.
    unsigned long long consumed() const { return m_consumed + m_pos; }

    // Reads past the end of the element just started (StartElement).
    void skipElement();

    // The plain forms a worksheet cell's content takes, read at once.
    enum class PlainContent
    {
        None, // some other form: nothing was read
        Empty, // no content at all
        Value, // <v>text</v>
        InlineText, // <is><t>text</t></is>
    };
    // For the element just started (StartElement): when its content is one
    // of the plain forms, written without prefixes, blanks or entity
    // references, reads it and the element's end tag, sets `text` to the
    // raw text (valid until the next call) and leaves the element as its
    // EndElement would. Otherwise reads nothing and returns None, and the
    // content is read event by event as usual.
    PlainContent plainContent(std::string_view& text);
    // Where next() would be called within an element's content: when the
    // input at hand, after blanks, is a whole element of that local name,
    // written without prefix, whose content is one of the plain forms, reads
    // it whole and sets `attributes` (the raw attribute text, for
    // findAttribute) and `text` (the raw text), both valid until the next
    // call. Otherwise reads nothing and returns None.
    PlainContent plainElement(
        std::string_view name, std::string_view& attributes, std::string_view& text);

    // The raw value of the attribute with that local name among raw
    // attributes, and whether it is there.
    static bool findAttribute(
        std::string_view attributes, std::string_view localName, std::string_view& value);
    // Gives each attribute among raw attributes to visit(localName, rawValue)
    // in turn, until visit returns false or an attribute is malformed.
    template <typename Visit>
    static void forEachAttribute(std::string_view attributes, Visit&& visit)
    {
        std::string_view rest = attributes;
        const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        for (;;) {
            std::size_t i = 0;
            while (i < rest.size() && isBlank(rest[i]))
                ++i;
            const std::size_t nameStart = i;
            while (i < rest.size() && rest[i] != '=' && !isBlank(rest[i]))
                ++i;
            std::string_view name = rest.substr(nameStart, i - nameStart);
            while (i < rest.size() && isBlank(rest[i]))
                ++i;
            if (name.empty() || i >= rest.size() || rest[i] != '=')
                return;
            ++i;
            while (i < rest.size() && isBlank(rest[i]))
                ++i;
            if (i >= rest.size() || (rest[i] != '"' && rest[i] != '\''))
                return;
            const char quote = rest[i++];
            const std::size_t close = rest.find(quote, i);
            if (close == std::string_view::npos)
                return;
            const auto colon = name.rfind(':');
            if (colon != std::string_view::npos)
                name.remove_prefix(colon + 1);
            if (!visit(name, rest.substr(i, close - i)))
                return;
            rest = rest.substr(close + 1);
        }
    }

    // Appends text with its entity and character references replaced.
    static void appendDecoded(std::string_view raw, std::string& out);

private:
    bool fill(std::size_t wanted);
    std::size_t findFrom(std::size_t from, std::string_view what);
    void parseTag(std::size_t start, std::size_t end);
    void leaveElement();
    // The end of a plain content at `at` in `held` followed by the end tag
    // of `element`, or 0 when the content there is not plain.
    std::size_t plainContentAt(std::string_view held, std::size_t at, std::string_view element,
        PlainContent& form, std::string_view& text) const;

    ByteSource& m_source;
    std::size_t m_tokenLimit;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0; // next byte to read
    std::size_t m_end = 0; // end of the bytes held
    unsigned long long m_consumed = 0; // bytes dropped from the front
    bool m_eof = false;
    bool m_pendingEnd = false; // a self-closing element's EndElement is due
    bool m_leave = false; // the element just ended is left at the next call
    int m_depth = 0;
    std::string m_open; // the names of the open elements, one after the other
    std::vector<std::size_t> m_openStarts;
    std::string_view m_qualifiedName;
    std::string_view m_name;
    std::string_view m_attributes;
    std::string_view m_text;
    bool m_cdata = false;
};

} // namespace platform::sheet::detail
