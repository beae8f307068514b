#include "common/bidi.h"

#include <QDir>

namespace common {

namespace {

constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopIsolate = 0x2069;

// Drops each closing isolate that has no opening one in the text: it would
// end the isolate around the text early and let the rest loose in the
// message.
QString withoutStrayCloses(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    int open = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068) {
            ++open;
        } else if (c.unicode() == kPopIsolate) {
            if (open == 0)
                continue;
            --open;
        }
        kept += c;
    }
    return kept;
}

QString wrap(char16_t opening, const QString& text)
{
    if (text.isEmpty())
        return text;
    return QChar(opening) + withoutStrayCloses(text) + QChar(kPopIsolate);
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

} // namespace common
