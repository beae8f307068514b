#pragma once

#include <QString>

#include <array>

namespace db {
class Recordset;
}

namespace app {

// The stored fields of one printed line: its text, its font size in points
// and its font's face name.
struct LetterheadFields
{
    QString text;
    QString size;
    QString font;
};

// The ten letterhead lines: the five Arabic ones (a_N, sa_N, ka_N), then the
// five English ones (e_N, se_N, ke_N).
constexpr int kLetterheadLines = 10;
const std::array<LetterheadFields, kLetterheadLines>& letterheadFields();

// The font of the rest of a report: mozaf_s, mozaf_k.
inline const QString kBodySizeField = QStringLiteral("mozaf_s");
inline const QString kBodyFontField = QStringLiteral("mozaf_k");
// "نعم" prints the number, date and attachments lines instead of the English
// header; "لا" prints the English lines.
inline const QString kShowEnglishField = QStringLiteral("show_e");

// Gives every line that holds text its default font: 14 points for the first
// line of each language, 10 for the others, "MS Sans Serif"; a line without
// text keeps what it has. The body always becomes 9 points "Arial". The
// settings row (the current row of `option`) is stored at once.
void restoreDefaultFonts(db::Recordset& option);

} // namespace app
