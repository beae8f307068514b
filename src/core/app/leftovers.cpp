/*
 * Clears the temporary folders of ended runs, then the repair's left work files.
 */
#include "core/app/leftovers.h"

#include "core/db/repair.h"
#include "core/platform/office/run_folders.h"

namespace app {

void clearLeftovers(const QString& databasePath)
{
    platform::office::removeEndedRunFolders();
    db::DatabaseRepair::removeLeftWorkFiles(databasePath);
}

} // namespace app
