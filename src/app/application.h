#pragma once

class QApplication;

namespace db {
class Session;
}

namespace app {

// Right-to-left layout, Arabic for Qt's own dialogs, the light-blue Fusion
// look that stands in for the original skin.
void setupApplication(QApplication& application);

// Registers every window of the program with the session's window registry.
void registerWindows(db::Session& session);

// Shows the main window again (the windows it opens call this when they close).
void showMainWindow(db::Session& session);

} // namespace app
