#pragma once

#include <QString>

namespace app {

// Removes what earlier runs that did not end cleanly (killed, a power cut)
// left behind: the private folders of runs whose process is gone, in the
// system's temporary folder, with the office converters still working in
// them, and the repair's work file beside the database at `databasePath`.
// Call it while holding the program folder's lock, so that no other run on
// the folder can be repairing.
void clearLeftovers(const QString& databasePath);

} // namespace app
