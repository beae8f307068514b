/*
 * Flattens a value that holds line breaks or tabs onto one line for display and printing, and
 * leaves a single-line value untouched.
 */
#include "core/common/one_line.h"

#include <QRegularExpression>

#include <algorithm>

namespace common {

namespace {

bool breaksLine(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\r':
    case u'\n':
    case 0x000B:
    case 0x000C:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QString oneLine(const QString& text)
{
    // Tabs and breaks, one or more, with the blanks on either side.
    static const QRegularExpression breaks(
        QStringLiteral(" *[\\t\\r\\n\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"
                       "[ \\t\\r\\n\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]*"));
    QString line = text;
    // Each run begins with the blanks before a break and takes in the blanks and breaks after it:
    // "a  \r\n  b" becomes "a b". trimmed() then drops any blank left at either end.
    line.replace(breaks, QStringLiteral(" "));
    return line.trimmed();
}

QString printedOnOneLine(const QString& text)
{
    // A value with no break or tab comes back unchanged, blanks at its ends included.
    return std::any_of(text.cbegin(), text.cend(), breaksLine) ? oneLine(text) : text;
}

} // namespace common
