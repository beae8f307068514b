#include "core/app/school_logo.h"
#include "core/common/bidi.h"
#include "core/program_folder/names.h"

#include "core/common/error.h"
#include "core/common/shared_folder.h"
#include "core/db/session.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>

#include <array>
#include <cstring>

namespace app {

namespace {

// A logo is a small picture; a file larger than this is not read at all.
constexpr qint64 kLargestPicture = 32 << 20;

quint32 byteAt(QByteArrayView data, qsizetype at)
{
    return quint8(data[at]);
}

quint32 littleEndian16(QByteArrayView data, qsizetype at)
{
    return byteAt(data, at) | byteAt(data, at + 1) << 8;
}

quint32 littleEndian32(QByteArrayView data, qsizetype at)
{
    return littleEndian16(data, at) | littleEndian16(data, at + 2) << 16;
}

quint32 bigEndian16(QByteArrayView data, qsizetype at)
{
    return byteAt(data, at) << 8 | byteAt(data, at + 1);
}

quint32 bigEndian32(QByteArrayView data, qsizetype at)
{
    return bigEndian16(data, at) << 16 | bigEndian16(data, at + 2);
}

// The pixels that the LZW codes of one GIF image expand to, stopping once
// `wanted` are reached; -1 when the codes are not a valid stream.
qint64 gifPixels(QByteArrayView codes, int minCodeSize, qint64 wanted)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    constexpr int kTableSize = 4096;
    std::array<int, kTableSize> length {}; // pixels that each code stands for
    for (int code = 0; code < clear; ++code)
        length[size_t(code)] = 1;
    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    qint64 pixels = 0;
    quint32 bits = 0;
    int bitCount = 0;
    for (qsizetype at = 0; pixels < wanted;) {
        while (bitCount < codeSize && at < codes.size()) {
            bits |= byteAt(codes, at++) << bitCount;
            bitCount += 8;
        }
        if (bitCount < codeSize)
            break; // the codes ran out
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;
        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            break;
        if (previous < 0) {
            if (code >= clear)
                return -1;
            pixels += 1;
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= kTableSize))
            return -1;
        const int added = length[size_t(previous)] + 1;
        pixels += code == next ? added : length[size_t(code)];
        if (next < kTableSize) {
            length[size_t(next)] = added;
            ++next;
            if (next == 1 << codeSize && codeSize < 12)
                ++codeSize;
        }
        previous = code;
    }
    return pixels;
}

// Skips the data sub-blocks at `at` up to their closing empty block, adding
// their bytes to `data` when given; false when the file ends first.
bool skipSubBlocks(QByteArrayView gif, qsizetype& at, QByteArray* data = nullptr)
{
    for (;;) {
        if (at >= gif.size())
            return false;
        const qsizetype length = byteAt(gif, at++);
        if (length == 0)
            return true;
        if (at + length > gif.size())
            return false;
        if (data)
            data->append(gif.sliced(at, length));
        at += length;
    }
}

// Every block up to the trailer (or the file's end) is whole and every
// image's codes give all of its pixels.
bool wholeGif(QByteArrayView gif)
{
    constexpr qsizetype kScreenEnd = 13;
    if (gif.size() < kScreenEnd || !(gif.startsWith("GIF87a") || gif.startsWith("GIF89a")))
        return false;
    qsizetype at = kScreenEnd;
    const quint32 screen = byteAt(gif, 10);
    if (screen & 0x80)
        at += 3 * (2 << (screen & 7)); // the global colour table
    int images = 0;
    while (at < gif.size()) {
        const quint32 block = byteAt(gif, at++);
        if (block == 0x3B) // the trailer
            return images > 0;
        if (block == 0x21) { // an extension: its label, then its sub-blocks
            ++at;
            if (!skipSubBlocks(gif, at))
                return false;
            continue;
        }
        if (block != 0x2C || at + 10 > gif.size()) // an image descriptor
            return false;
        const qint64 width = littleEndian16(gif, at + 4);
        const qint64 height = littleEndian16(gif, at + 6);
        const quint32 image = byteAt(gif, at + 8);
        at += 9;
        if (image & 0x80)
            at += 3 * (2 << (image & 7)); // the local colour table
        if (at >= gif.size())
            return false;
        const int minCodeSize = int(byteAt(gif, at++));
        if (minCodeSize < 1 || minCodeSize > 11)
            return false;
        QByteArray codes;
        if (!skipSubBlocks(gif, at, &codes)
            || gifPixels(codes, minCodeSize, width * height) < width * height)
            return false;
        ++images;
    }
    // Some writers leave the trailer out; the images before it are whole.
    return at == gif.size() && images > 0;
}

// Every segment is whole, and the entropy-coded data of the last scan ends in
// the end-of-image marker.
bool wholeJpeg(QByteArrayView jpeg)
{
    if (jpeg.size() < 4 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8)
        return false;
    qsizetype at = 2;
    bool frame = false;
    bool scan = false;
    for (;;) {
        if (at >= jpeg.size() || byteAt(jpeg, at) != 0xFF)
            return false;
        while (at < jpeg.size() && byteAt(jpeg, at) == 0xFF)
            ++at; // fill bytes
        if (at >= jpeg.size())
            return false;
        const quint32 marker = byteAt(jpeg, at++);
        if (marker == 0xD9)
            return frame && scan;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a segment
        if (at + 2 > jpeg.size())
            return false;
        const qsizetype length = bigEndian16(jpeg, at);
        if (length < 2 || at + length > jpeg.size())
            return false;
        at += length;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            frame = true;
        if (marker != 0xDA)
            continue;
        scan = true;
        // The scan's data runs to the next marker other than a restart; a
        // 0xFF inside it is always followed by 0x00.
        for (;;) {
            const void* found = std::memchr(jpeg.data() + at, 0xFF, size_t(jpeg.size() - at));
            if (!found)
                return false;
            at = static_cast<const char*>(found) - jpeg.data();
            if (at + 1 >= jpeg.size())
                return false;
            const quint32 after = byteAt(jpeg, at + 1);
            if (after == 0x00 || (after >= 0xD0 && after <= 0xD7))
                at += 2;
            else if (after == 0xFF)
                at += 1;
            else
                break;
        }
    }
}

// Every chunk is whole up to the closing IEND chunk.
bool wholePng(QByteArrayView png)
{
    constexpr qsizetype kSignature = 8;
    constexpr qsizetype kChunkFrame = 12; // length, type and checksum
    qsizetype at = kSignature;
    while (at + kChunkFrame <= png.size()) {
        const qsizetype length = bigEndian32(png, at);
        if (length > png.size() - at - kChunkFrame)
            return false;
        if (png.sliced(at + 4, 4) == "IEND")
            return true;
        at += kChunkFrame + length;
    }
    return false;
}

// The pixel rows the header announces are all in the file; a run-length
// coded bitmap reaches its end-of-bitmap mark.
bool wholeBmp(QByteArrayView bmp)
{
    constexpr qsizetype kFileHeader = 14;
    if (bmp.size() < kFileHeader + 12)
        return false;
    const qint64 offset = littleEndian32(bmp, 10);
    const quint32 header = littleEndian32(bmp, kFileHeader);
    qint64 width = 0;
    qint64 height = 0;
    qint64 bitsPerPixel = 0;
    quint32 compression = 0;
    if (header == 12) {
        width = littleEndian16(bmp, 18);
        height = littleEndian16(bmp, 20);
        bitsPerPixel = littleEndian16(bmp, 24);
    } else if (header >= 40 && bmp.size() >= kFileHeader + 40) {
        width = qint32(littleEndian32(bmp, 18));
        height = qint32(littleEndian32(bmp, 22));
        bitsPerPixel = littleEndian16(bmp, 28);
        compression = littleEndian32(bmp, 30);
    } else {
        return false;
    }
    height = qAbs(height); // rows stored top down
    if (width <= 0 || height == 0 || offset > bmp.size())
        return false;
    enum : quint32
    {
        Plain = 0,
        RunLength8 = 1,
        RunLength4 = 2,
        BitFields = 3,
        AlphaBitFields = 6
    };
    if (compression == Plain || compression == BitFields || compression == AlphaBitFields) {
        const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
        return rowBytes > 0 && height <= (bmp.size() - offset) / rowBytes;
    }
    if (compression != RunLength8 && compression != RunLength4)
        return false;
    for (qsizetype at = offset; at + 2 <= bmp.size();) {
        const quint32 count = byteAt(bmp, at);
        const quint32 value = byteAt(bmp, at + 1);
        at += 2;
        if (count > 0 || value == 0)
            continue; // a run, or the end of a line
        if (value == 1)
            return true; // the end of the bitmap
        if (value == 2) {
            at += 2; // a move
            continue;
        }
        const qsizetype bytes = compression == RunLength8 ? value : (value + 1) / 2;
        at += bytes + (bytes & 1); // literal pixels, padded to a word
    }
    return false;
}

// The C array of the bitmap is closed and holds a byte for every eight
// pixels of every row.
bool wholeXbm(QByteArrayView xbm)
{
    static const QRegularExpression size(
        QStringLiteral("#define\\s+\\S*_(width|height)\\s+([0-9]+)"));
    const QString text = QString::fromLatin1(xbm);
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
    if (open < 0 || close < 0)
        return false;
    qint64 width = 0;
    qint64 height = 0;
    for (auto it = size.globalMatch(QStringView(text).first(open)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        (match.captured(1) == QLatin1String("width") ? width : height)
            = match.captured(2).toLongLong();
    }
    const qint64 values = QStringView(text).sliced(open, close - open).count(QLatin1String("0x"))
        + QStringView(text).sliced(open, close - open).count(QLatin1String("0X"));
    return width > 0 && height > 0 && values >= (width + 7) / 8 * height;
}

// Whether the bytes hold the whole picture in the format the reader found.
// A picture cut short still decodes in these formats, with its missing part
// drawn black or grey, so the file's own structure is checked to its end.
// The other formats the program reads fail to decode when cut.
bool isWhole(const QByteArray& format, QByteArrayView bytes)
{
    if (format == "gif")
        return wholeGif(bytes);
    if (format == "jpeg" || format == "jpg")
        return wholeJpeg(bytes);
    if (format == "png")
        return wholePng(bytes);
    if (format == "bmp")
        return wholeBmp(bytes);
    if (format == "xbm")
        return wholeXbm(bytes);
    return true;
}

// The bytes of the file, or nothing when it cannot be read or is too large to
// be a logo.
std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestPicture)
        return std::nullopt;
    QByteArray bytes = file.read(kLargestPicture + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kLargestPicture)
        return std::nullopt;
    return bytes;
}

} // namespace

QString logoPath(const db::Session& session)
{
    return session.dataPath(QString::fromLatin1(program_folder::kLogoName));
}

QString readyMadeLogoPath(const db::Session& session)
{
    return session.path(QStringLiteral("doc/Zorederu vu Zazududad.gif"));
}

QImage decodePicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // A bitmap or JPEG copied under the logo's ".gif" name must still load.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!isWhole(reader.format(), bytes))
        return {};
    return reader.read();
}

QImage readPicture(const QString& path)
{
    const std::optional<QByteArray> bytes = readSmallFile(path);
    return bytes ? decodePicture(*bytes) : QImage();
}

void replaceLogo(const QString& picture, const QString& logo)
{
    const QString name = QFileInfo(picture).fileName();
    if (!QFileInfo(picture).isFile())
        throw common::Error(
            QStringLiteral("تعذر فتح الملف \"%1\"").arg(common::isolatedPath(name)));
    // The bytes checked are the bytes copied, whatever happens to the file
    // meanwhile.
    const std::optional<QByteArray> bytes = readSmallFile(picture);
    if (!bytes || decodePicture(*bytes).isNull())
        throw common::Error(
            QStringLiteral("الملف \"%1\" ليس صورة يمكن قراءتها").arg(common::isolatedPath(name)));
    const QString failure = QStringLiteral("تعذر حفظ الشعار، و بقي الشعار السابق كما هو");
    QSaveFile target(logo);
    if (!target.open(QIODevice::WriteOnly))
        throw common::Error(failure);
    // The new file would take the old logo's mode, or the umask's; it takes
    // the data folder's sharing instead, so that every account of a school
    // shared through a group can show and replace it. A disk that keeps no
    // modes refuses the change, and has none to give.
    [[maybe_unused]] const int shared = common::shareFileLikeFolder(
        target.handle(), QFile::encodeName(QFileInfo(logo).absolutePath()).toStdString());
    if (target.write(*bytes) != bytes->size()) {
        target.cancelWriting();
        throw common::Error(failure);
    }
    if (!target.commit())
        throw common::Error(failure);
}

} // namespace app
