#pragma once

#include <Qt>

#include <array>

class QWidget;

namespace ui {

// A window that is left only through its own buttons: a title bar without
// close, minimise or maximise boxes. On X11 Qt turns these flags into Motif
// hints with the functions "move" and "resize" alone (no minimise, no
// maximise, no close); the window manager answers in _NET_WM_ALLOWED_ACTIONS.
inline constexpr Qt::WindowFlags kButtonlessWindowFlags
    = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The Motif hints (flags, functions, decorations, input mode, status) such a
// window carries on X11 in place of Qt's: the same functions, and the
// decorations besides, a title bar and a border without the window menu or
// the minimise and maximise boxes. Qt names no decorations, which leaves the
// window manager to draw its own set (Xfwm draws its window-menu box).
std::array<long, 5> buttonlessMotifHints();

// Gives `window` the flags above and keeps it within the user's reach: some
// window managers draw the boxes all the same (Openbox), and every desktop
// lets the keyboard minimise a window, but such a window may be the only one
// the user can work with (the main window hidden or disabled behind it). A
// minimised one is therefore shown again at once, where it was. A close from
// the window manager is each window's own business (its closeEvent).
void makeButtonless(QWidget* window);

} // namespace ui
