#include "gui/ui/buttonless_window.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace {

// Undoes a minimise of the window it watches.
class MinimiseUndoer : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isMinimized())
                // After the window manager has finished the minimise it
                // reports; undoing it inside the report is lost on some.
                QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
                    if (window && window->isMinimized() && window->isVisible())
                        restore(window);
                });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void restore(QWidget* window)
    {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    }
};

} // namespace

void makeButtonless(QWidget* window)
{
    window->setWindowFlags(kButtonlessWindowFlags);
    window->installEventFilter(new MinimiseUndoer(window));
}

} // namespace ui
