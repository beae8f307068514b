#include "gui/ui/bracket_groups.h"

#include <QRegularExpression>

namespace ui {

namespace {
// A group longer than this may still break between its words.
constexpr int kShortGroup = 30;
const QChar kNoBreakSpace(0x00A0);
} // namespace

QString withBracketGroupsUnbroken(const QString& text)
{
    // Innermost groups: no bracket inside.
    static const QRegularExpression group(QStringLiteral("\\(([^()]*)\\)"));
    QString result = text;
    QRegularExpressionMatchIterator matches = group.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString inside = match.captured(1);
        if (inside.size() <= kShortGroup) {
            inside.replace(QLatin1Char(' '), kNoBreakSpace);
        } else {
            // Only the spaces that part a bracket from its words.
            int first = 0;
            while (first < inside.size() && inside.at(first) == QLatin1Char(' '))
                inside[first++] = kNoBreakSpace;
            int last = int(inside.size()) - 1;
            while (last >= first && inside.at(last) == QLatin1Char(' '))
                inside[last--] = kNoBreakSpace;
        }
        result.replace(match.capturedStart(1), match.capturedLength(1), inside);
    }
    return result;
}

} // namespace ui
