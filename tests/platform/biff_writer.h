#pragma once
// Builds small .xls files for the tests: BIFF8 records written one by one
// (so that a test can split a string over a CONTINUE record, write RK and
// MULRK numbers, or cut a record short) and the compound file around them.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace testing {

class BiffStream
{
public:
    void record(std::uint16_t type, const QByteArray& data)
    {
        put16(m_bytes, type);
        put16(m_bytes, std::uint16_t(data.size()));
        m_bytes += data;
    }
    int size() const { return int(m_bytes.size()); }
    QByteArray bytes() const { return m_bytes; }
    // Overwrites four bytes, for the sheet positions known only later.
    void patch32(int offset, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
    }

    static void put16(QByteArray& out, std::uint16_t value)
    {
        out += char(value & 0xFF);
        out += char(value >> 8);
    }
    static void put32(QByteArray& out, std::uint32_t value)
    {
        put16(out, std::uint16_t(value & 0xFFFF));
        put16(out, std::uint16_t(value >> 16));
    }
    static QByteArray bof(std::uint16_t kind)
    {
        QByteArray d;
        put16(d, 0x0600);
        put16(d, kind);
        d += QByteArray(12, '\0');
        return d;
    }
    // rw, col, ixfe.
    static QByteArray cellHead(int row, int column)
    {
        QByteArray d;
        put16(d, std::uint16_t(row - 1));
        put16(d, std::uint16_t(column - 1));
        put16(d, 0);
        return d;
    }
    // Characters one byte each when they all fit, else UTF-16.
    static QByteArray characters(const QString& text, bool wide)
    {
        QByteArray d;
        for (QChar c : text) {
            if (wide)
                put16(d, c.unicode());
            else
                d += char(c.unicode() & 0xFF);
        }
        return d;
    }
    static QByteArray unicodeString(const QString& text)
    {
        bool wide = false;
        for (QChar c : text)
            wide = wide || c.unicode() > 0xFF;
        QByteArray d;
        put16(d, std::uint16_t(text.size()));
        d += char(wide ? 1 : 0);
        return d + characters(text, wide);
    }

private:
    QByteArray m_bytes;
};

// A compound file (version 3, 512-byte sectors) holding one stream under
// `streamName`, its root entry named `rootName`. The stream is padded to
// 4096 bytes so that it lives in ordinary sectors.
inline QByteArray compoundFile(QByteArray stream,
    const QString& streamName = QStringLiteral("Workbook"),
    const QString& rootName = QStringLiteral("Root Entry"))
{
    constexpr std::uint32_t endOfChain = 0xFFFFFFFE, free = 0xFFFFFFFF, fatSector = 0xFFFFFFFD;
    if (stream.size() < 4096)
        stream += QByteArray(4096 - stream.size(), '\0');
    if (stream.size() % 512)
        stream += QByteArray(512 - stream.size() % 512, '\0');
    const std::uint32_t streamSize = std::uint32_t(stream.size());
    const std::uint32_t sectors = std::uint32_t(stream.size() / 512);
    Q_ASSERT(sectors <= 126);

    QByteArray header;
    header += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += QByteArray(16, '\0');
    BiffStream::put16(header, 0x003E);
    BiffStream::put16(header, 3);
    BiffStream::put16(header, 0xFFFE);
    BiffStream::put16(header, 9);
    BiffStream::put16(header, 6);
    header += QByteArray(6, '\0');
    BiffStream::put32(header, 0); // directory sectors (version 3: 0)
    BiffStream::put32(header, 1); // FAT sectors
    BiffStream::put32(header, 1); // first directory sector
    BiffStream::put32(header, 0);
    BiffStream::put32(header, 4096);
    BiffStream::put32(header, endOfChain); // mini FAT
    BiffStream::put32(header, 0);
    BiffStream::put32(header, endOfChain); // DIFAT
    BiffStream::put32(header, 0);
    BiffStream::put32(header, 0); // the FAT is sector 0
    while (header.size() < 512)
        BiffStream::put32(header, free);

    QByteArray fat;
    BiffStream::put32(fat, fatSector);
    BiffStream::put32(fat, endOfChain); // the directory
    for (std::uint32_t i = 0; i < sectors; ++i)
        BiffStream::put32(fat, i + 1 < sectors ? 2 + i + 1 : endOfChain);
    while (fat.size() < 512)
        BiffStream::put32(fat, free);

    const auto entry = [](const QString& name, std::uint8_t type, std::uint32_t child,
                           std::uint32_t start, std::uint32_t size) {
        QByteArray e;
        for (QChar c : name)
            BiffStream::put16(e, c.unicode());
        e += QByteArray(64 - e.size(), '\0');
        BiffStream::put16(e, std::uint16_t(name.isEmpty() ? 0 : (name.size() + 1) * 2));
        e += char(type);
        e += char(1); // black
        BiffStream::put32(e, 0xFFFFFFFF);
        BiffStream::put32(e, 0xFFFFFFFF);
        BiffStream::put32(e, child);
        e += QByteArray(36, '\0');
        BiffStream::put32(e, start);
        BiffStream::put32(e, size);
        BiffStream::put32(e, 0);
        return e;
    };
    QByteArray directory = entry(rootName, 5, 1, endOfChain, 0)
        + entry(streamName, 2, 0xFFFFFFFF, 2, streamSize) + entry(QString(), 0, 0xFFFFFFFF, 0, 0)
        + entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    return header + fat + directory + stream;
}

} // namespace testing
