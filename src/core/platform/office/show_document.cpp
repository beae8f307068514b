#include "platform/office/show_document.h"

#include "platform/desktop/desktop.h"

#include "platform/docx/document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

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

ShowResult showDocument(const platform::docx::Document& document, const QString& baseName)
{
    ShowResult result;
    const QString folder = documentsFolder();
    if (folder.isEmpty()) {
        result.message = QStringLiteral("تعذر إنشاء مجلد مؤقت لحفظ المستند");
        return result;
    }
    const QString path = uniqueFileName(folder, baseName, QStringLiteral("docx"));
    try {
        document.save(path);
    } catch (const platform::docx::DocxError& error) {
        result.message = QStringLiteral("تعذر حفظ المستند\n%1").arg(error.message());
        return result;
    }
    result.path = path;
    if (!platform::desktop::openWithHandler(path)) {
        result.message = QStringLiteral("تعذر فتح المستند، تأكد من وجود برنامج لعرض مستندات "
                                        "وورد\n%1")
                             .arg(path);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace platform::office
