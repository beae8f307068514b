#pragma once
// A close from the window manager: the close box it draws, or Alt+F4. Qt
// hands it to the widget as a spontaneous close event, as it does the
// window system's request.

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace testing {

// True when the window took the close and closed.
inline bool closeFromWindowManager(QWidget* window)
{
    window->winId();
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    return close.isAccepted();
}

} // namespace testing
