#pragma once

class QWidget;

namespace ui {

// Keeps a window above all others (`on` not 0) or lets it go back among them
// (`on` 0), without moving or resizing it. Where the window manager has no
// topmost band the hint is simply ignored.
void setTopmost(QWidget* window, int on);

// Whether the window currently asks to stay on top.
bool isTopmost(const QWidget* window);

} // namespace ui
