#pragma once

#include "gui/ui/window_registry.h"

#include "gui/ui/fixed_window.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace db {
class Session;
}

namespace calendar {

// The Hijri date correction: lists today -6 … +6 days; the clicked item
// becomes the program's current date (the day correction `sins`).
class DateCorrectionWindow : public ui::FixedWindow
{
    Q_OBJECT
public:
    explicit DateCorrectionWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // Shows the program's current Hijri date above the list.
    void setCurrentDate(const QString& text);
    // Rebuilds the thirteen dates around today, none selected.
    void fillDates();
    // Makes the date of `row` the program's current date.
    void chooseDate(int row);
    // Hides this window and shows the main window.
    void goBack();

protected:
    // A close from the window manager goes back, as the back button does.
    void leave() override { goBack(); }

private:
    QLabel* currentDateCaption = nullptr;
    QLabel* currentDateLabel = nullptr; // set through setCurrentDate
    QListWidget* datesList = nullptr;
    QPushButton* backButton = nullptr;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};

} // namespace calendar
