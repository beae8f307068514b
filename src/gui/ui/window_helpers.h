#pragma once

class QWidget;

namespace ui {

// Keeps a window above all others (`on` not 0) or lets it go back among them
// (`on` 0), without moving or resizing it. Where the window manager has no
// topmost band the hint is simply ignored.
void setTopmost(QWidget* window, int on);

// Whether the window currently asks to stay on top.
bool isTopmost(const QWidget* window);

// Makes `window` owned by `owner`, the window it keeps disabled while it is
// open (a helper window, the progress of a job, the instructions over the
// main window), or by none when `owner` is null. The window manager keeps an
// owned window above its owner and brings it back with its owner when the
// user clicks there, whatever the desktop, and input to the owner waits while
// it shows: it is a dialog window transient for its owner's window and
// modal to it. Owned by none it is an ordinary window again. A window shown
// while its owner changes is shown again where it was, for the window manager
// to read the change.
void setOwner(QWidget* window, QWidget* owner);

} // namespace ui
