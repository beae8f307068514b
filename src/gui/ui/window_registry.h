#pragma once

// Every window sizes and places itself through these.
#include "gui/ui/screen_fit.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>

namespace db {
class Session;
}

namespace ui {

class AppSession;

// At most one instance of each window, registered and opened by its type.
// Opening a window unloads the loaded one (its close steps run) and loads it
// afresh.
//
// The registry owns every window it made until that window is destroyed,
// also one that closed itself and waits for its deferred delete, and destroys
// them all when it goes. No window can outlive the session it reads: the
// registry either owns that session (the program) or is part of the
// session's own object (AppSession), and its windows go first either way.
class WindowRegistry
{
public:
    using Key = std::type_index;

    // Takes the session over; it goes after the last window.
    explicit WindowRegistry(std::unique_ptr<db::Session> session);
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    db::Session& session() const { return m_session; }

    // Makes W openable. W is built from (Session&, WindowRegistry&) or from
    // (Session&).
    template <typename W> void add()
    {
        static_assert(std::is_base_of_v<QWidget, W>);
        Entry entry;
        entry.make = [this]() -> QWidget* {
            if constexpr (std::is_constructible_v<W, db::Session&, WindowRegistry&>)
                return new W(m_session, *this);
            else
                return new W(m_session);
        };
        if (!m_entries.contains(key<W>()))
            m_order << key<W>();
        m_entries.insert(key<W>(), std::move(entry));
    }

    // Every window type added, in the order it was added: checks that must
    // cover all windows (that each fits the screen) go through this list.
    QList<Key> registered() const { return m_order; }
    // Loads the window added under `key` afresh (hidden); null when none was.
    QWidget* load(Key key) { return loadKey(key); }
    void unload(Key key) { unloadKey(key); }

    template <typename W> bool has() const { return m_entries.contains(key<W>()); }

    // Unloads W if loaded, then loads it afresh (hidden). Null when W was not
    // added.
    template <typename W> W* load() { return static_cast<W*>(loadKey(key<W>())); }
    // Loads W afresh and shows it.
    template <typename W> W* show()
    {
        W* window = load<W>();
        if (window)
            window->show();
        return window;
    }
    // The loaded W, or null.
    template <typename W> W* find() const { return static_cast<W*>(findKey(key<W>())); }
    // The loaded W, loading it hidden when it is not.
    template <typename W> W* ensureLoaded()
    {
        if (W* window = find<W>())
            return window;
        return load<W>();
    }
    // Runs W's close steps and destroys it.
    template <typename W> void unload() { unloadKey(key<W>()); }
    // Forgets `window` as the loaded W without running its close steps (used
    // while a window closes itself): the next load makes a new one. The
    // registry still destroys it at teardown if its own deferred delete has
    // not run by then. Nothing happens when another instance is registered.
    template <typename W> void forget(const W* window)
    {
        if (findKey(key<W>()) == window)
            retire(key<W>());
    }

    // Destroys every window without its close steps (teardown), the ones
    // forgotten while closing among them.
    void unloadAll();

private:
    friend class AppSession;
    explicit WindowRegistry(db::Session& session);

    struct Entry
    {
        std::function<QWidget*()> make;
    };

    template <typename W> static Key key() { return Key(typeid(W)); }

    QWidget* loadKey(Key key);
    QWidget* findKey(Key key) const;
    void unloadKey(Key key);
    void retire(Key key);

    // Declared first, so destroyed last.
    std::unique_ptr<db::Session> m_ownedSession;
    db::Session& m_session;
    QHash<Key, Entry> m_entries;
    QList<Key> m_order;
    QHash<Key, QPointer<QWidget>> m_windows;
    // Windows forgotten while closing; null once their deferred delete ran.
    QList<QPointer<QWidget>> m_closing;
};

} // namespace ui
