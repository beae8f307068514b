#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// Room a window manager's frame takes around a window: a title bar above and
// borders on the other sides. Openbox draws 1/22/1/5 pixels, the common
// desktops up to about a 38-pixel title bar; this is counted until the real
// frame is known (before the window manager has framed the window, or where
// there is none).
inline constexpr QMargins kFrameAllowance { 4, 38, 4, 4 };

// The frame around `window`: the window manager's own once it has framed the
// window, kFrameAllowance before that.
QMargins frameMargins(const QWidget* window);

// The free area of the window's screen (without panels); empty without a screen.
QRect availableArea(const QWidget* window);

// The window's place on the screen with its frame counted.
QRect framedGeometry(const QWidget* window);

// Gives a window `size`, or as much of it as the screen's free area holds
// with the frame around it.
void resizeWithinScreen(QWidget* window, const QSize& size);

// Centres a window, frame included, on the free area of its screen. A window
// not shown yet is centred when it is first shown, once its layout has given
// it its final size; it then also gives up what the screen cannot hold, and
// is centred again as soon as the window manager's real frame is known.
void centreOnScreen(QWidget* window);

} // namespace ui
