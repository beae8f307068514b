#include "app/school_logo.h"

#include "common/error.h"
#include "db/session.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace app {

QString logoPath(const db::Session& session)
{
    return session.path(QStringLiteral("data_folder/shear.gif"));
}

QString readyMadeLogoPath(const db::Session& session)
{
    return session.path(QStringLiteral("doc/Zorederu vu Zazududad.gif"));
}

QImage readPicture(const QString& path)
{
    // A bitmap or JPEG copied under the logo's ".gif" name must still load.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

void replaceLogo(const QString& picture, const QString& logo)
{
    const QString name = QFileInfo(picture).fileName();
    if (readPicture(picture).isNull())
        throw common::Error(QStringLiteral("الملف \"%1\" ليس صورة يمكن قراءتها").arg(name));
    QFile source(picture);
    if (!source.open(QIODevice::ReadOnly))
        throw common::Error(QStringLiteral("تعذر فتح الملف \"%1\"").arg(name));
    const QString failure = QStringLiteral("تعذر حفظ الشعار، و بقي الشعار السابق كما هو");
    QSaveFile target(logo);
    if (!target.open(QIODevice::WriteOnly))
        throw common::Error(failure);
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = source.read(buffer, sizeof buffer);
        if (read < 0) {
            target.cancelWriting();
            throw common::Error(failure);
        }
        if (read == 0)
            break;
        if (target.write(buffer, read) != read) {
            target.cancelWriting();
            throw common::Error(failure);
        }
    }
    if (!target.commit())
        throw common::Error(failure);
}

} // namespace app
