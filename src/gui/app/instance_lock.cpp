#include "gui/app/instance_lock.h"
#include "core/app/folder_lock.h"
#include "core/common/bidi.h"

#include "gui/app/school_data_guard.h"
#include "gui/ui/message.h"

#include <QCoreApplication>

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
        // The program's own lock is held by the program, or by one of the
        // tools that keep the folder (a backup, a restore, the move of an
        // earlier version's data out of this build), each named for its
        // program.
        qint64 pid = 0;
        QString host, holder;
        lock->getLockInfo(&pid, &host, &holder);
        if (holder.isEmpty() || holder == QCoreApplication::applicationName())
            ui::msg(alreadyOpenMessage(), ui::MsgStyle::Ok);
        else
            ui::msg(toolAtWorkMessage(programFolder, holder), ui::MsgStyle::Ok);
    } else {
        ui::msg(QStringLiteral("تعذر إنشاء ملف القفل في مجلد البرنامج:\n%1")
                    .arg(common::isolatedPath(lock->fileName())),
            ui::MsgStyle::Ok);
    }
    return nullptr;
}

} // namespace app
