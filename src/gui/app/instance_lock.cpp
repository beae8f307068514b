#include "gui/app/instance_lock.h"
#include "core/app/folder_lock.h"
#include "core/common/bidi.h"

#include "gui/ui/message.h"

#include <QDir>
#include <QLockFile>

namespace app {

QString instanceLockPath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("vardelio.lock"));
}

QString alreadyOpenMessage()
{
    return QStringLiteral("البرنامج مفتوح الآن من هذا المجلد، فلا يمكن فتحه مرة ثانية.\n"
                          "استخدم نافذة البرنامج المفتوحة، أو أغلقها ثم افتح البرنامج من جديد.");
}

std::unique_ptr<QLockFile> lockProgramFolder(const QString& programFolder)
{
    auto lock = std::make_unique<QLockFile>(instanceLockPath(programFolder));
    if (takeLock(*lock))
        return lock;
    if (lock->error() == QLockFile::LockFailedError) {
        ui::msg(alreadyOpenMessage(), ui::MsgStyle::Ok);
    } else {
        ui::msg(QStringLiteral("تعذر إنشاء ملف القفل في مجلد البرنامج:\n%1")
                    .arg(common::isolatedPath(lock->fileName())),
            ui::MsgStyle::Ok);
    }
    return nullptr;
}

} // namespace app
