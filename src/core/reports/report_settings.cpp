#include "core/reports/report_settings.h"

#include "core/db/session.h"

namespace reports {

ReportSettings ReportSettings::fromSession(const db::Session& session)
{
    const auto option = [&](const QString& field) { return session.option(field); };
    ReportSettings settings;
    settings.bodyFont = option(QStringLiteral("mozaf_k"));
    settings.bodySize = option(QStringLiteral("mozaf_s"));
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        settings.arabic[size_t(i)] = { option(QStringLiteral("a_") + n),
            option(QStringLiteral("sa_") + n), option(QStringLiteral("ka_") + n) };
        settings.english[size_t(i)] = { option(QStringLiteral("e_") + n),
            option(QStringLiteral("se_") + n), option(QStringLiteral("ke_") + n) };
    }
    settings.showE = option(QStringLiteral("show_e"));
    settings.logoWidth = option(QStringLiteral("shear_wid"));
    settings.logoHeight = option(QStringLiteral("shear_hig"));
    settings.logoPath = session.path(QStringLiteral("data_folder/shear.gif"));
    settings.counsellorTitle = option(QStringLiteral("morshed_manseb"));
    settings.counsellorName = option(QStringLiteral("morshed_nam"));
    settings.principalTitle = option(QStringLiteral("manejar_manseb"));
    settings.principalName = option(QStringLiteral("manejar_nam"));
    return settings;
}

std::optional<double> pointsValue(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !(value > 0))
        return std::nullopt;
    return value;
}

} // namespace reports
