#pragma once

class QWidget;

namespace ui {

// Keeps a window above all others (`on` not 0) or lets it go back among them
// (`on` 0), without moving or resizing it. Where the window manager has no
// topmost band the hint is simply ignored.
void setTopmost(QWidget* window, int on);

// Whether the window currently asks to stay on top.
bool isTopmost(const QWidget* window);

// Whether the owner's close box waits with the rest of the owner while an
// owned window shows (Waits), or still works (Works). Qt drops the close that
// the window manager sends a window while a modal window blocks it, so an
// owned window whose owner's close box works is not modal: whoever shows it
// keeps the owner disabled, and the owner hands its activation on to it.
enum class OwnerCloseBox
{
    Waits,
    Works,
};

// Makes `window` owned by `owner`, the window it keeps disabled while it is
// open (a helper window, the progress of a job, the instructions over the
// main window), or by none when `owner` is null. The window manager keeps an
// owned window above its owner and brings it back with its owner when the
// user clicks there, whatever the desktop, and input to the owner waits while
// it shows: it is a dialog window transient for its owner's window, and modal
// to it unless the owner's close box works. Owned by none it is an ordinary
// window again. A window shown while its owner changes is shown again where
// it was, for the window manager to read the change.
void setOwner(QWidget* window, QWidget* owner, OwnerCloseBox ownerCloseBox = OwnerCloseBox::Waits);

} // namespace ui
