#include "core/platform/office/show_document.h"
#include "core/common/bidi.h"

#include "core/common/error.h"
#include "core/common/system_failure.h"
#include "core/platform/desktop/desktop.h"

#include "core/platform/docx/document.h"
#include "core/platform/docx/zip_package.h"
#include "core/platform/office/run_folders.h"
#include "core/platform/zip_handles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace platform::office {

QString documentsFolder()
{
    // Kept for the whole run: the office suite reads the files after we hand them over.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid()) {
        folder = std::make_unique<QTemporaryDir>(runFolderPattern(QStringLiteral("documents")));
        if (!folder->isValid())
            return {};
        QFile::setPermissions(
            folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder->path();
}

namespace {

// The bytes of a character in UTF-8 (a surrogate is half of a four-byte one).
int utf8Bytes(QChar c)
{
    if (c.unicode() < 0x80)
        return 1;
    if (c.unicode() < 0x800)
        return 2;
    return c.isSurrogate() ? 2 : 3;
}

int utf8Bytes(QStringView text)
{
    int bytes = 0;
    for (const QChar c : text)
        bytes += utf8Bytes(c);
    return bytes;
}

// The name as a file name shows it: no control or format characters (line
// breaks, direction marks and overrides, zero-width joiners), which would
// make the name unreadable or reorder it, none of the characters a file name
// cannot or should not hold, blanks run together.
QString readableName(const QString& baseName)
{
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString name;
    name.reserve(baseName.size());
    for (qsizetype i = 0; i < baseName.size(); ++i) {
        char32_t c = baseName[i].unicode();
        if (baseName[i].isHighSurrogate() && i + 1 < baseName.size()
            && baseName[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(baseName[i], baseName[i + 1]);
            ++i;
        } else if (baseName[i].isSurrogate()) {
            continue; // half of a character
        }
        switch (QChar::category(c)) {
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
            continue;
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Separator_Space:
            name += QLatin1Char(' ');
            continue;
        default:
            break;
        }
        if (c < 0x80 && unsafe.contains(QLatin1Char(char(c))))
            name += QLatin1Char('_');
        else
            name += QString::fromUcs4(&c, 1);
    }
    name = name.simplified();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("document");
    return name;
}

// The name cut to at most `bytes` bytes of UTF-8 between two letters as they
// are drawn (a letter keeps its marks), ending in "…" when it was cut.
QString cutToBytes(const QString& name, int bytes)
{
    if (utf8Bytes(name) <= bytes)
        return name;
    static const QString ellipsis = QStringLiteral("…");
    const int room = bytes - utf8Bytes(ellipsis);
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, name);
    qsizetype fits = 0;
    int used = 0;
    for (qsizetype at = letters.toNextBoundary(); at > 0; at = letters.toNextBoundary()) {
        used += utf8Bytes(QStringView(name).sliced(fits, at - fits));
        if (used > room)
            break;
        fits = at;
    }
    return name.left(fits).trimmed() + ellipsis;
}

} // namespace

QString uniqueFileName(const QString& folder, const QString& baseName, const QString& extension)
{
    // The longest name the folder's file system holds, in bytes, less room
    // for the temporary file a package is rewritten through, which is named
    // after it with ".XXXXXX" added.
    constexpr long kNameMax = 255;
    constexpr int kRewriteSuffix = 7;
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    const int nameMax = int(limit > 0 ? std::min(limit, kNameMax) : kNameMax) - kRewriteSuffix;
    const QString name = readableName(baseName);
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString ending
            = (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QLatin1Char('.') + extension;
        const QString candidate = cutToBytes(name, nameMax - utf8Bytes(ending)) + ending;
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return dir.filePath(candidate);
    }
}

void markAsTemplate(const QString& path)
{
    static const QString contentTypes = QStringLiteral("[Content_Types].xml");
    const common::Error unreadable(QStringLiteral("الملف ليس مستند وورد صالحاً"));
    int error = 0;
    platform::ZipArchive archive(zip_open(QFile::encodeName(path).constData(), 0, &error));
    if (!archive)
        throw unreadable;
    const QByteArray name = contentTypes.toUtf8();
    const zip_int64_t index = zip_name_locate(archive.get(), name.constData(), 0);
    zip_stat_t stat;
    QByteArray xml;
    // The part is a short list of content types; anything much larger is not one.
    constexpr zip_uint64_t kMaxSize = 1 << 20;
    if (index >= 0 && zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) == 0
        && (stat.valid & ZIP_STAT_SIZE) && stat.size <= kMaxSize) {
        const platform::ZipFile file(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
        if (file) {
            xml.resize(qsizetype(stat.size));
            if (zip_fread(file.get(), xml.data(), stat.size) != zip_int64_t(stat.size))
                xml.clear();
        }
    }
    static const QByteArray document
        = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    static const QByteArray templateMain
        = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
    if (!xml.contains(document) && !xml.contains(templateMain))
        throw unreadable;
    if (!xml.contains(document))
        return;
    xml.replace(document, templateMain);
    // libzip reads the buffer when the archive is closed.
    zip_source_t* source
        = zip_source_buffer(archive.get(), xml.constData(), zip_uint64_t(xml.size()), 0);
    if (!source || zip_file_replace(archive.get(), zip_uint64_t(index), source, 0) < 0) {
        // A source the archive did not take is still ours to free.
        zip_source_free(source);
        throw unreadable;
    }
    // The part keeps the program's fixed time, not the time of this change.
    zip_file_set_dostime(archive.get(), zip_uint64_t(index), platform::docx::kPartTime,
        platform::docx::kPartDate, 0);
    if (!platform::closeArchive(archive)) {
        zip_error_t* failure = zip_get_error(archive.get());
        throw common::Error(zip_error_system_type(failure) == ZIP_ET_SYS
                ? common::fileFailureReason(zip_error_code_system(failure))
                : QStringLiteral("تعذرت كتابة الملف"));
    }
}

namespace {

// Writes `bytes` as a new file readable by the user only; throws common::Error
// saying what stood in the way.
void writeNewFile(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw common::Error(common::fileFailureReason(errno));
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t step
            = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            const int failure = step < 0 ? errno : ENOSPC;
            ::close(fd);
            throw common::Error(common::fileFailureReason(failure));
        }
        written += step;
    }
    if (::close(fd) != 0)
        throw common::Error(common::fileFailureReason(errno));
}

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
                             .arg(opened.reason, common::isolatedPath(path));
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

ShowResult showDocument(platform::docx::Document& document, const QString& baseName)
{
    document.fitTables();
    return showAsNew(baseName, [&](const QString& path) { document.save(path); });
}

ShowResult showDocument(const QString& documentPath, const QString& baseName)
{
    return showAsNew(baseName, [&](const QString& path) {
        QFile source(documentPath);
        if (!source.open(QIODevice::ReadOnly))
            throw common::Error(
                QStringLiteral("تعذرت قراءة الملف\n%1").arg(common::isolatedPath(documentPath)));
        const QByteArray package = source.readAll();
        if (source.error() != QFileDevice::NoError)
            throw common::Error(
                QStringLiteral("تعذرت قراءة الملف\n%1").arg(common::isolatedPath(documentPath)));
        writeNewFile(path, package);
    });
}

ShowResult showDocumentBytes(const QByteArray& package, const QString& baseName)
{
    return showAsNew(baseName, [&](const QString& path) { writeNewFile(path, package); });
}

} // namespace platform::office
