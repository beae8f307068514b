// The .xls reader: the compound-file container is opened by libgsf, the
// BIFF records of its workbook stream are read here, every length checked
// against the record and the stream that hold it.

#include "core/platform/sheet/reader.h"
#include "core/platform/sheet/shared_strings.h"

#include <QFile>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace platform::sheet::detail {

namespace {

// The BIFF record types this reader acts on; records of any other type are passed over.
enum RecordType : std::uint16_t
{
    Formula = 0x0006,
    EndOfFile = 0x000A,
    FilePass = 0x002F,
    Continue = 0x003C,
    CodePage = 0x0042,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    RString = 0x00D6,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Rk = 0x027E,
    Bof = 0x0809,
};

struct GObjectUnref
{
    // Tolerates null, so an owner of a failed creation can be destroyed without a check.
    void operator()(void* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GPtr = std::unique_ptr<T, GObjectUnref>;

struct ConverterClose
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
// The code-page converter is opened at the first byte string, which can be
// while the workbook's globals are read, inside the reader's constructor: an
// owner closes it also when that constructor is left by a refusal.
using ConverterPtr = std::unique_ptr<UConverter, ConverterClose>;

// Little-endian reads. The caller must ensure the bytes exist, which each record case does through
// need() or a size check.
std::uint16_t u16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}

double f64(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    // Builds the little-endian double from p[7] down to p[0]. The memcpy turns the bits into a
    // double without aliasing.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An RK number: a 30-bit integer or the high 30 bits of a double, maybe to
// be divided by 100.
double rkValue(std::uint32_t rk)
{
    double value;
    if (rk & 2) {
        // Bit 1 set: a signed integer in the upper 30 bits, and the arithmetic shift keeps its
        // sign. For rk 0x1EF: 0x1EF >> 2 is 123, and bit 0 gives 1.23.
        value = double(std::int32_t(rk) >> 2);
    } else {
        // The 30 bits become the high bits of a double whose low 34 bits are zero: rk 0x3FF00000
        // gives 1.0.
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

QString errorText(std::uint8_t code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        // Any code not listed is shown as "#N/A".
        return QStringLiteral("#N/A");
    }
}

// data points into the reader's stream vector and is valid as long as that vector is unchanged.
struct Record
{
    std::uint16_t type = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// The records of the workbook stream, one after the other.
class RecordCursor
{
public:
    RecordCursor(const std::vector<std::uint8_t>& stream, std::size_t position)
        : m_stream(stream)
        , m_position(position)
    {
    }

    bool next(Record& record)
    {
        // Fewer than four bytes left is a normal end of the stream.
        if (m_position + 4 > m_stream.size())
            return false;
        const std::uint8_t* head = m_stream.data() + m_position;
        record.type = u16(head);
        record.size = u16(head + 2);
        // A header whose length runs past the stream's end is damage. A record holds at most 65535
        // bytes.
        if (m_position + 4 + record.size > m_stream.size())
            throw Damaged {};
        record.data = head + 4;
        m_position += 4 + record.size;
        return true;
    }

    // The type of the next record, 0 at the end.
    std::uint16_t peekType() const
    {
        // Zero matches no CONTINUE, so the loops that gather continuations stop at the end.
        return m_position + 4 <= m_stream.size() ? u16(m_stream.data() + m_position) : 0;
    }

    std::size_t position() const { return m_position; }

private:
    const std::vector<std::uint8_t>& m_stream;
    std::size_t m_position;
};

// A record's data followed by that of the CONTINUE records after it, read as
// one run of bytes except inside a string's characters: there a new record
// starts with a byte that says whether the rest is one or two bytes a
// character.
class ContinuedData
{
public:
    // Keeps pointers into the stream, not copies.
    void add(const Record& record) { m_parts.push_back({ record.data, record.size }); }

    bool atEnd()
    {
        skipEmpty();
        return m_part >= m_parts.size();
    }

    std::uint8_t byte()
    {
        skipEmpty();
        if (m_part >= m_parts.size())
            throw Damaged {};
        // byte() moves into the next part when the current one is used up.
        return m_parts[m_part].first[m_offset++];
    }
    std::uint16_t word()
    {
        // The low byte is read in its own statement so that the two reads happen in order.
        const std::uint8_t low = byte();
        return std::uint16_t(low | (byte() << 8));
    }
    std::uint32_t dword()
    {
        const std::uint32_t low = word();
        return low | (std::uint32_t(word()) << 16);
    }
    void skip(std::size_t count)
    {
        while (count > 0) {
            skipEmpty();
            if (m_part >= m_parts.size())
                throw Damaged {};
            const std::size_t step = std::min(count, m_parts[m_part].second - m_offset);
            m_offset += step;
            count -= step;
        }
    }

    void characters(std::size_t count, bool wide, std::u16string& out)
    {
        // The reservation is capped at 65536 units, so a large claimed count cannot allocate ahead
        // of the bytes that hold it.
        out.reserve(out.size() + std::min<std::size_t>(count, 1 << 16));
        while (count > 0) {
            // At a part's end inside the characters, the next part's first byte says in its bit 0
            // whether the rest is wide. An empty next part is damage.
            if (m_offset >= currentSize()) {
                ++m_part;
                m_offset = 0;
                if (m_part >= m_parts.size() || m_parts[m_part].second == 0)
                    throw Damaged {};
                wide = m_parts[m_part].first[m_offset++] & 1;
            }
            const std::uint8_t* p = m_parts[m_part].first + m_offset;
            // Counts whole characters only. A wide string with one byte left in its part gives 0
            // and is refused as damage.
            const std::size_t available = (currentSize() - m_offset) / (wide ? 2 : 1);
            if (available == 0)
                throw Damaged {};
            const std::size_t n = std::min(count, available);
            for (std::size_t i = 0; i < n; ++i)
                out += wide ? char16_t(u16(p + 2 * i)) : char16_t(p[i]);
            m_offset += n * (wide ? 2 : 1);
            count -= n;
        }
    }

private:
    std::size_t currentSize() const { return m_part < m_parts.size() ? m_parts[m_part].second : 0; }
    void skipEmpty()
    {
        while (m_part < m_parts.size() && m_offset >= m_parts[m_part].second) {
            ++m_part;
            m_offset = 0;
        }
    }

    std::vector<std::pair<const std::uint8_t*, std::size_t>> m_parts;
    std::size_t m_part = 0;
    std::size_t m_offset = 0;
};

struct SheetEntry
{
    QString name;
    // The stream offset of the sheet's BOF record, as its BoundSheet record gives it.
    std::uint32_t position = 0;
};

struct CellAt
{
    int row;
    int column;
    CellValue value;
};

class XlsReader : public Reader
{
public:
    // The whole workbook stream is copied in, then the globals are read. Any refusal leaves the
    // constructor by exception.
    XlsReader(GsfInput* input, const ReadLimits& limits)
        : m_limits(limits)
    {
        readWorkbookStream(input);
        readGlobals();
    }

    int sheetCount() const override { return int(m_sheets.size()); }
    QString sheetName(int index) const override { return m_sheets[std::size_t(index)].name; }

    void read(int index, const CellSelection& cells, const CellSink& sink,
        const common::Progress& progress) override;

private:
    void readWorkbookStream(GsfInput* input);
    void readGlobals();
    void readSharedStrings(const Record& sst, RecordCursor& cursor);
    QString byteText(const std::uint8_t* bytes, std::size_t size);
    // An XLUnicodeString (BIFF8) or a byte string (BIFF5) with a 16-bit
    // length, as LABEL and STRING hold it.
    QString labelText(ContinuedData& data);

    ReadLimits m_limits;
    std::vector<std::uint8_t> m_stream;
    // False when the globals' BOF says BIFF5; this decides how labels and sheet names are read.
    bool m_biff8 = true;
    // Windows-1252 until a CodePage record says otherwise.
    int m_codePage = 1252;
    ConverterPtr m_converter;
    std::vector<SheetEntry> m_sheets;
    SharedStrings m_strings;
};

void XlsReader::readWorkbookStream(GsfInput* input)
{
    GError* error = nullptr;
    GPtr<GsfInfile> container(gsf_infile_msole_new(input, &error));
    // Only the returned container decides success; the error is just freed.
    if (error)
        g_error_free(error);
    if (!container)
        throw Damaged {};
    // The workbook stream is "Workbook" (BIFF8) or "Book" (BIFF5), in any
    // letter case, whatever the root entry is called.
    GPtr<GsfInput> stream;
    const int children = gsf_infile_num_children(container.get());
    // The first child that matches either name is taken.
    for (int i = 0; i < children && !stream; ++i) {
        const char* name = gsf_infile_name_by_index(container.get(), i);
        if (name
            && (g_ascii_strcasecmp(name, "Workbook") == 0 || g_ascii_strcasecmp(name, "Book") == 0))
            stream.reset(gsf_infile_child_by_index(container.get(), i));
    }
    if (!stream)
        throw NotAWorkbook {};
    const gsf_off_t size = gsf_input_size(stream.get());
    // The stream's size is checked against the file's size before anything is allocated, then
    // against the limit.
    if (size < 0 || size > gsf_input_size(input))
        throw Damaged {};
    if (size > m_limits.xlsStreamBytes)
        throw TooLarge {};
    m_stream.resize(std::size_t(size));
    constexpr std::size_t chunk = 64 * 1024;
    for (std::size_t done = 0; done < m_stream.size();) {
        const std::size_t n = std::min(chunk, m_stream.size() - done);
        // Read in 64 KiB chunks; a short read is damage.
        if (!gsf_input_read(stream.get(), n, m_stream.data() + done))
            throw Damaged {};
        done += n;
    }
}

QString XlsReader::byteText(const std::uint8_t* bytes, std::size_t size)
{
    if (!m_converter) {
        // Code pages 1250..1258 become "windows-1256" and the like, others "cp437" and the like. A
        // name ICU cannot open falls back to windows-1252. The converter is opened once and
        // reused, so the code page in effect at the first byte string serves all later ones.
        const std::string name = (m_codePage >= 1250 && m_codePage <= 1258)
            ? "windows-" + std::to_string(m_codePage)
            : "cp" + std::to_string(m_codePage);
        UErrorCode status = U_ZERO_ERROR;
        m_converter.reset(ucnv_open(name.c_str(), &status));
        if (U_FAILURE(status) || !m_converter) {
            status = U_ZERO_ERROR;
            m_converter.reset(ucnv_open("windows-1252", &status));
        }
        if (!m_converter)
            throw Damaged {};
    }
    // The buffer has two UTF-16 units per byte plus one.
    std::u16string out(size * 2 + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(m_converter.get(), out.data(), int32_t(out.size()),
        reinterpret_cast<const char*>(bytes), int32_t(size), &status);
    if (U_FAILURE(status))
        throw Damaged {};
    return QString(reinterpret_cast<const QChar*>(out.data()), n);
}

QString XlsReader::labelText(ContinuedData& data)
{
    // BIFF5 gives a 16-bit length followed by code-page bytes. BIFF8 gives the length, a flags
    // byte whose bit 0 marks two bytes a character, then the characters.
    const std::size_t length = data.word();
    if (!m_biff8) {
        std::vector<std::uint8_t> bytes(length);
        for (auto& b : bytes)
            b = data.byte();
        return byteText(bytes.data(), bytes.size());
    }
    const std::uint8_t flags = data.byte();
    std::u16string text;
    data.characters(length, flags & 1, text);
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

void XlsReader::readSharedStrings(const Record& sst, RecordCursor& cursor)
{
    ContinuedData data;
    data.add(sst);
    Record record;
    // The SST and all the CONTINUE records that follow it are read as one run.
    while (cursor.peekType() == Continue && cursor.next(record))
        data.add(record);
    data.skip(8); // total and unique counts, not trusted: strings are counted as read
    std::u16string text;
    while (!data.atEnd()) {
        const std::size_t length = data.word();
        const std::uint8_t flags = data.byte();
        // Rich-text runs take four bytes each and the phonetic block its stated size. Both follow
        // the characters and are skipped.
        const std::size_t runs = (flags & 0x08) ? data.word() : 0;
        const std::size_t phonetic = (flags & 0x04) ? data.dword() : 0;
        text.clear();
        data.characters(length, flags & 1, text);
        data.skip(runs * 4);
        data.skip(phonetic);
        // add() throws TooLarge at the count or length limit, which stops the whole open.
        m_strings.add(
            QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size())), m_limits);
    }
}

void XlsReader::readGlobals()
{
    RecordCursor cursor(m_stream, 0);
    Record record;
    // The stream must open with a BOF record of at least four bytes. Its first word gives the
    // version: 0x0600 is BIFF8, 0x0500 is BIFF5, and anything else is damage.
    if (!cursor.next(record) || record.type != Bof || record.size < 4)
        throw Damaged {};
    const std::uint16_t version = u16(record.data);
    if (version == 0x0500)
        m_biff8 = false;
    else if (version != 0x0600)
        throw Damaged {};
    while (cursor.next(record)) {
        switch (record.type) {
        case EndOfFile:
            // The globals end at their own EOF; the sheets' records follow it.
            return;
        case FilePass:
            throw Encrypted {};
        case CodePage:
            if (record.size >= 2)
                m_codePage = u16(record.data);
            break;
        case BoundSheet: {
            if (record.size < 8)
                throw Damaged {};
            // Byte 5 is the sheet's kind. Bytes 0..3 hold the stream offset of its BOF.
            const std::uint8_t kind = record.data[5];
            // Worksheets, macro sheets and chart sheets are sheets of the
            // workbook; Visual Basic modules are not.
            if (kind > 2)
                break;
            if (int(m_sheets.size()) >= m_limits.sheets)
                throw TooLarge {};
            ContinuedData name;
            // The name starts at byte 6 with a length byte. ContinuedData bounds the BIFF8
            // characters by the record, and the check below bounds the BIFF5 bytes.
            name.add({ record.type, record.data + 6, record.size - 6 });
            const std::size_t length = name.byte();
            QString text;
            if (m_biff8) {
                const std::uint8_t flags = name.byte();
                std::u16string units;
                name.characters(length, flags & 1, units);
                text = QString(
                    reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size()));
            } else {
                if (record.size < 7 + length)
                    throw Damaged {};
                text = byteText(record.data + 7, length);
            }
            m_sheets.push_back({ text, u32(record.data) });
            break;
        }
        case Sst:
            readSharedStrings(record, cursor);
            break;
        default:
            break;
        }
    }
}

void XlsReader::read(
    int index, const CellSelection& cells, const CellSink& sink, const common::Progress& progress)
{
    // Both the position and the record there come from the file, so each is checked before use.
    const std::size_t start = m_sheets[std::size_t(index)].position;
    if (start >= m_stream.size())
        throw Damaged {};
    RecordCursor cursor(m_stream, start);
    Record record;
    if (!cursor.next(record) || record.type != Bof)
        throw Damaged {};

    std::vector<CellAt> found;
    // BIFF numbers rows and columns from 0 and the selection from 1: BIFF row 0, column 2 is C1.
    // Empty values are dropped and found is capped at cellsKept.
    const auto keep = [&](int row, int column, CellValue value) {
        ++row;
        ++column;
        if (!cells.wants(row, column) || value.kind() == CellValue::Kind::Empty)
            return;
        if (qint64(found.size()) >= m_limits.cellsKept)
            throw TooLarge {};
        found.push_back({ row, column, std::move(value) });
    };
    const auto need = [&](std::size_t size) {
        if (record.size < size)
            throw Damaged {};
    };

    // Charts embedded in the sheet are substreams of their own, BOF to EOF.
    int depth = 1;
    // The sheet's own BOF counts as depth 1; its EOF brings depth to 0 and ends the loop.
    int formulaRow = -1;
    int formulaColumn = -1;
    // Progress is reported every MiB read, in thousandths of the bytes from the sheet's start to
    // the stream's end. With start 0 and a 4 MiB stream, position 1 MiB reports 250.
    std::size_t nextProgress = start + (1 << 20);
    while (depth > 0 && cursor.next(record)) {
        if (progress && cursor.position() >= nextProgress) {
            progress(int((cursor.position() - start) * 1000 / (m_stream.size() - start)), 1000);
            nextProgress = cursor.position() + (1 << 20);
        }
        if (record.type == Bof) {
            ++depth;
            continue;
        }
        if (record.type == EndOfFile) {
            --depth;
            continue;
        }
        // Records inside an embedded substream are skipped.
        if (depth > 1)
            continue;
        const std::uint8_t* d = record.data;
        switch (record.type) {
        case LabelSst: {
            need(10);
            // Row at byte 0, column at 2, shared-string index at 6. An index past the strings read
            // is damage.
            const std::uint32_t item = u32(d + 6);
            if (item >= m_strings.size())
                throw Damaged {};
            keep(u16(d), u16(d + 2), CellValue::fromText(m_strings.at(item)));
            break;
        }
        case Label:
        case RString: {
            need(8);
            ContinuedData data;
            // The string starts at byte 6. For RString, labelText reads only the counted
            // characters, so the formatting data after them is ignored.
            data.add({ record.type, d + 6, record.size - 6 });
            keep(u16(d), u16(d + 2), CellValue::fromText(labelText(data)));
            break;
        }
        case Number:
            need(14);
            keep(u16(d), u16(d + 2), CellValue::fromNumber(f64(d + 6)));
            break;
        case Rk:
            need(10);
            keep(u16(d), u16(d + 2), CellValue::fromNumber(rkValue(u32(d + 6))));
            break;
        case MulRk: {
            // After row and first column come six-byte entries, each with a 4-byte RK at its
            // offset 2, then two more bytes. The size must therefore be 6 plus a multiple of 6.
            if (record.size < 12 || (record.size - 6) % 6 != 0)
                throw Damaged {};
            const int first = u16(d + 2);
            const std::size_t count = (record.size - 6) / 6;
            for (std::size_t i = 0; i < count; ++i)
                keep(u16(d), first + int(i), CellValue::fromNumber(rkValue(u32(d + 6 + 6 * i))));
            break;
        }
        case BoolErr:
            need(8);
            keep(u16(d), u16(d + 2),
                d[7] ? CellValue::fromText(errorText(d[6])) : CellValue::fromBoolean(d[6] != 0));
            break;
        case Formula: {
            need(20);
            // The cached result: a double, or a tagged value when the last
            // two bytes are 0xFFFF; a text result follows in a STRING record.
            const int row = u16(d);
            const int column = u16(d + 2);
            const std::uint8_t* value = d + 6;
            // Tag 0 means the text arrives in the next STRING record. Tags other than 0, 1 and 2
            // keep no value.
            if (u16(value + 6) != 0xFFFF) {
                keep(row, column, CellValue::fromNumber(f64(value)));
            } else if (value[0] == 0) {
                formulaRow = row;
                formulaColumn = column;
            } else if (value[0] == 1) {
                keep(row, column, CellValue::fromBoolean(value[2] != 0));
            } else if (value[0] == 2) {
                keep(row, column, CellValue::fromText(errorText(value[2])));
            }
            break;
        }
        case String: {
            ContinuedData data;
            data.add(record);
            Record more;
            while (cursor.peekType() == Continue && cursor.next(more))
                data.add(more);
            const QString text = labelText(data);
            // A STRING with no formula waiting is still read, so its CONTINUE records are
            // consumed, and is then dropped.
            if (formulaRow >= 0)
                keep(formulaRow, formulaColumn, CellValue::fromText(text));
            formulaRow = formulaColumn = -1;
            break;
        }
        default:
            break;
        }
    }

    // The stable sort keeps record order within one cell, so the last value written stays last.
    std::stable_sort(found.begin(), found.end(), [](const CellAt& a, const CellAt& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    for (std::size_t i = 0; i < found.size(); ++i) {
        // A cell written twice keeps its last value.
        if (i + 1 < found.size() && found[i + 1].row == found[i].row
            && found[i + 1].column == found[i].column)
            continue;
        // A false from the sink ends the read at once.
        if (!sink(found[i].row, found[i].column, std::move(found[i].value)))
            return;
    }
}

} // namespace

std::unique_ptr<Reader> openXls(const QString& path, const ReadLimits& limits)
{
    // libgsf reports what it finds wrong in a file on the terminal; the
    // reader reports it to the user instead.
    static const bool quiet = [] {
        // The handlers are installed once per process, by the first call.
        for (const char* domain : { "libgsf", "libgsf:msole" })
            g_log_set_handler(
                domain,
                GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        return true;
    }();
    Q_UNUSED(quiet);
    GError* error = nullptr;
    // The path is encoded in the local 8-bit form that the stdio input expects.
    GPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    if (error)
        g_error_free(error);
    if (!input)
        throw Damaged {};
    // The constructor copies the workbook stream into memory, so the file input is released on
    // return.
    return std::make_unique<XlsReader>(input.get(), limits);
}

} // namespace platform::sheet::detail
