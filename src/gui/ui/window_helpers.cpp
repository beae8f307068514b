#include "gui/ui/window_helpers.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

constexpr const char* kActivationRelayName = "ownerActivationRelay";

// Brings an owned window that is not modal forward whenever its owner is
// activated (clicked, or chosen in the desktop's window list) while it shows,
// as the window manager and Qt do for a modal one: the owner is disabled and
// takes no keys.
class ActivationRelay : public QObject
{
public:
    ActivationRelay(QWidget* owned, QWidget* owner)
        : QObject(owned)
        , m_owned(owned)
    {
        setObjectName(QLatin1String(kActivationRelayName));
        owner->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && m_owned->isVisible()) {
            m_owned->raise();
            m_owned->activateWindow();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_owned; // its parent
};

} // namespace

void setTopmost(QWidget* window, int on)
{
    if (!window)
        return;
    const bool wanted = on != 0;
    if (isTopmost(window) == wanted)
        return;
    // Changing window flags hides a shown window; show it again where it was.
    const bool wasVisible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, wanted);
    if (wasVisible) {
        window->setGeometry(geometry);
        window->show();
    }
}

bool isTopmost(const QWidget* window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void setOwner(QWidget* window, QWidget* owner, OwnerCloseBox ownerCloseBox)
{
    if (!window)
        return;
    QWidget* const ownerWindow = owner ? owner->window() : nullptr;
    QWindow* ownerHandle = nullptr;
    if (ownerWindow) {
        ownerWindow->winId(); // the owner's native window, for the owned one to name
        ownerHandle = ownerWindow->windowHandle();
    }
    // An earlier owner's relay goes; a deleted filter leaves its owner's
    // filters by itself.
    delete window->findChild<QObject*>(
        QLatin1String(kActivationRelayName), Qt::FindDirectChildrenOnly);
    if (ownerWindow && ownerCloseBox == OwnerCloseBox::Works)
        new ActivationRelay(window, ownerWindow);
    // On X11 Qt tells the window manager the owner (WM_TRANSIENT_FOR) only
    // for a dialog, and only as it maps the window.
    const Qt::WindowType type = ownerHandle ? Qt::Dialog : Qt::Window;
    const Qt::WindowModality modality
        = ownerHandle && ownerCloseBox == OwnerCloseBox::Waits ? Qt::WindowModal : Qt::NonModal;
    const QWindow* handle = window->windowHandle();
    if (window->windowType() == type && window->windowModality() == modality
        && (handle ? handle->transientParent() : nullptr) == ownerHandle)
        return;

    // A shown window takes a new modality and owner only when shown again.
    const bool wasVisible = window->isVisible();
    const QRect geometry = window->geometry();
    if (wasVisible)
        window->hide();
    if (window->windowType() != type)
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | type);
    window->setWindowModality(modality);
    window->winId();
    window->windowHandle()->setTransientParent(ownerHandle);
    if (wasVisible) {
        window->setGeometry(geometry);
        window->show();
    }
}

} // namespace ui
