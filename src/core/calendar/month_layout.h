#pragma once

#include "core/calendar/hijri_calendar.h"

#include <QColor>
#include <array>
#include <optional>

namespace calendar {

// What a day cell of the date picker shows, which is also its colour.
enum class DayCellKind
{
    Other, // empty, or a day of the previous or next month
    Shown, // a day of the shown month
    Today, // the cell marked as today
};

QColor dayCellColour(DayCellKind kind);

struct DayCell
{
    int day = 0; // 0: no caption
    DayCellKind kind = DayCellKind::Other;
};

// One Hijri month laid out on six rows of seven cells; cell = row * 7 +
// column, column 0 (Saturday) at the right.
struct MonthLayout
{
    int year = 0;
    int month = 0;
    int days = 0; // of the shown month
    int previousYear = 0, previousMonth = 0, previousDays = 0;
    int nextYear = 0, nextMonth = 0;
    int startColumn = 0; // column of day 1
    std::array<DayCell, 42> cells {};
    int todayCell = -1;
    // Whether the cell marked as today held a day of the shown month.
    bool todayInShownMonth = false;
};

// Column of day 1 (0 Saturday … 6 Friday) for a first day whose weekday is
// `weekday` (1 Monday … 7 Sunday), shifted by the day correction: each day of
// a positive correction moves it one column to the right (an earlier
// weekday), each day of a negative one a column to the left.
int startColumn(int weekday, int sins);

// Lays out `month` of `year`; `todayDay` is today's day of the month (with
// the correction), marked in whatever month is shown. A month the calendar
// cannot place leaves every cell empty.
MonthLayout layoutMonth(int year, int month, int sins, int todayDay);

// The date a click on `cell` picks, or nullopt for an empty cell.
std::optional<HijriDate> pickedDate(const MonthLayout& layout, int cell);

} // namespace calendar
