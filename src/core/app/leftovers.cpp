#include "app/leftovers.h"

#include "db/repair.h"
#include "platform/office/run_folders.h"

namespace app {

void clearLeftovers(const QString& databasePath)
{
    platform::office::removeEndedRunFolders();
    db::DatabaseRepair::removeLeftWorkFiles(databasePath);
}

} // namespace app
