/*
 * Re-enables a waiting window and raises it; null does nothing.
 */
#include "gui/ui/helper_caller.h"

namespace ui {

void giveWindowBack(QWidget* window)
{
    if (!window)
        return;
    window->setEnabled(true);
    window->raise();
    window->activateWindow();
}

} // namespace ui
