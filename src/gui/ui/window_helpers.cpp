#include "gui/ui/window_helpers.h"

#include <QWidget>

namespace ui {

void setTopmost(QWidget* window, int on)
{
    if (!window)
        return;
    const bool wanted = on != 0;
    if (isTopmost(window) == wanted)
        return;
    // Changing window flags hides a shown window; show it again where it was.
    const bool wasVisible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, wanted);
    if (wasVisible) {
        window->setGeometry(geometry);
        window->show();
    }
}

bool isTopmost(const QWidget* window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace ui
