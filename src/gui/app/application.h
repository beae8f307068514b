#pragma once

class QApplication;

namespace ui {
class WindowRegistry;
}

namespace app {

// Right-to-left layout, Arabic for Qt's own dialogs, the light-blue Fusion
// look that stands in for the original skin.
void setupApplication(QApplication& application);

// Registers every window of the program.
void registerWindows(ui::WindowRegistry& windows);

// Shows the main window again (the windows it opens call this when they close).
void showMainWindow(ui::WindowRegistry& windows);

} // namespace app
