/*
 * Turns a date box's "yyyy/mm/dd" into the day-first order letters print; lettersDate refuses any
 * other shape, and attendanceDate falls back to the typed text.
 */
#include "core/calendar/letter_dates.h"

#include <QRegularExpression>

namespace calendar {

std::optional<QString> lettersDate(const QString& box)
{
    if (box.isEmpty())
        return QString();
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})/(\\d{2})/(\\d{2})$"));
    const QRegularExpressionMatch match = shape.match(box);
    if (!match.hasMatch())
        return std::nullopt;
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    // Only the ranges are checked (month 1 to 12, day 1 to 30); month lengths are not looked up.
    if (month < 1 || month > 12 || day < 1 || day > 30)
        return std::nullopt;
    return match.captured(3) + QLatin1Char('/') + match.captured(2) + QLatin1Char('/')
        + match.captured(1);
}

QString attendanceDate(const QString& box)
{
    return lettersDate(box).value_or(box);
}

} // namespace calendar
