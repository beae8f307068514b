/*
 * Copies the session's school settings into a ReportSettings made of plain texts: each letterhead
 * line as its text, size text and face, plus the logo and the signature names as stored.
 * pointsValue reads such a stored size back as a positive number, or as nothing.
 */
#include "core/reports/report_settings.h"

#include "core/db/session.h"

namespace reports {

ReportSettings ReportSettings::fromSession(const db::Session& session)
{
    const app::SchoolSettings& school = session.settings();
    // An unset line text becomes an empty string. The size is kept as its stored text.
    const auto line = [](const app::LetterheadLine& line) {
        return HeaderLine { line.text.value_or(QString()), line.font.size.text(), line.font.face };
    };
    ReportSettings settings;
    settings.bodyFont = school.bodyFont.face;
    settings.bodySize = school.bodyFont.size.text();
    // The five Arabic and the five English lines are copied pairwise, by index.
    for (int i = 0; i < 5; ++i) {
        settings.arabic[size_t(i)] = line(school.arabicLines[size_t(i)]);
        settings.english[size_t(i)] = line(school.englishLines[size_t(i)]);
    }
    settings.showE = school.thirdColumn.word();
    settings.logoWidth = school.logoWidth.text();
    settings.logoHeight = school.logoHeight.text();
    settings.logoPath = school.logoFile;
    settings.counsellorTitle = school.counsellorTitle;
    settings.counsellorName = school.counsellorName;
    settings.principalTitle = school.principalTitle;
    settings.principalName = school.principalName;
    return settings;
}

std::optional<double> pointsValue(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The negated comparison refuses zero, negatives and NaN alike. For example, "0" or "-3" give
    // nothing, and " 9.5 " gives 9.5 after trimming.
    if (!ok || !(value > 0))
        return std::nullopt;
    return value;
}

} // namespace reports
