#pragma once

#include <QString>

namespace app {

// Removes what earlier runs that did not end cleanly (killed, a power cut)
// left behind: the private folders of runs whose process is gone, in the
// system's temporary folder, and the repair's work file in the data folder.
// Call it while holding the program folder's lock, so that no other run on
// the folder can be repairing.
void clearLeftovers(const QString& programFolder);

} // namespace app
