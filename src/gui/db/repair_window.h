#pragma once

#include "gui/ui/window_registry.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace db {

class Session;

// Database repair: compacts the database file in place and shows its size
// before and after.
class RepairWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RepairWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // The main window opens the window on its repair frame.
    void showRepairFrame();

    // Compacts the database (with the right), reopens the session on it and
    // shows the sizes; the progress window then announces the success.
    void repair();

Q_SIGNALS:
    // The session closes the database file for the repair, and has opened
    // it again (the repaired file or, after a failure, the old one): what
    // reads the database waits in between.
    void databaseClosing();
    void databaseReopened();
    // The logged-in user's row is gone after the repair: the program must end.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* repairFrame = nullptr;
    QPushButton* repairButton = nullptr;
    QLabel* sizeBeforeLabel = nullptr;
    QLabel* sizeAfterLabel = nullptr;
    QLabel* sizeSavedLabel = nullptr; // before less after

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};

} // namespace db
