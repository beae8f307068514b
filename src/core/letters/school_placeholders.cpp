/*
 * Looks up each school placeholder in one table that pairs it with its template text and a
 * function reading its value from the school settings. placeholderText gives a placeholder's text.
 * schoolReplacements builds text replacements in exactly the order the caller lists the
 * placeholders. Nothing here holds state beyond the constant table.
 */
#include "core/letters/school_placeholders.h"

#include "core/app/school_settings.h"

namespace letters {

using platform::docx::Replacement;

namespace {

// One table row. The text is a UTF-8 literal, converted on each use. The value is a plain function
// pointer, which the captureless lambdas of kFields convert to.
struct PlaceholderField
{
    SchoolPlaceholder placeholder;
    const char* text;
    QString (*value)(const app::SchoolSettings&);
};

// Reads letterhead line i, counted from 0, and gives an empty string when that line's text is
// unset. The shown table passes only indexes 1 to 4.
QString arabicLine(const app::SchoolSettings& s, int i)
{
    return s.arabicLines[size_t(i)].text.value_or(QString());
}
QString englishLine(const app::SchoolSettings& s, int i)
{
    return s.englishLines[size_t(i)].text.value_or(QString());
}

using S = app::SchoolSettings;
using P = SchoolPlaceholder;
// Line numbers count from 0: "%الوزارة%" is the second Arabic line.
const PlaceholderField kFields[] = {
    { P::Ministry, "%الوزارة%", [](const S& s) { return arabicLine(s, 1); } },
    { P::GeneralDirectorate, "%الإدارة العامة%", [](const S& s) { return arabicLine(s, 2); } },
    { P::School, "%المدرسة%", [](const S& s) { return arabicLine(s, 3); } },
    { P::Section, "%القسم%", [](const S& s) { return arabicLine(s, 4); } },
    { P::MinistryEnglish, "%ministry%", [](const S& s) { return englishLine(s, 1); } },
    { P::GeneralDirectorateEnglish, "%GD%", [](const S& s) { return englishLine(s, 2); } },
    { P::SectorEnglish, "%sector%", [](const S& s) { return englishLine(s, 3); } },
    { P::ManagementEnglish, "%management%", [](const S& s) { return englishLine(s, 4); } },
    { P::Principal, "%المدير%", [](const S& s) { return s.principalName; } },
    { P::PrincipalTitle, "%مسمى المدير%", [](const S& s) { return s.principalTitle; } },
    { P::Counsellor, "%المرشد%", [](const S& s) { return s.counsellorName; } },
    { P::CounsellorTitle, "%مسمى المرشد%", [](const S& s) { return s.counsellorTitle; } },
    { P::SchoolYear, "%العام%", [](const S& s) { return s.schoolYear; } },
    { P::Period, "%الفترة%", [](const S& s) { return s.period; } },
    { P::Region, "%المنطقة%", [](const S& s) { return s.region; } },
};

// Linear search over the table. Every enumerator has a row, so the end is marked unreachable. An
// enumerator added to SchoolPlaceholder needs its own row in kFields, or reaching this point is
// undefined behaviour.
const PlaceholderField& fieldOf(SchoolPlaceholder placeholder)
{
    for (const PlaceholderField& field : kFields) {
        if (field.placeholder == placeholder)
            return field;
    }
    Q_UNREACHABLE();
}

} // namespace

QString placeholderText(SchoolPlaceholder placeholder)
{
    return QString::fromUtf8(fieldOf(placeholder).text);
}

// The output follows `placeholders` one for one, so duplicates repeat and an empty list gives an
// empty list. For example, {SchoolYear, Period} gives "%العام%" with settings.schoolYear, then
// "%الفترة%" with settings.period.
QList<Replacement> schoolReplacements(
    const app::SchoolSettings& settings, const QList<SchoolPlaceholder>& placeholders)
{
    QList<Replacement> replacements;
    for (const SchoolPlaceholder placeholder : placeholders) {
        const PlaceholderField& field = fieldOf(placeholder);
        replacements << Replacement::text(QString::fromUtf8(field.text), field.value(settings));
    }
    return replacements;
}

} // namespace letters
