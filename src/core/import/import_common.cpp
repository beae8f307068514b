/*
 * Folds the ASCII capitals A to Z to lower case in both QString and UTF-8 text and leaves every
 * other character as it is. It also reads a cell's text by joining a column letter and a row
 * number.
 */
#include "core/import/import_common.h"

#include "core/platform/sheet/workbook.h"

namespace imports {

QString matchKey(const QString& text)
{
    QString key = text;
    for (QChar& c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return key;
}

void matchKey(std::string_view utf8, std::string& key)
{
    key.assign(utf8);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
}

QString cellText(const platform::sheet::Sheet& sheet, const QString& column, int row)
{
    return sheet.cell(column + QString::number(row)).text();
}

} // namespace imports
