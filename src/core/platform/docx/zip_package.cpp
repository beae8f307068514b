/*
 * Reads a zip file held in memory and writes a new one into memory. ZipPackage::read finds the end
 * record, walks the central directory into a list of entries indexed by name, and refuses whatever
 * it cannot handle or whose parts overlap. content() then inflates one part on demand from the
 * kept bytes and checks its CRC, while rawData() returns the compressed bytes as they stand.
 * ZipWriter appends each local header and its data to one array while building the central
 * directory in a second one. finish() joins the two behind an end record, so every entry must be
 * added before it is called.
 */
#include "core/platform/docx/zip_package.h"

#include <QScopeGuard>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace platform::docx {

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint16 kUtf8Names = 0x0800;
constexpr quint16 kDataDescriptor = 0x0008;
// Parts larger than this are not inflated: no template holds such a part.
constexpr quint32 kLargestPart = 256u * 1024 * 1024;

// Little-endian read of two bytes at `at`, with no bounds check: the caller must already know that
// at + 2 lies inside `bytes`. Example: bytes 0x34 0x12 give 0x1234.
quint16 u16(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

// Four-byte little-endian read, unchecked like u16: bytes 0x78 0x56 0x34 0x12 give 0x12345678.
quint32 u32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Appends the low byte first, as every zip field is little-endian: 0x1234 becomes 0x34, then 0x12.
void put16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

void put32(QByteArray& out, quint32 value)
{
    // Shifts of 0, 8, 16 and 24 append the four bytes lowest first.
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xff));
}

} // namespace

quint32 crc32Of(const QByteArray& bytes)
{
    // Seeds zlib's crc32 with its own initial value and runs it over the whole array in one call,
    // the size narrowed to zlib's uInt.
    return quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
        uInt(bytes.size())));
}

// A smaller number means an earlier place in the file; every part other than the three named ones
// shares rank 3.
int partRank(const QString& name, const QString& mainPart)
{
    if (name == QLatin1String("[Content_Types].xml"))
        return 0;
    if (name == QLatin1String("_rels/.rels"))
        return 1;
    if (name == mainPart)
        return 2;
    return 3;
}

bool isFolderEntry(const QString& name)
{
    // Only the trailing slash decides: "word/" is a folder and "word/document.xml" is not.
    return name.endsWith(QLatin1Char('/'));
}

std::optional<ZipPackage> ZipPackage::read(const QByteArray& bytes)
{
    // Under 22 bytes no end record fits; over 4 GB the offsets no longer fit the 32-bit fields
    // this reader takes.
    if (bytes.size() < 22 || bytes.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    // The end record sits in the last 22 bytes plus at most a 64 KB comment.
    qsizetype end = -1;
    // lowest is clamped at 0 for files shorter than the largest possible comment, and the scan
    // runs backwards so the last record found wins.
    const qsizetype lowest = qMax<qsizetype>(0, bytes.size() - 22 - 0xffff);
    for (qsizetype at = bytes.size() - 22; at >= lowest; --at) {
        // A signature counts only when its comment length reaches exactly to the end of the file,
        // so the same four bytes inside part data or a comment are passed over. Example: a
        // 1000-byte file with a 10-byte comment has its end record at 968, and 968 + 22 + 10 =
        // 1000.
        if (u32(bytes, at) == kEndOfDirectory && at + 22 + u16(bytes, at + 20) == bytes.size()) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return std::nullopt;
    const quint16 disk = u16(bytes, end + 4);
    const quint16 count = u16(bytes, end + 10);
    const quint32 directorySize = u32(bytes, end + 12);
    const quint32 directoryOffset = u32(bytes, end + 16);
    // A non-zero disk means a spanned archive, and 0xffff or 0xffffffff means that the real value
    // stands in a zip64 record. The directory must also end before the end record.
    if (disk != 0 || count == 0xffff || directoryOffset == 0xffffffff
        || qsizetype(directoryOffset) + qsizetype(directorySize) > end)
        return std::nullopt;

    ZipPackage package;
    package.m_bytes = bytes;
    // Each directory record is 46 fixed bytes followed by its name, extra field and comment; `at`
    // steps from one record to the next.
    qsizetype at = directoryOffset;
    for (int i = 0; i < count; ++i) {
        // Checked before any fixed field of the record is read, so those reads stay inside the
        // file.
        if (at + 46 > end || u32(bytes, at) != kCentralHeader)
            return std::nullopt;
        Entry entry;
        entry.flags = u16(bytes, at + 8);
        entry.method = u16(bytes, at + 10);
        entry.time = u16(bytes, at + 12);
        entry.date = u16(bytes, at + 14);
        entry.crc = u32(bytes, at + 16);
        entry.compressedSize = u32(bytes, at + 20);
        entry.size = u32(bytes, at + 24);
        const quint16 nameLength = u16(bytes, at + 28);
        const quint16 extraLength = u16(bytes, at + 30);
        const quint16 commentLength = u16(bytes, at + 32);
        const quint32 localOffset = u32(bytes, at + 42);
        // The bound on next also keeps the name read below inside the directory.
        const qsizetype next = at + 46 + nameLength + extraLength + commentLength;
        if (next > end)
            return std::nullopt;
        const QByteArray name = bytes.mid(at + 46, nameLength);
        // Bit 11 of the flags marks UTF-8 names; without it the bytes are taken as Latin-1.
        entry.name
            = (entry.flags & kUtf8Names) ? QString::fromUtf8(name) : QString::fromLatin1(name);
        // Encrypted parts, zip64 sizes and unknown methods are not read.
        if ((entry.flags & 0x0001) || (entry.method != 0 && entry.method != 8)
            || entry.compressedSize == 0xffffffff || entry.size == 0xffffffff
            || localOffset == 0xffffffff)
            return std::nullopt;
        // The local header carries its own name and extra lengths, which may differ from the
        // directory's, so the data offset is taken from it: 30 fixed bytes, then the lengths at
        // offsets 26 and 28. Example: a header at 100 with a 19-byte name and no extra field puts
        // the data at 149.
        if (qsizetype(localOffset) + 30 > end || u32(bytes, localOffset) != kLocalHeader)
            return std::nullopt;
        entry.dataOffset = qsizetype(localOffset) + 30 + u16(bytes, localOffset + 26)
            + u16(bytes, localOffset + 28);
        if (entry.dataOffset + qsizetype(entry.compressedSize) > end)
            return std::nullopt;
        entry.localOffset = localOffset;
        // Duplicate names are refused, as the index could lead to only one of them.
        if (package.m_index.contains(entry.name))
            return std::nullopt;
        package.m_index.insert(entry.name, int(package.m_entries.size()));
        package.m_entries.append(entry);
        at = next;
    }
    // Parts that share their data make a small file unpack to any size.
    std::vector<std::pair<qsizetype, qsizetype>> spans; // local header, end of data
    spans.reserve(size_t(package.m_entries.size()));
    for (const Entry& entry : package.m_entries)
        spans.emplace_back(entry.localOffset, entry.dataOffset + qsizetype(entry.compressedSize));
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) {
        // After sorting by local header, each span must start at or after the end of the one
        // before it. Example: spans (0, 120) and (100, 200) are refused, since 100 < 120.
        if (spans[i].first < spans[i - 1].second)
            return std::nullopt;
    }
    return package;
}

const ZipPackage::Entry* ZipPackage::find(const QString& name) const
{
    const auto found = m_index.constFind(name);
    // The index holds positions in m_entries, so the pointer is valid only while the package lives
    // and its entries are left unchanged.
    return found == m_index.cend() ? nullptr : &m_entries[*found];
}

QByteArray ZipPackage::rawData(const Entry& entry) const
{
    // For a stored part these bytes are already the content.
    return m_bytes.mid(entry.dataOffset, entry.compressedSize);
}

std::optional<QByteArray> ZipPackage::content(const Entry& entry) const
{
    // Checked against the size the directory declares, before any buffer is allocated.
    if (entry.size > kLargestPart)
        return std::nullopt;
    QByteArray out;
    if (entry.method == 0) {
        out = rawData(entry);
    } else {
        // The buffer is exactly the declared size, so inflate cannot write past it; a stream that
        // would give more stops short of Z_STREAM_END and is refused.
        out = QByteArray(qsizetype(entry.size), Qt::Uninitialized);
        z_stream stream;
        std::memset(&stream, 0, sizeof stream);
        // Negative window bits select raw deflate, without the zlib header and trailer, which zip
        // parts do not carry.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return std::nullopt;
        // Frees zlib's state on every return below, the failing ones included.
        const auto endInflate = qScopeGuard([&stream] { inflateEnd(&stream); });
        // zlib's next_in is not const; inflate only reads through it.
        stream.next_in
            = reinterpret_cast<Bytef*>(const_cast<char*>(m_bytes.constData())) + entry.dataOffset;
        stream.avail_in = entry.compressedSize;
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = entry.size;
        const int status = inflate(&stream, Z_FINISH);
        if (status != Z_STREAM_END || stream.total_out != entry.size)
            return std::nullopt;
    }
    // Stored and inflated parts alike must match the declared size and CRC.
    if (out.size() != qsizetype(entry.size) || crc32Of(out) != entry.crc)
        return std::nullopt;
    return out;
}

ZipWriter::ZipWriter(qsizetype expectedSize)
{
    m_out.reserve(expectedSize);
}

void ZipWriter::addEntry(const QString& name, quint16 flags, quint16 method, quint32 crc,
    const QByteArray& data, quint32 size, quint16 time, quint16 date)
{
    const QByteArray encodedName = name.toUtf8();
    // Offset of this local header, which the directory entry records.
    const quint32 offset = quint32(m_out.size());
    // Local header: signature, version needed 20, flags, method, time, date, CRC, the data's
    // length as compressed size, the uncompressed size, the name's length and an extra length of
    // 0.
    put32(m_out, kLocalHeader);
    put16(m_out, 20);
    put16(m_out, flags);
    put16(m_out, method);
    put16(m_out, time);
    put16(m_out, date);
    put32(m_out, crc);
    put32(m_out, quint32(data.size()));
    put32(m_out, size);
    put16(m_out, quint16(encodedName.size()));
    put16(m_out, 0);
    m_out.append(encodedName);
    m_out.append(data);

    // The directory entry repeats the same fields with version made by, comment, disk, attributes
    // and the local header's offset, and is held apart until finish().
    put32(m_directory, kCentralHeader);
    put16(m_directory, 20);
    put16(m_directory, 20);
    put16(m_directory, flags);
    put16(m_directory, method);
    put16(m_directory, time);
    put16(m_directory, date);
    put32(m_directory, crc);
    put32(m_directory, quint32(data.size()));
    put32(m_directory, size);
    put16(m_directory, quint16(encodedName.size()));
    put16(m_directory, 0); // extra
    put16(m_directory, 0); // comment
    put16(m_directory, 0); // disk
    put16(m_directory, 0); // internal attributes
    put32(m_directory, 0); // external attributes
    put32(m_directory, offset);
    m_directory.append(encodedName);
    ++m_count;
}

void ZipWriter::addStored(const QString& name, const QByteArray& content)
{
    // Stored data has equal compressed and uncompressed sizes; names are always written with the
    // UTF-8 flag.
    addEntry(name, kUtf8Names, 0, crc32Of(content), content, quint32(content.size()), kPartTime,
        kPartDate);
}

void ZipWriter::addStored(const QString& name, const std::function<void(QByteArray& out)>& write)
{
    // Written with room for the checksum and sizes, which are filled in once
    // the content stands in the file.
    const qsizetype header = m_out.size();
    // Written with zero CRC and sizes, which are overwritten below.
    addEntry(name, kUtf8Names, 0, 0, QByteArray(), 0, kPartTime, kPartDate);
    const qsizetype start = m_out.size();
    // `write` appends straight after the local header's name.
    write(m_out);
    const qsizetype size = m_out.size() - start;
    // The CRC covers only the bytes `write` appended.
    const quint32 crc = quint32(crc32(crc32(0, nullptr, 0),
        reinterpret_cast<const Bytef*>(m_out.constData() + start), uInt(size)));
    // Overwrites four bytes in place, lowest byte first.
    auto patch32 = [](QByteArray& bytes, qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xff);
    };
    // The local header and the directory entry just written.
    for (auto [bytes, at] : { std::pair<QByteArray*, qsizetype> { &m_out, header + 14 },
             { &m_directory, m_directory.size() - 46 - name.toUtf8().size() + 16 } }) {
        // The CRC stands 14 bytes into the local header and 16 into the directory entry, each
        // followed by both sizes. The entry just written begins at the directory's size less 46
        // and the name's length: with a 19-byte name, the entry is at size − 65 and its CRC at
        // size − 49.
        patch32(*bytes, at, crc);
        patch32(*bytes, at + 4, quint32(size));
        patch32(*bytes, at + 8, quint32(size));
    }
}

void ZipWriter::addCopy(const ZipPackage& from, const ZipPackage::Entry& entry)
{
    // The sizes now stand in the local header, so no data descriptor follows.
    const quint16 flags = quint16((entry.flags & ~kDataDescriptor) | kUtf8Names);
    // The compressed bytes go over with the source's CRC and sizes, so the part is neither
    // inflated nor checked again.
    addEntry(entry.name, flags, entry.method, entry.crc, from.rawData(entry), entry.size,
        entry.time, entry.date);
}

QByteArray ZipWriter::finish()
{
    // The directory follows the last part's data, so its offset is the output's size at this
    // point.
    const quint32 directoryOffset = quint32(m_out.size());
    m_out.append(m_directory);
    // End record: two disk numbers of 0, the entry count for this disk and in all, the directory's
    // size and offset, and a comment length of 0.
    put32(m_out, kEndOfDirectory);
    put16(m_out, 0);
    put16(m_out, 0);
    put16(m_out, quint16(m_count));
    put16(m_out, quint16(m_count));
    put32(m_out, quint32(m_directory.size()));
    put32(m_out, directoryOffset);
    put16(m_out, 0);
    // Cleared so that entries added after finish() begin a new directory.
    m_directory.clear();
    m_count = 0;
    return std::move(m_out);
}

} // namespace platform::docx
