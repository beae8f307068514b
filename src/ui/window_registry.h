#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace db {
class Session;
}

namespace ui {

// At most one instance of each window. Opening a window unloads the loaded
// one (its close steps run) and loads it afresh; helpers find their caller by
// the caller key the caller stored in the session.
class WindowRegistry
{
public:
    using Factory = std::function<QWidget*(db::Session&)>;

    explicit WindowRegistry(db::Session& session);

    void registerFactory(const QString& name, Factory factory);
    bool hasFactory(const QString& name) const { return m_factories.contains(name); }

    // Unloads the window if loaded, then loads it afresh (hidden). Null when
    // no such window exists in this build.
    QWidget* load(const QString& name);
    // The loaded window, or null.
    QWidget* find(const QString& name) const;
    // The loaded window, loading it hidden when it is not.
    QWidget* ensureLoaded(const QString& name);
    // Runs the window's close steps and destroys it.
    void unload(const QString& name);
    // Forgets a window without running its close steps (used while it closes itself).
    void forget(const QString& name);
    void unloadAll();

    template <typename T>
    T* find(const QString& name) const
    {
        return qobject_cast<T*>(find(name));
    }

    // The window that stores `callerKind` when it opens a helper, or empty.
    static QString windowForCallerKey(const QString& callerKind);

private:
    db::Session& m_session;
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
};

// Centres a window on its screen.
void centreOnScreen(QWidget* window);

} // namespace ui
