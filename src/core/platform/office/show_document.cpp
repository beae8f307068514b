#include "platform/office/show_document.h"

#include "common/error.h"
#include "platform/desktop/desktop.h"

#include "platform/docx/document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <zip.h>

namespace platform::office {

QString documentsFolder()
{
    // Kept for the whole run: the office suite reads the files after we hand them over.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid()) {
        folder = std::make_unique<QTemporaryDir>(
            QDir::tempPath() + QStringLiteral("/vardelio-XXXXXX"));
        if (!folder->isValid())
            return {};
        QFile::setPermissions(
            folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder->path();
}

QString uniqueFileName(const QString& folder, const QString& baseName, const QString& extension)
{
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString name = QString(baseName).replace(unsafe, QStringLiteral("_")).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("document");
    const QDir dir(folder);
    QString candidate = name + QLatin1Char('.') + extension;
    for (int n = 2; QFileInfo::exists(dir.filePath(candidate)); ++n)
        candidate = QStringLiteral("%1 (%2).%3").arg(name).arg(n).arg(extension);
    return dir.filePath(candidate);
}

void markAsTemplate(const QString& path)
{
    static const QString contentTypes = QStringLiteral("[Content_Types].xml");
    const common::Error unreadable(QStringLiteral("الملف ليس مستند وورد صالحاً"));
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!archive)
        throw unreadable;
    const QByteArray name = contentTypes.toUtf8();
    const zip_int64_t index = zip_name_locate(archive, name.constData(), 0);
    zip_stat_t stat;
    QByteArray xml;
    // The part is a short list of content types; anything much larger is not one.
    constexpr zip_uint64_t kMaxSize = 1 << 20;
    if (index >= 0 && zip_stat_index(archive, zip_uint64_t(index), 0, &stat) == 0
        && (stat.valid & ZIP_STAT_SIZE) && stat.size <= kMaxSize) {
        if (zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0)) {
            xml.resize(qsizetype(stat.size));
            if (zip_fread(file, xml.data(), stat.size) != zip_int64_t(stat.size))
                xml.clear();
            zip_fclose(file);
        }
    }
    static const QByteArray document
        = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    static const QByteArray templateMain
        = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
    if (!xml.contains(document) && !xml.contains(templateMain)) {
        zip_discard(archive);
        throw unreadable;
    }
    if (!xml.contains(document)) {
        zip_discard(archive);
        return;
    }
    xml.replace(document, templateMain);
    // libzip reads the buffer when the archive is closed.
    zip_source_t* source = zip_source_buffer(archive, xml.constData(), zip_uint64_t(xml.size()), 0);
    if (!source || zip_file_replace(archive, zip_uint64_t(index), source, 0) < 0) {
        zip_source_free(source);
        zip_discard(archive);
        throw unreadable;
    }
    if (zip_close(archive) < 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        throw common::Error(QStringLiteral("تعذر حفظ المستند\n%1").arg(reason));
    }
}

namespace {

// Writes the document with `write` as a new template file in the private
// folder and opens it with the desktop's handler.
template <typename Write> ShowResult showAsNew(const QString& baseName, Write&& write)
{
    ShowResult result;
    const QString folder = documentsFolder();
    if (folder.isEmpty()) {
        result.message = QStringLiteral("تعذر إنشاء مجلد مؤقت لحفظ المستند");
        return result;
    }
    const QString path = uniqueFileName(folder, baseName, QStringLiteral("dotx"));
    try {
        write(path);
        markAsTemplate(path);
    } catch (const common::Error& error) {
        QFile::remove(path);
        result.message = QStringLiteral("تعذر حفظ المستند\n%1").arg(error.message());
        return result;
    }
    result.path = path;
    const platform::desktop::OpenResult opened = platform::desktop::openWithHandler(path);
    if (!opened) {
        // The document stays in the private folder while the program runs:
        // the user may open or copy it from there.
        result.message = QStringLiteral("تعذر عرض المستند.\n%1\nالمستند محفوظ إلى أن يُغلق "
                                        "البرنامج في:\n%2")
                             .arg(opened.reason,
                                 QChar(0x2066) + QDir::toNativeSeparators(path) + QChar(0x2069));
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

ShowResult showDocument(const platform::docx::Document& document, const QString& baseName)
{
    return showAsNew(baseName, [&](const QString& path) { document.save(path); });
}

ShowResult showDocument(const QString& documentPath, const QString& baseName)
{
    return showAsNew(baseName, [&](const QString& path) {
        QFile source(documentPath);
        if (!source.copy(path))
            throw common::Error(source.errorString());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    });
}

ShowResult showDocumentBytes(const QByteArray& package, const QString& baseName)
{
    return showAsNew(baseName, [&](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size()
            || !file.flush())
            throw common::Error(file.errorString());
    });
}

} // namespace platform::office
