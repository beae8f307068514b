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
    explicit DatePicker(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // What a caller's date button does: shows the picker on this month,
    // records the receiving box and the caller's key and disables the caller.
    static DatePicker* openFor(ui::WindowRegistry& windows, QWidget* caller, const QString& callerKind,
        const QString& dateTarget);

    QComboBox* Combo1[2] = {}; // 0 year, 1 month
    QLabel* Label1[7] = {}; // weekdays, column 0 (Saturday) at the right
    QPushButton* NegmCmd1[42] = {};
    QPushButton* NegmCmd2 = nullptr; // previous year
    QPushButton* NegmCmd3 = nullptr; // next year
    QPushButton* NegmCmd4 = nullptr; // previous month
    QPushButton* NegmCmd5 = nullptr; // next month
    QPushButton* NegmCmd6 = nullptr; // back

    // Fills the year list around `hijriYear` and shows `month` of it.
    void showMonthOf(int hijriYear, int month);
    // Lays out the month named by the year and month boxes.
    void datemaker();
    const calendar::MonthLayout& layout() const { return m_layout; }
    QColor backColor(int cell) const;

    void NegmCmd1_Click(int cell);
    void NegmCmd2_Click();
    void NegmCmd3_Click();
    void NegmCmd4_Click();
    void NegmCmd5_Click();
    void NegmCmd6_Click();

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
