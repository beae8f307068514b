#pragma once

#include "ui/window_registry.h"

#include "ui/fixed_window.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace db {
class Session;
}

// Shown after each login until the user asks not to see it again.
class InstructionsWindow : public ui::FixedWindow
{
    Q_OBJECT
public:
    explicit InstructionsWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    QLabel* Label1_8 = nullptr; // blinks
    QLabel* Image1_1 = nullptr; // blinks with it
    QCheckBox* Check1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* Timer1 = nullptr;

    void Timer1_Timer();
    void Command1_Click();

private:
    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};
