#include "gui/app/instance_lock.h"

#include "core/common/bidi.h"
#include "core/program_folder/door/locks.h"
#include "gui/app/school_data_guard.h"
#include "gui/ui/message.h"

#include <QDir>

namespace app {

namespace pf = program_folder;

QString instanceLockPath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QString::fromLatin1(pf::kProgramLockFile));
}

QString alreadyOpenMessage()
{
    return QStringLiteral("البرنامج مفتوح الآن من هذا المجلد، فلا يمكن فتحه مرة ثانية.\n"
                          "استخدم نافذة البرنامج المفتوحة، أو أغلقها ثم افتح البرنامج من جديد.");
}

std::optional<pf::DataGuard> lockProgramFolder(const QString& programFolder)
{
    const pf::fs::path folder = QDir(programFolder).absolutePath().toStdString();
    try {
        pf::GuardHolder holder;
        if (auto lock = pf::takeProgramLock(folder, pf::Work::Program, &holder))
            return lock;
        // The program, or a tool that carries the school's data (a backup, a
        // restore, the move of an earlier version's data out of this build),
        // as its lock file says. A file that says nothing is the program's:
        // one that has only just taken it, or an earlier version.
        ui::msg(holder.known && holder.work != pf::Work::Program ? workAtMessage(holder)
                                                                 : alreadyOpenMessage(),
            ui::MsgStyle::Ok);
    } catch (const pf::StepFailed&) {
        ui::msg(QStringLiteral("تعذر إنشاء ملف القفل في مجلد البرنامج:\n%1")
                    .arg(common::isolatedPath(instanceLockPath(programFolder))),
            ui::MsgStyle::Ok);
    }
    return std::nullopt;
}

} // namespace app
