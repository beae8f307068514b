/*
 * Opens a .docx as a read-only zip archive with libzip and returns one entry's bytes, the main
 * document part as text, or the names of all entries. Each function opens its own archive through
 * the ZipArchive and ZipFile handles, so calls share no state and need no order.
 */
#include "core/platform/docx/package_reader.h"

#include "core/platform/zip_handles.h"

#include <QFile>

#include <zip.h>

namespace platform::docx {

std::optional<QByteArray> readPart(const QString& path, const QString& partName)
{
    int error = 0;
    const ZipArchive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return std::nullopt;
    const QByteArray name = partName.toUtf8();
    zip_stat_t stat;
    // The size must be known before reading, because the buffer is allocated to exactly that many
    // bytes.
    if (zip_stat(archive.get(), name.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    const ZipFile file(zip_fopen(archive.get(), name.constData(), 0));
    if (!file)
        return std::nullopt;
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    // If the read returns fewer bytes than the stated size, or -1 on error, the result is nothing
    // rather than a partial part.
    if (zip_fread(file.get(), bytes.data(), stat.size) != zip_int64_t(stat.size))
        return std::nullopt;
    return bytes;
}

QString readDocumentXml(const QString& path)
{
    return QString::fromUtf8(
        readPart(path, QStringLiteral("word/document.xml")).value_or(QByteArray()));
}

QStringList partNames(const QString& path)
{
    int error = 0;
    const ZipArchive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return {};
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Names come back in the archive's index order, from 0 up to the entry count.
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(archive.get(), zip_uint64_t(i), 0));
    return names;
}

} // namespace platform::docx
