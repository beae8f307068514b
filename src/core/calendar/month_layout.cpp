/*
 * Lays out a Hijri month for the date picker as a 42-cell grid. layoutMonth finds the month's
 * length and its neighbours from HijriCalendar's Gregorian first days, places day 1 with
 * startColumn, fills the leading and trailing cells from the neighbouring months and marks today.
 * pickedDate maps a clicked cell back to a HijriDate, and dayCellColour colours each cell by its
 * kind.
 */
#include "core/calendar/month_layout.h"

namespace calendar {

QColor dayCellColour(DayCellKind kind)
{
    switch (kind) {
    case DayCellKind::Shown:
        return QColor(192, 192, 255);
    case DayCellKind::Today:
        return QColor(255, 192, 192);
    case DayCellKind::Other:
        break;
    }
    return QColor(255, 255, 192);
}

int startColumn(int weekday, int sins)
{
    // Count 1 for Sunday to 7 for Saturday.
    int value = weekday % 7 + 1;
    // A correction beyond six days either way leaves the column unshifted. Example: weekday 3
    // (Wednesday) gives value 4; sins 2 steps it to 2, which is column 2 (Monday).
    if (sins >= 1 && sins <= 6) {
        for (int i = 0; i < sins; ++i) {
            if (value == 1)
                value = 8;
            --value;
        }
    } else if (sins >= -6 && sins <= -1) {
        for (int i = 0; i < -sins; ++i) {
            if (value == 7)
                value = 0;
            ++value;
        }
    }
    // Value 7 (Saturday) becomes column 0, so columns run from 0 for Saturday to 6 for Friday.
    return value == 7 ? 0 : value;
}

MonthLayout layoutMonth(int year, int month, int sins, int todayDay)
{
    MonthLayout layout;
    layout.year = year;
    layout.month = month;
    // The neighbouring months wrap the year: month 12 has next month 1 of year + 1, and month 1
    // has previous month 12 of year - 1.
    layout.nextMonth = month + 1;
    layout.nextYear = year;
    if (layout.nextMonth > 12) {
        layout.nextMonth = 1;
        ++layout.nextYear;
    }
    layout.previousMonth = month - 1;
    layout.previousYear = year;
    if (layout.previousMonth < 1) {
        layout.previousMonth = 12;
        --layout.previousYear;
    }

    const QDate first = HijriCalendar::toGregorian({ year, month, 1 });
    const QDate nextFirst = HijriCalendar::toGregorian({ layout.nextYear, layout.nextMonth, 1 });
    const QDate previousFirst
        = HijriCalendar::toGregorian({ layout.previousYear, layout.previousMonth, 1 });
    // Without both first days the month's length is unknown, so every cell stays empty.
    if (!first.isValid() || !nextFirst.isValid())
        return layout;
    layout.days = static_cast<int>(first.daysTo(nextFirst));
    // When the previous month cannot be placed, its leading days count back from 30.
    layout.previousDays
        = previousFirst.isValid() ? static_cast<int>(previousFirst.daysTo(first)) : 30;
    if (layout.days < 1 || layout.days > 30)
        return layout;

    layout.startColumn = startColumn(first.dayOfWeek(), sins);
    for (int d = 1; d <= layout.days; ++d)
        layout.cells[layout.startColumn + d - 1] = { d, DayCellKind::Shown };
    // Leading cells show the previous month's last days: previousDays 29 and startColumn 3 give
    // 27, 28, 29.
    for (int i = 0; i < layout.startColumn; ++i)
        layout.cells[i] = { layout.previousDays - layout.startColumn + i + 1, DayCellKind::Other };
    int trailing = 1;
    for (int i = layout.startColumn + layout.days; i < 42; ++i)
        layout.cells[i] = { trailing++, DayCellKind::Other };

    // todayDay is placed from day 1 of whatever month is shown. If that cell held a neighbour's
    // day, todayInShownMonth stays false, so pickedDate sends a click there to the neighbour.
    const int cell = layout.startColumn + todayDay - 1;
    if (todayDay >= 1 && cell < 42) {
        layout.todayInShownMonth = layout.cells[cell].kind != DayCellKind::Other;
        layout.cells[cell].kind = DayCellKind::Today;
        layout.todayCell = cell;
    }
    return layout;
}

std::optional<HijriDate> pickedDate(const MonthLayout& layout, int cell)
{
    if (cell < 0 || cell >= 42 || layout.cells[cell].day == 0)
        return std::nullopt;
    const DayCell& c = layout.cells[cell];
    const bool neighbour = c.kind == DayCellKind::Other
        || (c.kind == DayCellKind::Today && !layout.todayInShownMonth);
    if (!neighbour)
        return HijriDate { layout.year, layout.month, c.day };
    // Leading days can only fill cells 0 to 5 and trailing days start after the month, so a
    // neighbour cell below 6 is the previous month and one above 20 is the next; any other
    // neighbour cell picks nothing.
    if (cell < 6)
        return HijriDate { layout.previousYear, layout.previousMonth, c.day };
    if (cell > 20)
        return HijriDate { layout.nextYear, layout.nextMonth, c.day };
    return std::nullopt;
}

} // namespace calendar
