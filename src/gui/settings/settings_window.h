#pragma once

#include "gui/ui/window_registry.h"

#include <QWidget>

class QComboBox;

namespace app {
class MainWindow;
struct SchoolSettings;
}

namespace db {
class Session;
}

namespace settings {

// What the settings windows share: they show the school's settings as the
// session holds them, store what they change, and when they close show the
// main window again with what they may have changed there.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    SettingsWindow(const QString& title, db::Session& session, ui::WindowRegistry& windows,
        QWidget* parent = nullptr);

    // Reads the settings row again and shows its stored values. A failing
    // step is skipped: the displays then keep what they showed.
    void reloadStored();

protected:
    // Fills the window's displays from the session's settings.
    virtual void showStored() = 0;
    // Writes into the main window what this window may have changed.
    virtual void refreshMainWindow(app::MainWindow& main) = 0;
    // Lets the registry forget this window (it goes with its close).
    virtual void unregister() = 0;

    // The settings as stored.
    const app::SchoolSettings& stored() const;
    // Stores the settings the window changed (the stored ones with its
    // changes). On failure shows why and returns false; nothing is stored.
    bool store(const app::SchoolSettings& changed);

    // Shows `text` in a pick-only box, also a text its list lacks; empty text
    // empties it.
    static void showInBox(QComboBox* box, const QString& text);

    void closeEvent(QCloseEvent* event) override;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};

} // namespace settings
