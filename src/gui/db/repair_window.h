#pragma once

#include "ui/window_registry.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace db {
class Session;
}

// Database repair: compacts the database file in place and shows its size
// before and after.
class RepairWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RepairWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    QWidget* Frame1_1 = nullptr;
    QPushButton* Command8 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label3 = nullptr; // size before
    QLabel* Label7 = nullptr;
    QLabel* Label4 = nullptr; // size after
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr; // difference

    // The main window opens the window on its repair frame.
    Q_INVOKABLE void showRepairFrame();

    void Command8_Click();

Q_SIGNALS:
    // The logged-in user's row is gone after the repair: the program must end.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setClockRunning(bool running);

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};
