#pragma once

class QCoreApplication;

namespace app {

// Ends the program cleanly when the desktop or the terminal asks it to end:
// SIGTERM (logging out, shutting down), SIGHUP (the terminal closed) and
// SIGINT (Ctrl+C). The signal only wakes the event loop (through a pipe the
// handler writes one byte to); the loop then ends as after the exit command,
// without asking, so every window, the database connection and the run's
// private folders go as on a normal exit. A second such signal while the
// program is still ending ends it at once.
//
// Call once, after the application object is made and before its event loop
// runs. Returns false when the signals could not be taken over.
bool endOnTerminationSignals(QCoreApplication& application);

} // namespace app
