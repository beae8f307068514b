#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace calendar {

struct HijriDate
{
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const HijriDate&) const = default;
};

// The Umm al-Qura calendar: the official month table within its range
// (AH 1365-1500), ICU's islamic-umalqura outside it.
class HijriCalendar
{
public:
    static HijriDate fromGregorian(const QDate& date);
    // An invalid QDate when the Hijri date does not exist.
    static QDate toGregorian(const HijriDate& date);
    static int monthLength(int year, int month);
    // 1 = Monday … 7 = Sunday, as QDate::dayOfWeek.
    static int weekday(const HijriDate& date);
    static HijriDate addDays(const HijriDate& date, int days);

    // "yyyy/mm/dd" with ASCII digits.
    static QString format(const HijriDate& date);
    // Accepts exactly "yyyy/mm/dd" naming a date that exists.
    static std::optional<HijriDate> parse(const QString& text);
};

// Which calendar dates are shown in: one value for the whole process.
enum class CalendarKind
{
    Gregorian,
    Hijri
};

// Today's date; tests may fix it.
QDate today();
void setTodayForTests(const QDate& date);

// Today plus `sins` days, "yyyy/mm/dd" in the calendar in force.
QString todayText(int sins, CalendarKind kind);

} // namespace calendar
