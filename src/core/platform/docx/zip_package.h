#pragma once

// The zip container of an OOXML package, read and written with the least work:
// a package is read once (its directory and, on demand, the text of a part),
// and a new package is written as one byte array in which unchanged parts are
// copied still compressed and changed parts are stored as they are. Filling
// hundreds of letters from one template then costs little more than writing
// the changed text.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace platform::docx {

class ZipPackage
{
public:
    struct Entry
    {
        QString name;
        quint16 flags = 0;
        quint16 method = 0; // 0 stored, 8 deflated
        quint16 time = 0;
        quint16 date = 0;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        qsizetype localOffset = 0; // of the part's local header
        qsizetype dataOffset = 0; // of the compressed data in the package's bytes
    };

    // Nothing when the bytes are not a zip file this reader understands
    // (damaged, encrypted, spanned or larger than 4 GB), or when two parts
    // share a name or overlap in the file, as only a crafted file does.
    static std::optional<ZipPackage> read(const QByteArray& bytes);

    const QList<Entry>& entries() const { return m_entries; }
    const Entry* find(const QString& name) const;
    // The uncompressed content of a part; nothing when it cannot be inflated
    // or fails its checksum.
    std::optional<QByteArray> content(const Entry& entry) const;
    // The still compressed data of a part.
    QByteArray rawData(const Entry& entry) const;

private:
    QByteArray m_bytes;
    QList<Entry> m_entries;
    QHash<QString, int> m_index; // entry by name
};

// The time every part the program writes carries, in the zip file's own
// form: 1980-01-01 00:00, the earliest a zip file can hold. The same document
// gives the same bytes whenever it is written.
inline constexpr quint16 kPartTime = 0;
inline constexpr quint16 kPartDate = 0x21;

// Writes a zip file into memory, entry by entry.
class ZipWriter
{
public:
    // Room for a file of `expectedSize` bytes, so that writing it copies
    // nothing when the size is right.
    explicit ZipWriter(qsizetype expectedSize = 0);
    // A part stored uncompressed.
    void addStored(const QString& name, const QByteArray& content);
    // A part stored uncompressed, its content appended to `out` by `write`
    // where the file is made, without a copy of its own.
    void addStored(const QString& name, const std::function<void(QByteArray& out)>& write);
    // A part copied from another package without inflating it.
    void addCopy(const ZipPackage& from, const ZipPackage::Entry& entry);
    QByteArray finish();

private:
    void addEntry(const QString& name, quint16 flags, quint16 method, quint32 crc,
        const QByteArray& data, quint32 size, quint16 time, quint16 date);
    QByteArray m_out;
    QByteArray m_directory;
    int m_count = 0;
};

quint32 crc32Of(const QByteArray& bytes);

// Where a part stands in a package the program writes. The word processors
// write the content types first, the package's relations second and the main
// document third, and a desktop that reads a file's kind from its content
// (libmagic, which xdg-open asks where the desktop names no opener of its
// own) knows a Word document by exactly that start; the other parts follow
// in their own order.
int partRank(const QString& name, const QString& mainPart);

// A zip file's entry for a folder ("word/"), which is no part of a package:
// a package the program writes holds none, also when its template did.
bool isFolderEntry(const QString& name);

} // namespace platform::docx
