#pragma once

#include "gui/ui/helper_caller.h"
#include "gui/ui/window_registry.h"

#include "core/calendar/month_layout.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Session;
}

namespace calendar {

// A day picked in the date picker.
struct PickedDate
{
    QString date; // "1446/01/09", as date boxes hold dates
    QString weekday; // the caption of the day's column: "الإثنين"
};

// The Hijri date picker, a helper window: a click on a day hands that date to
// the window that opened the picker and gives the window back.
class DatePicker : public QWidget
{
    Q_OBJECT
public:
    using Receive = ui::HelperCaller<PickedDate>::Receive;

    explicit DatePicker(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // What a date button does: shows the picker on this month and disables
    // `caller` until the picker closes; a picked day goes to `receive`.
    static DatePicker* openFor(ui::WindowRegistry& windows, QWidget* caller, Receive receive);
    // The receiver of a date button whose date goes into one box: the box
    // takes the focus and the date.
    static Receive intoBox(QLineEdit* box);

    // The window the picker works for, while it waits.
    QWidget* caller() const { return m_caller.caller(); }

    // Fills the year list around `hijriYear` and shows `month` of it.
    void showMonthOf(int hijriYear, int month);
    // Lays out the month named by the year and month boxes.
    void showMonth();
    const calendar::MonthLayout& layout() const { return m_layout; }
    QColor backColor(int cell) const;

    // Hands the date of `cell` to the caller and hides the picker.
    void pickDay(int cell);
    void showPreviousYear();
    void showNextYear();
    void showPreviousMonth();
    void showNextMonth();
    // Hides the picker without writing a date.
    void goBack();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* weekdayLabels[7] = {}; // column 0 (Saturday) at the right
    QPushButton* dayButtons[42] = {}; // six weeks of seven days, row by row
    QComboBox* yearBox = nullptr;
    QComboBox* monthBox = nullptr;
    QPushButton* previousYearButton = nullptr;
    QPushButton* nextYearButton = nullptr;
    QPushButton* previousMonthButton = nullptr;
    QPushButton* nextMonthButton = nullptr;
    QPushButton* backButton = nullptr;

    void setYear(int year);
    void setMonth(int month);
    int year() const;
    int month() const;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    ui::HelperCaller<PickedDate> m_caller { this };
    calendar::MonthLayout m_layout;
};

} // namespace calendar
