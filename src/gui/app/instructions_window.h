#pragma once

#include "gui/ui/window_registry.h"

#include "gui/ui/fixed_window.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace db {
class Session;
}

namespace app {

// Shown after each login until the user asks not to see it again.
class InstructionsWindow : public ui::FixedWindow
{
    Q_OBJECT
public:
    explicit InstructionsWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // One tick of the warning's blinking.
    void blink();
    // Remembers "do not show again" when ticked and gives the main window back.
    void confirmRead();

protected:
    // A close from the window manager gives the main window back as the
    // button does, keeping "do not show again" when it is ticked.
    void leave() override { confirmRead(); }

private:
    QLabel* warningLabel = nullptr; // blinks
    QLabel* warningIcon = nullptr; // blinks with it
    QCheckBox* dontShowAgainBox = nullptr;
    QPushButton* readButton = nullptr;
    QTimer* blinkTimer = nullptr;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};

} // namespace app
