#include "gui/ui/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

bool sizedByWindowManager(const QWidget* window)
{
    return window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

// Gives up what the free area cannot hold (never below the window's minimum)
// and centres the window with its frame.
void placeOnScreen(QWidget* window)
{
    if (sizedByWindowManager(window))
        return;
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QMargins frame = frameMargins(window);
    const QSize size = window->size()
                           .boundedTo(area.size().shrunkBy(frame))
                           .expandedTo(window->minimumSize())
                           .boundedTo(window->maximumSize());
    const QSize outer = size.grownBy(frame);
    // A window larger than the area still keeps its title bar in reach.
    const QPoint frameTopLeft(area.left() + std::max(0, (area.width() - outer.width()) / 2),
        area.top() + std::max(0, (area.height() - outer.height()) / 2));
    // The inside is placed, not the frame: where the frame is not known yet
    // the window manager draws it around the place given.
    window->setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), size));
}

// Centres a window when it is first shown: only then has its layout given it
// its final size. The window manager frames the window after that; when its
// frame differs from the one counted, the window is centred once more.
class FirstShowPlacement : public QObject
{
public:
    static QString name() { return QStringLiteral("firstShowPlacement"); }

    explicit FirstShowPlacement(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(name());
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!m_shown) {
                m_shown = true;
                m_frameCounted = frameMargins(m_window);
                placeOnScreen(m_window);
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            if (m_shown && frameMargins(m_window) != m_frameCounted) {
                // Not from inside the event the window manager's change caused.
                QTimer::singleShot(0, m_window, [window = m_window] { placeOnScreen(window); });
                finish();
            }
            break;
        case QEvent::Hide:
            if (m_shown)
                finish();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void finish()
    {
        setObjectName(QString());
        m_window->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_window;
    bool m_shown = false;
    QMargins m_frameCounted;
};

} // namespace

QMargins frameMargins(const QWidget* window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    // Without a window system (the offscreen platform of tests and renders)
    // the frame reported is a made-up one; the real one is yet to be met.
    const QString platform = QGuiApplication::platformName();
    const bool windowSystem
        = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    if (const QWindow* handle = windowSystem ? window->windowHandle() : nullptr) {
        const QMargins real = handle->frameMargins();
        if (!real.isNull())
            return real;
    }
    return kFrameAllowance;
}

QRect availableArea(const QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect framedGeometry(const QWidget* window)
{
    return window->geometry().marginsAdded(frameMargins(window));
}

void resizeWithinScreen(QWidget* window, const QSize& size)
{
    const QRect area = availableArea(window);
    window->resize(
        area.isEmpty() ? size : size.boundedTo(area.size().shrunkBy(frameMargins(window))));
}

void centreOnScreen(QWidget* window)
{
    if (window->isVisible()) {
        placeOnScreen(window);
        return;
    }
    if (!window->findChild<QObject*>(FirstShowPlacement::name(), Qt::FindDirectChildrenOnly))
        new FirstShowPlacement(window);
}

} // namespace ui
