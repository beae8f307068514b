#pragma once

#include "ui/fixed_window.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace db {
class Session;
}

// The Hijri date correction: lists today -6 … +6 days; the clicked item
// becomes the program's current date (the day correction `sins`).
class Form4 : public ui::FixedWindow
{
    Q_OBJECT
public:
    explicit Form4(db::Session& session, QWidget* parent = nullptr);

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
};
