#pragma once

// For the start-up benchmark: when the environment variable
// VARDELIO_EXIT_WHEN_SHOWN is set, the program writes "shown" on its standard
// output and ends as soon as the window has drawn its first frame. Nothing
// happens otherwise. Header-only, so that the benchmark's bare Qt window,
// which links Qt Widgets alone, shows its frame the same way.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace app {

class FirstFrameWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The frame reaches the screen when the paint event has returned:
        // the queued call runs after that.
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }
};

inline void exitWhenShownIfAsked(QWidget* window)
{
    if (qEnvironmentVariableIsEmpty("VARDELIO_EXIT_WHEN_SHOWN"))
        return;
    window->installEventFilter(new FirstFrameWatcher(window));
}

} // namespace app
