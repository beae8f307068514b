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

// Gives `window` the flags above. The window managers that read them
// (Metacity, Mutter, Xfwm, KWin) draw no box and take no close or minimise
// from the keyboard either. Openbox draws its minimise, maximise and close
// boxes on every window with a title whatever it is asked: its minimise and
// maximise then do what they say (a minimised window stays in the window
// list and in Alt+Tab), and its close, like Alt+F4, reaches the window as a
// spontaneous close event: each such window takes it as a press of its own
// way out, with the same checks (its closeEvent).
void makeButtonless(QWidget* window);

// A window without a title bar, on which no window manager draws a box: the
// progress of a job, which cannot be stopped part way. Qt asks for no
// decorations at all (Motif hints), so the window draws its own frame and
// shows its caption inside. A minimise from the keyboard is undone at once:
// the progress stays in sight above the window that waits for the job.
inline constexpr Qt::WindowFlags kTitlelessWindowFlags = Qt::Window | Qt::FramelessWindowHint;
void makeTitleless(QWidget* window);

} // namespace ui
