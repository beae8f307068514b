#pragma once

#include "ui/window_registry.h"

#include "ui/fixed_window.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace db {
class Session;
}

// The Hijri date correction: lists today -6 … +6 days; the clicked item
// becomes the program's current date (the day correction `sins`).
class DateCorrectionWindow : public ui::FixedWindow
{
    Q_OBJECT
public:
    explicit DateCorrectionWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    QLabel* Label2_0 = nullptr;
    QLabel* Label2_1 = nullptr; // written by the main window's clock
    QListWidget* List1 = nullptr;
    QPushButton* XPButton1 = nullptr;

    // Rebuilds the thirteen dates around today, none selected.
    void fillDates();
    void List1_Click(int row);
    void XPButton1_Click();

private:
    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};
