/*
 * Converts between Gregorian and Umm al-Qura Hijri dates. A month table, read once from a resource
 * file, answers dates within its years, and ICU's islamic-umalqura calendar answers the rest. Both
 * directions pass through Julian day numbers: fromGregorian looks up the month that contains the
 * day, and toGregorian adds the day to its month's first day. today() can be pinned for tests, and
 * todayText shifts it by a day count before formatting.
 */
#include "core/calendar/hijri_calendar.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>

// The month table is compiled into the core library's resources; a static
// library must register them explicitly.
static void initCalendarResources()
{
    // Kept outside namespace calendar, since Q_INIT_RESOURCE cannot be expanded inside a
    // namespace.
    Q_INIT_RESOURCE(resources);
}

namespace calendar {
namespace {

// One table row: a Hijri year and month, the first day of that month, and its length in days.
struct MonthStart
{
    int year;
    int month;
    qint64 firstDay; // Julian day number
    int length;
};

const QVector<MonthStart>& table()
{
    // Built on the first call only. If the file cannot be opened, the table stays empty and every
    // lookup falls through to ICU.
    static const QVector<MonthStart> months = [] {
        QVector<MonthStart> rows;
        initCalendarResources();
        QFile file(QStringLiteral(":/ummalqura-months.tsv"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return rows;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // The columns are year, month, ISO date of the first day and length. A row with fewer
            // than four columns is skipped.
            const QStringList cols = line.split(QLatin1Char('\t'));
            if (cols.size() < 4)
                continue;
            const QDate first = QDate::fromString(cols.at(2), Qt::ISODate);
            rows.push_back({ cols.at(0).toInt(), cols.at(1).toInt(), first.toJulianDay(),
                cols.at(3).toInt() });
        }
        return rows;
    }();
    return months;
}

bool inTable(int year)
{
    return !table().isEmpty() && year >= table().first().year && year <= table().last().year;
}

const MonthStart* findMonth(int year, int month)
{
    const auto& t = table();
    if (!inTable(year) || month < 1 || month > 12)
        return nullptr;
    // The index assumes consecutive months with no gaps, starting at month 1 of the first year.
    // With a first year of 1440, year 1445 month 3 is row 5*12+2 = 62.
    const int index = (year - t.first().year) * 12 + (month - 1);
    if (index < 0 || index >= t.size())
        return nullptr;
    return &t[index];
}

// ICU's Umm al-Qura calendar for dates outside the table.
std::unique_ptr<icu::Calendar> icuCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(
        icu::Calendar::createInstance(icu::Locale("ar@calendar=islamic-umalqura"), status));
    if (U_FAILURE(status))
        return nullptr;
    // GMT keeps the noon-UTC instants from julianToUDate on the intended day whatever the local
    // time zone.
    cal->setTimeZone(*icu::TimeZone::getGMT());
    return cal;
}

// Milliseconds since the epoch at noon UTC of a Julian day.
UDate julianToUDate(qint64 jd)
{
    const qint64 epoch = QDate(1970, 1, 1).toJulianDay();
    // Noon keeps the instant away from a day boundary: the day after 1970-01-01 becomes 86400000 +
    // 43200000 ms.
    return static_cast<UDate>((jd - epoch) * 86400000.0 + 43200000.0);
}

qint64 udateToJulian(UDate d)
{
    const qint64 epoch = QDate(1970, 1, 1).toJulianDay();
    // floor keeps instants before the epoch on the right day, so -1 ms maps to the day before
    // 1970-01-01.
    return epoch + static_cast<qint64>(std::floor(d / 86400000.0));
}

QDate& fixedToday()
{
    // An invalid date here means today is not pinned.
    static QDate date;
    return date;
}
}

HijriDate HijriCalendar::fromGregorian(const QDate& date)
{
    const qint64 jd = date.toJulianDay();
    const auto& t = table();
    if (!t.isEmpty() && jd >= t.first().firstDay && jd < t.last().firstDay + t.last().length) {
        // upper_bound finds the first month that starts after jd, and stepping back gives the
        // month that holds it. For a month starting at day 100, jd 105 gives day 6.
        auto it = std::upper_bound(
            t.begin(), t.end(), jd, [](qint64 v, const MonthStart& m) { return v < m.firstDay; });
        --it;
        return { it->year, it->month, static_cast<int>(jd - it->firstDay) + 1 };
    }
    auto cal = icuCalendar();
    if (!cal)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(julianToUDate(jd), status);
    // ICU counts months from zero, hence the +1.
    return { cal->get(UCAL_YEAR, status), cal->get(UCAL_MONTH, status) + 1,
        cal->get(UCAL_DATE, status) };
}

QDate HijriCalendar::toGregorian(const HijriDate& date)
{
    if (date.month < 1 || date.month > 12 || date.day < 1)
        return {};
    if (const MonthStart* m = findMonth(date.year, date.month)) {
        if (date.day > m->length)
            return {};
        return QDate::fromJulianDay(m->firstDay + date.day - 1);
    }
    // Outside the table, the day is checked against monthLength, which returns 0 on ICU failure,
    // so every day is then refused.
    if (date.day > monthLength(date.year, date.month))
        return {};
    auto cal = icuCalendar();
    if (!cal)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // clear() resets the fresh calendar before the date is set. Noon UTC is then turned back into
    // a day by udateToJulian.
    cal->clear();
    cal->set(date.year, date.month - 1, date.day);
    cal->set(UCAL_HOUR_OF_DAY, 12);
    const UDate when = cal->getTime(status);
    if (U_FAILURE(status))
        return {};
    return QDate::fromJulianDay(udateToJulian(when));
}

int HijriCalendar::monthLength(int year, int month)
{
    if (const MonthStart* m = findMonth(year, month))
        return m->length;
    auto cal = icuCalendar();
    if (!cal || month < 1 || month > 12)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    cal->clear();
    cal->set(year, month - 1, 1);
    return cal->getActualMaximum(UCAL_DATE, status);
}

int HijriCalendar::weekday(const HijriDate& date)
{
    // Qt numbers the days 1 for Monday to 7 for Sunday. A date that does not convert gives an
    // invalid QDate, whose dayOfWeek is 0.
    return toGregorian(date).dayOfWeek();
}

HijriDate HijriCalendar::addDays(const HijriDate& date, int days)
{
    // Goes through Gregorian, so month lengths come from the table or ICU.
    return fromGregorian(toGregorian(date).addDays(days));
}

QString HijriCalendar::format(const HijriDate& date)
{
    // Zero-padded: year 1446, month 3, day 7 becomes 1446/03/07, the exact layout parse() accepts.
    return QStringLiteral("%1/%2/%3")
        .arg(date.year, 4, 10, QLatin1Char('0'))
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.day, 2, 10, QLatin1Char('0'));
}

std::optional<HijriDate> HijriCalendar::parse(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{4})/(\d{2})/(\d{2})$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const HijriDate date { match.captured(1).toInt(), match.captured(2).toInt(),
        match.captured(3).toInt() };
    // Beyond the layout, the day must fit the real length of its month, so 1446/02/30 is refused
    // when that month has 29 days.
    if (date.month < 1 || date.month > 12 || date.day < 1
        || date.day > monthLength(date.year, date.month))
        return std::nullopt;
    return date;
}

QDate today()
{
    return fixedToday().isValid() ? fixedToday() : QDate::currentDate();
}

void setTodayForTests(const QDate& date)
{
    fixedToday() = date;
}

QString todayText(int sins, CalendarKind kind)
{
    // The day shift is applied to the Gregorian day, before any conversion to Hijri.
    const QDate day = today().addDays(sins);
    if (kind == CalendarKind::Gregorian)
        return day.toString(QStringLiteral("yyyy/MM/dd"));
    return HijriCalendar::format(HijriCalendar::fromGregorian(day));
}

} // namespace calendar
