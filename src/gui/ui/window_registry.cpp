/*
 * Keeps at most one window per registered type. loadKey unloads the old window before building
 * another through its entry's make. unloadKey closes, then deletes. retire moves a self-closing
 * window into m_closing, and unloadAll deletes both kinds.
 */
#include "gui/ui/window_registry.h"

#include "core/db/session.h"

namespace ui {

WindowRegistry::WindowRegistry(std::unique_ptr<db::Session> session)
    : m_ownedSession(std::move(session))
    , m_session(*m_ownedSession)
{
}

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
    // close() may destroy the window itself, so the QPointer is checked again before delete.
    if (window)
        delete window.data();
}

void WindowRegistry::retire(Key key)
{
    // Entries whose deferred delete already ran are null; they are dropped first.
    m_closing.removeAll(nullptr);
    if (QPointer<QWidget> window = m_windows.take(key))
        m_closing << window;
}

void WindowRegistry::unloadAll()
{
    // Teardown: windows go without their close steps (no questions asked).
    // Deleting a window whose deferred delete is pending also drops that
    // pending delete.
    auto windows = m_windows.values();
    windows << m_closing;
    m_windows.clear();
    m_closing.clear();
    for (const auto& w : windows)
        delete w.data();
}

} // namespace ui
