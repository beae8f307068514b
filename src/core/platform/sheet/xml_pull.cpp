/*
 * A pull parser over a ByteSource: next() returns one event at a time, and the name, attribute and
 * text views it leaves point into a sliding buffer that fill() compacts and grows. Open element
 * names are kept end to end in m_open, with their start offsets in m_openStarts, so each end tag
 * is checked against the innermost open name. m_pendingEnd defers the end event of a self-closing
 * element, and m_leave defers popping an ended element, to the next call. plainContent and
 * plainElement match a cell's short common forms directly in the held bytes; when they return None
 * nothing is consumed and events are read as usual. Entity references stay raw in the views until
 * appendDecoded resolves them.
 */
#include "core/platform/sheet/xml_pull.h"

#include "core/platform/sheet/reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace platform::sheet::detail {

namespace {

// Each fill reserves this much beyond the bytes wanted, so the source is read in large pieces
// rather than byte by byte.
constexpr std::size_t blockSize = 256 * 1024;
// The bytes at hand for reading a cell in one step; a longer one is read
// event by event.
constexpr std::size_t plainBytes = 512;

bool isSpace(char c)
{
    // Only the four whitespace bytes XML allows between tokens.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Steps through a start tag a byte at a time: true at the '>' that ends it;
// a quoted attribute value may hold a '>' that does not.
bool endsStartTag(char c, char& quote)
{
    if (quote) {
        if (c == quote)
            quote = 0;
        return false;
    }
    if (c == '"' || c == '\'') {
        quote = c;
        return false;
    }
    return c == '>';
}

// Whether `what` stands in `text` at `at`; for the few bytes of a name or
// tag, a plain loop.
bool bytesAt(std::string_view text, std::size_t at, std::string_view what)
{
    // Written as two comparisons so that at + what.size() cannot overflow; an `at` past the end
    // gives false.
    if (text.size() < at || text.size() - at < what.size())
        return false;
    for (std::size_t i = 0; i < what.size(); ++i)
        if (text[at + i] != what[i])
            return false;
    return true;
}

std::string_view localPart(std::string_view name)
{
    // The last colon splits the prefix: "x:row" gives "row", and a name with no colon is returned
    // whole.
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void appendUtf8(char32_t code, std::string& out)
{
    // Zero, values past the Unicode range and surrogate halves have no UTF-8 form as characters,
    // so they become U+FFFD. For 0xE9 the two-byte branch writes 0xC3, 0xA9.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

XmlPull::XmlPull(ByteSource& source, std::size_t tokenLimit)
    : m_source(source)
    , m_tokenLimit(tokenLimit)
{
}

// Ensures `wanted` bytes are held from m_pos, and returns false only when input ends first. A
// request over the token limit that is not already held throws TooLarge before any read.
bool XmlPull::fill(std::size_t wanted)
{
    if (m_end - m_pos >= wanted)
        return true;
    if (m_eof)
        return false;
    if (wanted > m_tokenLimit)
        throw TooLarge {};
    // Moving the held bytes to the front, and any resize below, can move the bytes behind earlier
    // views; this is why views last only until the next call. m_consumed keeps the count of bytes
    // dropped.
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
        m_consumed += m_pos;
        m_end -= m_pos;
        m_pos = 0;
    }
    const std::size_t capacity = std::max(wanted, m_end) + blockSize;
    if (m_buffer.size() < capacity)
        m_buffer.resize(capacity);
    // A read of zero bytes marks the end of input, and no read is tried after it.
    while (m_end < wanted && !m_eof) {
        const std::size_t n = m_source.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (n == 0)
            m_eof = true;
        m_end += n;
    }
    return m_end - m_pos >= wanted;
}

// Offsets are relative to m_pos. On a miss the search resumes at held - what.size() + 1, so a
// match straddling the old end is found without rescanning: with 10 bytes held and no "-->", the
// next search starts at 8. Each round asks for one more byte, so a token longer than the limit
// ends in TooLarge.
std::size_t XmlPull::findFrom(std::size_t from, std::string_view what)
{
    for (;;) {
        const char* begin = m_buffer.data() + m_pos;
        const std::size_t held = m_end - m_pos;
        if (held >= from + what.size()) {
            const std::string_view haystack(begin + from, held - from);
            const auto found = haystack.find(what);
            if (found != std::string_view::npos)
                return from + found;
            from = held - what.size() + 1;
        }
        if (!fill(held + 1))
            return std::string_view::npos;
    }
}

// The name runs to the first whitespace or '/'; the rest, leading space included, is kept as the
// raw attribute text. An empty name, as in "</>" or "< a", is damage.
void XmlPull::parseTag(std::size_t start, std::size_t end)
{
    std::string_view tag(m_buffer.data() + m_pos + start, end - start);
    std::size_t i = 0;
    while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '/')
        ++i;
    if (i == 0)
        throw Damaged {};
    m_qualifiedName = tag.substr(0, i);
    m_name = localPart(m_qualifiedName);
    m_attributes = tag.substr(i);
}

// Truncating m_open to the recorded start drops exactly the innermost name.
void XmlPull::leaveElement()
{
    --m_depth;
    m_leave = false;
    m_open.resize(m_openStarts.back());
    m_openStarts.pop_back();
}

XmlPull::Event XmlPull::next()
{
    // The element whose end was reported by the previous call is popped only now.
    if (m_leave)
        leaveElement();
    // A self-closing element's end follows its start without reading any input.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_leave = true;
        return Event::EndElement;
    }
    for (;;) {
        if (!fill(1)) {
            if (m_depth > 0)
                throw Damaged {}; // an element left open
            return Event::End;
        }
        const char first = m_buffer[m_pos];
        // Text runs to the next '<' or to the end of input. Text outside every element, such as
        // whitespace around the root, is dropped.
        if (first != '<') {
            const std::size_t lt = findFrom(0, "<");
            const std::size_t length = lt == std::string_view::npos ? m_end - m_pos : lt;
            m_text = std::string_view(m_buffer.data() + m_pos, length);
            m_cdata = false;
            m_pos += length;
            if (m_depth > 0)
                return Event::Text;
            continue;
        }
        // A '<' as the last byte of input is damage.
        if (!fill(2))
            throw Damaged {};
        const char second = m_buffer[m_pos + 1];
        if (second == '!') {
            // The result is not checked: near the end of input `head` may be shorter than the 9
            // bytes of "<![CDATA[", and the comparisons below then fail.
            fill(9);
            const std::string_view head(
                m_buffer.data() + m_pos, std::min<std::size_t>(9, m_end - m_pos));
            if (head.starts_with("<!--")) {
                const std::size_t close = findFrom(4, "-->");
                if (close == std::string_view::npos)
                    throw Damaged {};
                m_pos += close + 3;
                continue;
            }
            if (head == "<![CDATA[") {
                const std::size_t close = findFrom(9, "]]>");
                if (close == std::string_view::npos)
                    throw Damaged {};
                // The view excludes both markers, and m_cdata marks it as CDATA text.
                m_text = std::string_view(m_buffer.data() + m_pos + 9, close - 9);
                m_cdata = true;
                m_pos += close + 3;
                if (m_depth > 0)
                    return Event::Text;
                continue;
            }
            // A document type declaration, with its internal subset in
            // brackets: skipped whole, its entities never defined.
            int brackets = 0;
            // Scanning starts past "<!". For "<!DOCTYPE x [<!ENTITY a 'b'>]>" the '>' inside the
            // brackets is passed over because the count is 1 there; quotes are not tracked.
            std::size_t i = 2;
            for (;; ++i) {
                if (!fill(i + 1))
                    throw Damaged {};
                const char c = m_buffer[m_pos + i];
                if (c == '[')
                    ++brackets;
                else if (c == ']')
                    --brackets;
                else if (c == '>' && brackets <= 0)
                    break;
            }
            m_pos += i + 1;
            continue;
        }
        // Processing instructions and the XML declaration are skipped whole.
        if (second == '?') {
            const std::size_t close = findFrom(2, "?>");
            if (close == std::string_view::npos)
                throw Damaged {};
            m_pos += close + 2;
            continue;
        }
        // An end tag must repeat the innermost open name exactly, prefix included; an end tag with
        // nothing open is damage.
        if (second == '/') {
            const std::size_t close = findFrom(2, ">");
            if (close == std::string_view::npos || m_depth <= 0)
                throw Damaged {};
            parseTag(2, close);
            if (std::string_view(m_open).substr(m_openStarts.back()) != m_qualifiedName)
                throw Damaged {};
            m_pos += close + 1;
            // Reported at the closing element's depth, left afterwards.
            m_leave = true;
            return Event::EndElement;
        }
        // A start tag.
        char quote = 0;
        std::size_t i = 1;
        for (;; ++i) {
            // fill is asked for one byte past the held end each time, and it reads a whole block,
            // so most steps need no read.
            if (m_pos + i >= m_end && !fill(i + 1))
                throw Damaged {};
            if (endsStartTag(m_buffer[m_pos + i], quote))
                break;
        }
        // A '/' just before '>' marks a self-closing tag; the name and attributes then exclude it.
        const bool selfClosing = m_buffer[m_pos + i - 1] == '/';
        parseTag(1, selfClosing ? i - 1 : i);
        // The start offset is recorded before the name is appended, so leaveElement can cut back
        // to it.
        m_openStarts.push_back(m_open.size());
        m_open.append(m_qualifiedName);
        // Views into the buffer stay valid until the next call.
        m_pos += i + 1;
        ++m_depth;
        m_pendingEnd = selfClosing;
        return Event::StartElement;
    }
}

// Looks up the start tag just read; the value is returned raw, with entity references undecoded.
bool XmlPull::attribute(std::string_view localName, std::string_view& value) const
{
    return findAttribute(m_attributes, localName, value);
}

bool XmlPull::findAttribute(
    std::string_view attributes, std::string_view localName, std::string_view& value)
{
    bool found = false;
    // The callback returns false at the first name equal to localName, having set `value` to that
    // raw text.
    forEachAttribute(attributes, [&](std::string_view name, std::string_view raw) {
        if (name != localName)
            return true;
        value = raw;
        found = true;
        return false;
    });
    return found;
}

// Called just after a StartElement. Since an EndElement is reported at the closing element's own
// depth, the first one at the saved depth is this element's end; children end deeper. End of input
// first is damage.
void XmlPull::skipElement()
{
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_leave = true;
        return;
    }
    const int depth = m_depth;
    for (;;) {
        const Event event = next();
        if (event == Event::End)
            throw Damaged {};
        if (event == Event::EndElement && m_depth == depth)
            return;
    }
}

// Matches, from `at`, one of three forms: the element's end tag at once (Empty), "<v>text</v>" and
// then the end tag (Value), or "<is><t>text</t></is>", with or without xml:space="preserve", and
// then the end tag (InlineText). Returns the index past the end tag, or 0 on anything else,
// including whitespace, attributes, entity references or bytes not yet held. For "<v>42</v></c>"
// with element "c", text is "42" and 13 is returned.
std::size_t XmlPull::plainContentAt(std::string_view held, std::size_t at, std::string_view element,
    PlainContent& form, std::string_view& text) const
{
    // The element's end tag at `from`; the index past it, or 0.
    const auto endTagAt = [&](std::size_t from) -> std::size_t {
        // The length test comes first, so every index read below is inside `held`.
        if (held.size() < from + element.size() + 3 || held[from] != '<' || held[from + 1] != '/'
            || !bytesAt(held, from + 2, element) || held[from + 2 + element.size()] != '>')
            return 0;
        return from + element.size() + 3;
    };
    // Text from `from` up to the next '<', followed by `closing`; the index
    // past `closing`, or 0. Cell texts are short: a plain loop finds both
    // the end and any entity reference in one pass.
    const auto textThen = [&](std::size_t from, std::string_view closing) -> std::size_t {
        std::size_t lt = from;
        for (; lt < held.size(); ++lt) {
            const char c = held[lt];
            if (c == '<')
                break;
            // Text with an entity reference is left to the normal path, so text returned here
            // never needs decoding.
            if (c == '&')
                return 0;
        }
        if (lt >= held.size() || lt - from > m_tokenLimit || !bytesAt(held, lt, closing))
            return 0;
        text = held.substr(from, lt - from);
        return lt + closing.size();
    };
    const std::string_view rest = held.substr(at);
    if (const std::size_t end = endTagAt(at)) {
        text = {};
        form = PlainContent::Empty;
        return end;
    }
    if (rest.starts_with("<v>")) {
        const std::size_t after = textThen(at + 3, "</v>");
        if (const std::size_t end = after ? endTagAt(after) : 0) {
            form = PlainContent::Value;
            return end;
        }
        return 0;
    }
    constexpr std::string_view open = "<is><t>";
    constexpr std::string_view preserve = "<is><t xml:space=\"preserve\">";
    const std::size_t start = rest.starts_with(open) ? open.size()
        : rest.starts_with(preserve)                 ? preserve.size()
                                                     : 0;
    if (start == 0)
        return 0;
    const std::size_t after = textThen(at + start, "</t></is>");
    if (const std::size_t end = after ? endTagAt(after) : 0) {
        form = PlainContent::InlineText;
        return end;
    }
    return 0;
}

// Called after the StartElement of a cell; the innermost open name is the end tag to match. On
// success the element's end is consumed and m_leave set, so the next call pops it and no
// EndElement event is returned.
XmlPull::PlainContent XmlPull::plainContent(std::string_view& text)
{
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_leave = true;
        return PlainContent::Empty;
    }
    // Enough for the plain forms of a cell; a longer text is read as usual.
    fill(std::min<std::size_t>(plainBytes, m_tokenLimit));
    const std::string_view held(m_buffer.data() + m_pos, m_end - m_pos);
    const std::string_view element = std::string_view(m_open).substr(m_openStarts.back());
    PlainContent form = PlainContent::None;
    const std::size_t end = plainContentAt(held, 0, element, form, text);
    if (end == 0)
        return PlainContent::None;
    m_pos += end;
    m_leave = true;
    return form;
}

// Looks ahead, past leading whitespace, for a whole element named `name`, compared byte for byte
// with the tag as written, and consumes it without changing depth or m_open. It returns the raw
// attributes and the text; on None nothing is consumed.
XmlPull::PlainContent XmlPull::plainElement(
    std::string_view name, std::string_view& attributes, std::string_view& text)
{
    // The element just started is self-closing: it has no content.
    if (m_pendingEnd)
        return PlainContent::None;
    // The pending pop is done first so that m_pos and depth describe the current element.
    if (m_leave)
        leaveElement();
    if (m_end - m_pos < plainBytes)
        fill(std::min<std::size_t>(plainBytes, m_tokenLimit));
    const std::string_view held(m_buffer.data() + m_pos, m_end - m_pos);
    std::size_t i = 0;
    while (i < held.size() && isSpace(held[i]))
        ++i;
    const std::size_t afterName = i + 1 + name.size();
    if (held.size() <= afterName || held[i] != '<' || !bytesAt(held, i + 1, name))
        return PlainContent::None;
    // The name must end there, so "<c" does not match "<col".
    if (!isSpace(held[afterName]) && held[afterName] != '>' && held[afterName] != '/')
        return PlainContent::None;
    // The start tag's end.
    char quote = 0;
    std::size_t gt = afterName;
    while (gt < held.size() && !endsStartTag(held[gt], quote))
        ++gt;
    if (gt >= held.size() || gt - i > m_tokenLimit)
        return PlainContent::None;
    PlainContent form = PlainContent::None;
    std::size_t end = 0;
    // A self-closing tag gives Empty, its attributes excluding the '/'.
    if (held[gt - 1] == '/') {
        attributes = held.substr(afterName, gt - 1 - afterName);
        text = {};
        form = PlainContent::Empty;
        end = gt + 1;
    } else {
        attributes = held.substr(afterName, gt - afterName);
        end = plainContentAt(held, gt + 1, name, form, text);
        if (end == 0)
            return PlainContent::None;
    }
    m_pos += end;
    return form;
}

// Copies `raw` to `out`, replacing the five predefined entities and numeric references. An '&'
// with no ';' within the next 12 bytes is copied as a literal '&'.
void XmlPull::appendDecoded(std::string_view raw, std::string& out)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t amp = raw.find('&', start);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(start));
            return;
        }
        out.append(raw.substr(start, amp - start));
        const std::size_t semicolon = raw.find(';', amp);
        if (semicolon == std::string_view::npos || semicolon - amp > 12) {
            out += '&';
            start = amp + 1;
            continue;
        }
        const std::string_view entity = raw.substr(amp + 1, semicolon - amp - 1);
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            // "&#233;" gives 233 and the bytes C3 A9, while "&#x1F600;" takes the four-byte
            // branch. A lone "&#" fails the size test above and is left as written; "&#x;" has no
            // digits and becomes U+FFFD, as does a value from_chars cannot hold.
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            unsigned long code = 0;
            const auto [end, error] = std::from_chars(
                digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
                code = 0xFFFD;
            // Capping at 0x110000 keeps the cast to char32_t from wrapping; appendUtf8 turns that
            // value into U+FFFD.
            appendUtf8(char32_t(std::min<unsigned long>(code, 0x110000)), out);
        } else {
            // Left as written: no other entity is ever defined.
            out.append(raw.substr(amp, semicolon - amp + 1));
        }
        start = semicolon + 1;
    }
}

} // namespace platform::sheet::detail
