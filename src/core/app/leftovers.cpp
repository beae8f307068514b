#include "app/leftovers.h"

#include "db/repair.h"
#include "platform/office/run_folders.h"

#include <QDir>

namespace app {

void clearLeftovers(const QString& programFolder)
{
    platform::office::removeEndedRunFolders();
    db::DatabaseRepair::removeLeftWorkFiles(
        QDir(programFolder).filePath(QStringLiteral("data_folder/vardelio.db")));
}

} // namespace app
