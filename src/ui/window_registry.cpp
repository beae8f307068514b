/*
 * Keeps one widget per window name, built by a registered factory from the shared session. A
 * window is found by name, rebuilt by load, closed and deleted by unload, or dropped from the
 * table without being deleted by forget.
 */
#include "ui/window_registry.h"

#include <QGuiApplication>
#include <QScreen>

namespace ui {

WindowRegistry::WindowRegistry(db::Session& session)
    : m_session(session)
{
}

void WindowRegistry::registerFactory(const QString& name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

QWidget* WindowRegistry::find(const QString& name) const
{
    const auto it = m_windows.constFind(name);
    return it == m_windows.constEnd() ? nullptr : it.value().data();
}

QWidget* WindowRegistry::load(const QString& name)
{
    // Loading always starts fresh: any window of that name is closed and deleted first, even when
    // no factory exists and null is returned.
    unload(name);
    const auto factory = m_factories.constFind(name);
    if (factory == m_factories.constEnd())
        return nullptr;
    QWidget* window = factory.value()(m_session);
    if (window) {
        window->setObjectName(name);
        m_windows.insert(name, window);
    }
    return window;
}

QWidget* WindowRegistry::ensureLoaded(const QString& name)
{
    if (QWidget* w = find(name))
        return w;
    return load(name);
}

void WindowRegistry::unload(const QString& name)
{
    QPointer<QWidget> window = m_windows.take(name);
    if (!window)
        return;
    window->close();
    // The guard skips the delete when the window was already destroyed while closing.
    if (window)
        delete window.data();
}

void WindowRegistry::forget(const QString& name) { m_windows.remove(name); }

void WindowRegistry::unloadAll()
{
    // Teardown: windows go without their close steps (no questions asked).
    const auto windows = m_windows.values();
    // The table is emptied before any window is deleted, so a window being destroyed here can no
    // longer be found.
    m_windows.clear();
    for (const auto& w : windows)
        delete w.data();
}

QString WindowRegistry::windowForCallerKey(const QString& callerKind)
{
    static const QHash<QString, QString> keys {
        { QStringLiteral("إشعار تأخر"), QStringLiteral("Form17") },
        { QStringLiteral("خطاب شكر"), QStringLiteral("Form18") },
        { QStringLiteral("مخاطبات أولياء الأمور"), QStringLiteral("Form21") },
        { QStringLiteral("استدعاءات أولياء الأمور"), QStringLiteral("Form22") },
        { QStringLiteral("خدمات الطلاب"), QStringLiteral("Form19") },
        { QStringLiteral("الطلاب"), QStringLiteral("Form6") },
    };
    // An unknown key returns an empty string.
    return keys.value(callerKind);
}

void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    // Centres the frame in the available area: with an area width of 1920 and a frame width of
    // 800, the left edge lands 560 past the area's left.
    window->move(area.left() + (area.width() - size.width()) / 2,
        area.top() + (area.height() - size.height()) / 2);
}

} // namespace ui
