#include "gui/settings/settings_window.h"

#include "core/common/skip_on_failure.h"
#include "core/db/session.h"
#include "gui/app/main_window.h"
#include "gui/ui/message.h"

#include <QCloseEvent>
#include <QComboBox>

namespace settings {

SettingsWindow::SettingsWindow(
    const QString& title, db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(title);
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
}

void SettingsWindow::reloadStored()
{
    // A settings row that cannot be reopened leaves the displays as they were.
    common::skipOnFailure([this] {
        m_session.reloadSettings();
        showStored();
    });
}

const app::SchoolSettings& SettingsWindow::stored() const
{
    return m_session.settings();
}

bool SettingsWindow::store(const app::SchoolSettings& changed)
{
    try {
        m_session.storeSettings(changed);
        return true;
    } catch (const common::Error& e) {
        ui::msg(e.message());
        return false;
    }
}

void SettingsWindow::showInBox(QComboBox* box, const QString& text)
{
    const int index = text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly);
    box->setCurrentIndex(index);
    if (index < 0 && box->isEditable())
        box->setEditText(text);
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The main window is loaded for the run; touching it loads it otherwise.
    if (app::MainWindow* main = m_windows.ensureLoaded<app::MainWindow>()) {
        main->setVisible(true);
        refreshMainWindow(*main);
        main->refreshClock();
    }
    // Closing unloads the window; the next opening loads it afresh. (When
    // the registry unloads it, it has already let go of it.)
    unregister();
}

} // namespace settings
