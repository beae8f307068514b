#include "core/common/one_line.h"

#include <QRegularExpression>

namespace common {

QString oneLine(const QString& text)
{
    // Tabs and breaks, one or more, with the blanks on either side.
    static const QRegularExpression breaks(
        QStringLiteral(" *[\\t\\r\\n\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"
                       "[ \\t\\r\\n\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]*"));
    QString line = text;
    line.replace(breaks, QStringLiteral(" "));
    return line.trimmed();
}

} // namespace common
