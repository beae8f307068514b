#pragma once

#include "ui/window_registry.h"

#include "calendar/month_layout.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace db {
class Session;
}

// The Hijri date picker, a helper window: a click on a day writes that date
// into the caller's date box and gives the caller back its focus.
class DatePicker : public QWidget
{
    Q_OBJECT
public:
    explicit DatePicker(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // What a caller's date button does: shows the picker on this month,
    // records the receiving box and the caller's key and disables the caller.
    static DatePicker* openFor(ui::WindowRegistry& windows, QWidget* caller,
        const QString& callerKind, const QString& dateTarget);

    QComboBox* yearBox = nullptr;
    QComboBox* monthBox = nullptr;
    QLabel* weekdayLabels[7] = {}; // column 0 (Saturday) at the right
    QPushButton* dayButtons[42] = {}; // six weeks of seven days, row by row
    QPushButton* previousYearButton = nullptr;
    QPushButton* nextYearButton = nullptr;
    QPushButton* previousMonthButton = nullptr;
    QPushButton* nextMonthButton = nullptr;
    QPushButton* backButton = nullptr;

    // Fills the year list around `hijriYear` and shows `month` of it.
    void showMonthOf(int hijriYear, int month);
    // Lays out the month named by the year and month boxes.
    void showMonth();
    const calendar::MonthLayout& layout() const { return m_layout; }
    QColor backColor(int cell) const;

    // Writes the date of `cell` into the caller's box and hides the picker.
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
    void setYear(int year);
    void setMonth(int month);
    int year() const;
    int month() const;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    calendar::MonthLayout m_layout;
};
