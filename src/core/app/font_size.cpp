// The reading of a font size (school_settings.h). Only the windows and the
// documents read sizes; the settings row keeps each as its text. Kept apart
// from the row's own file, it is not linked into the database maker, which
// writes the row and reads no size.
#include "core/app/school_settings.h"

#include <QLocale>

#include <cmath>

namespace app {

std::optional<double> readFontSize(const QString& text)
{
    // Arabic-Indic digits and the Arabic decimal separator read as their
    // Latin forms, so a size typed on either keyboard layout reads alike.
    QString typed = text.trimmed();
    for (QChar& c : typed) {
        const char16_t u = c.unicode();
        if (u >= u'\u0660' && u <= u'\u0669')
            c = QChar(u'0' + (u - u'\u0660'));
        else if (u >= u'\u06F0' && u <= u'\u06F9')
            c = QChar(u'0' + (u - u'\u06F0'));
        else if (u == u'\u066B')
            c = QLatin1Char('.');
    }
    QLocale locale = QLocale::c();
    // A group separator would turn "10,5" into 105 without a word.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double size = locale.toDouble(typed, &ok);
    if (!ok || !(size >= kSmallestFontSize && size <= kLargestFontSize))
        return std::nullopt;
    // The range's ends are whole: the rounded size stays within it.
    return std::round(size * 2) / 2;
}

QString FontSize::shown() const
{
    const std::optional<double> size = points();
    return size ? fontSizeText(*size) : m_text;
}

} // namespace app
