#pragma once

#include "gui/ui/window_registry.h"

#include <QWidget>

class QComboBox;

namespace app {
class MainWindow;
}

namespace db {
class Session;
}

namespace settings {

// What the settings windows share: they show the one settings row, write
// it in place, and when they close show the main window again with what they
// may have changed there.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    SettingsWindow(const QString& title, db::Session& session, ui::WindowRegistry& windows,
        QWidget* parent = nullptr);

    // Reopens the settings row and shows its stored values again. A failing
    // step is skipped: the displays then keep what they showed.
    void reloadStored();

protected:
    // Fills the window's displays from the settings row.
    virtual void showStored() = 0;
    // Writes into the main window what this window may have changed.
    virtual void refreshMainWindow(app::MainWindow& main) = 0;
    // Lets the registry forget this window (it goes with its close).
    virtual void unregister() = 0;

    // The field's stored text; empty when it has no value or cannot be read.
    QString storedText(const QString& field) const;
    // Stores the settings row. On failure shows why, drops the unsaved
    // values and returns false.
    bool storeRow();

    // Shows `text` in a pick-only box, also a text its list lacks; empty text
    // empties it.
    static void showInBox(QComboBox* box, const QString& text);

    void closeEvent(QCloseEvent* event) override;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};

} // namespace settings
