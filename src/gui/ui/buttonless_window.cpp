#include "gui/ui/buttonless_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <X11/Xlib.h>

namespace ui {

namespace {

// The Motif window manager hints' bits.
constexpr long kHintFunctions = 1L << 0;
constexpr long kHintDecorations = 1L << 1;
constexpr long kFunctionResize = 1L << 1;
constexpr long kFunctionMove = 1L << 2;
constexpr long kDecorationBorder = 1L << 1;
constexpr long kDecorationResizeHandles = 1L << 2;
constexpr long kDecorationTitle = 1L << 3;

// Replaces the Motif hints Qt wrote when it made the native window; before
// the window is mapped, so the window manager reads these from the start.
void sendMotifHints(QWidget* window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    const std::array<long, 5> hints = buttonlessMotifHints();
    XChangeProperty(display, window->winId(), atom, atom, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(hints.data()), int(hints.size()));
    XFlush(display);
}

// Keeps the buttonless window's own Motif hints.
class MotifHintsKeeper : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Sent before each mapping, after a re-creation of the native window
        // (new flags) too.
        if (event->type() == QEvent::Show)
            sendMotifHints(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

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

std::array<long, 5> buttonlessMotifHints()
{
    return { kHintFunctions | kHintDecorations, kFunctionMove | kFunctionResize,
        kDecorationBorder | kDecorationResizeHandles | kDecorationTitle, 0, 0 };
}

void makeButtonless(QWidget* window)
{
    window->setWindowFlags(kButtonlessWindowFlags);
    window->installEventFilter(new MotifHintsKeeper(window));
}

void makeTitleless(QWidget* window)
{
    window->setWindowFlags(kTitlelessWindowFlags);
    window->installEventFilter(new MinimiseUndoer(window));
}

} // namespace ui
