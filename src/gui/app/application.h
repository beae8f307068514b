#pragma once

class QApplication;

namespace ui {
class WindowRegistry;
}

namespace app {

// Right-to-left layout, the Arabic locale and Qt's own dialogs in Arabic,
// the Fusion style with a light-blue palette and one sans-serif font for
// Latin and Arabic text.
void setupApplication(QApplication& application);

// Registers every window of the program.
void registerWindows(ui::WindowRegistry& windows);

// Shows the main window again (the windows it opens call this when they close).
void showMainWindow(ui::WindowRegistry& windows);

} // namespace app
