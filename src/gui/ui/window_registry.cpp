#include "ui/window_registry.h"

namespace ui {

WindowRegistry::WindowRegistry(db::Session& session)
    : m_session(session)
{
}

WindowRegistry::~WindowRegistry()
{
    unloadAll();
}

QWidget* WindowRegistry::findKey(Key key) const
{
    const auto it = m_windows.constFind(key);
    return it == m_windows.constEnd() ? nullptr : it.value().data();
}

QWidget* WindowRegistry::loadKey(Key key)
{
    unloadKey(key);
    const auto entry = m_entries.constFind(key);
    if (entry == m_entries.constEnd())
        return nullptr;
    QWidget* window = entry.value().make();
    if (window)
        m_windows.insert(key, window);
    return window;
}

void WindowRegistry::unloadKey(Key key)
{
    QPointer<QWidget> window = m_windows.take(key);
    if (!window)
        return;
    window->close();
    if (window)
        delete window.data();
}

void WindowRegistry::unloadAll()
{
    // Teardown: windows go without their close steps (no questions asked).
    const auto windows = m_windows.values();
    m_windows.clear();
    for (const auto& w : windows)
        delete w.data();
}

} // namespace ui
