#pragma once

// What a report takes from the settings row: the body font, the letterhead
// lines and logo, and the names under which the report is signed. Read once
// when a report starts, so a change saved in the settings windows shows in
// the next report.

#include <QString>

#include <array>
#include <optional>

namespace db {
class Session;
}

namespace reports {

// One header line of the letterhead with its font; an empty or unusable size
// or name leaves the line in the font it inherits.
struct HeaderLine
{
    QString text;
    QString size;
    QString font;
};

struct ReportSettings
{
    QString bodyFont; // mozaf_k
    QString bodySize; // mozaf_s
    std::array<HeaderLine, 5> arabic; // a_N, sa_N, ka_N
    std::array<HeaderLine, 5> english; // e_N, se_N, ke_N
    QString showE; // "لا" shows the English lines, "نعم" the reference labels
    QString logoWidth; // shear_wid, points
    QString logoHeight; // shear_hig, points
    QString logoPath; // data_folder/shear.gif under the program folder
    QString counsellorTitle; // morshed_manseb
    QString counsellorName; // morshed_nam
    QString principalTitle; // manejar_manseb
    QString principalName; // manejar_nam

    static ReportSettings fromSession(const db::Session& session);
};

// A size or length stored as text ("12", "9.5"); nothing when it is empty or
// not a positive number.
std::optional<double> pointsValue(const QString& text);

} // namespace reports
