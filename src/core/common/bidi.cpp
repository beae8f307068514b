#include "core/common/bidi.h"

#include <QDir>

namespace common {

namespace {

constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopIsolate = 0x2069;

bool opensIsolate(QChar c)
{
    return c.unicode() >= kLeftToRightIsolate && c.unicode() <= kFirstStrongIsolate;
}

bool isIsolateMark(QChar c)
{
    return opensIsolate(c) || c.unicode() == kPopIsolate;
}

// One line of the text between an opening isolate and its close. The line's
// own isolates are balanced first: a close without its opening would end the
// isolate around the line early and let the rest loose in the message, and an
// opening left unclosed would take the message's words after it in.
QString wrapLine(char16_t opening, QStringView line)
{
    QString kept;
    kept.reserve(line.size() + 2);
    kept += QChar(opening);
    int open = 0;
    for (const QChar c : line) {
        if (opensIsolate(c)) {
            ++open;
        } else if (c.unicode() == kPopIsolate) {
            if (open == 0)
                continue;
            --open;
        }
        kept += c;
    }
    kept += QString(open + 1, QChar(kPopIsolate));
    return kept;
}

// A line break ends every isolate, so each line of the text has its own.
QString wrap(char16_t opening, const QString& text)
{
    QStringList lines;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
        lines << (line.isEmpty() ? QString() : wrapLine(opening, line));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString isolated(const QString& text)
{
    return wrap(kFirstStrongIsolate, text);
}

QString isolatedPath(const QString& path)
{
    return wrap(kLeftToRightIsolate, QDir::toNativeSeparators(path));
}

QString withoutIsolates(const QString& text)
{
    QString kept = text;
    kept.removeIf(isIsolateMark);
    return kept;
}

} // namespace common
