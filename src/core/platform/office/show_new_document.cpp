/*
 * Writes bytes that already form a Word template into the run's private documents folder under a
 * free ".dotx" name and opens the file with the desktop's handler, reporting through ShowResult
 * what stopped it.
 */
#include "platform/office/show_new_document.h"

#include "platform/desktop/desktop.h"

#include <QFile>

namespace platform::office {

ShowResult showNewDocument(const QByteArray& templateBytes, const QString& baseName)
{
    ShowResult result;
    const QString folder = documentsFolder();
    if (folder.isEmpty()) {
        result.message = QStringLiteral("تعذر إنشاء مجلد مؤقت لحفظ المستند");
        return result;
    }
    const QString path = uniqueFileName(folder, baseName, QStringLiteral("dotx"));
    QFile file(path);
    // A short write or a failed flush counts as failure, and the partly written file is removed so
    // no broken document stays behind.
    if (!file.open(QIODevice::WriteOnly) || file.write(templateBytes) != templateBytes.size()
        || !file.flush()) {
        result.message = QStringLiteral("تعذر حفظ المستند\n%1").arg(path);
        file.remove();
        return result;
    }
    file.close();
    // Set before opening, so the caller still learns where the file is when no handler could open
    // it.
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
