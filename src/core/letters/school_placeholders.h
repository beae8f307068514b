#pragma once

// The placeholders of the letter templates that the school's settings fill:
// one table, placeholder by placeholder, of what each prints. Every letter
// kind takes its school values from here, in the order it replaces them.

#include "core/platform/docx/template_fill.h"

#include <QList>

namespace app {
struct SchoolSettings;
}

namespace letters {

enum class SchoolPlaceholder
{
    Ministry, // "%الوزارة%": Arabic letterhead line 2
    GeneralDirectorate, // "%الإدارة العامة%": Arabic line 3
    School, // "%المدرسة%": Arabic line 4
    Section, // "%القسم%": Arabic line 5
    MinistryEnglish, // "%ministry%": English line 2
    GeneralDirectorateEnglish, // "%GD%": English line 3
    SectorEnglish, // "%sector%": English line 4
    ManagementEnglish, // "%management%": English line 5
    Principal, // "%المدير%": the principal's name
    PrincipalTitle, // "%مسمى المدير%"
    Counsellor, // "%المرشد%": the student counsellor's name
    CounsellorTitle, // "%مسمى المرشد%"
    SchoolYear, // "%العام%"
    Period, // "%الفترة%": the loaded period's title
    Region, // "%المنطقة%": the school's region
};

// The letterhead and signature placeholders every letter of the notices,
// the thanks and the parents' letters carries, in the order they are
// replaced: "%الوزارة%" … "%management%", then "%المدير%", "%مسمى المدير%",
// "%المرشد%", "%مسمى المرشد%".
inline const QList<SchoolPlaceholder> kLetterhead = { SchoolPlaceholder::Ministry,
    SchoolPlaceholder::GeneralDirectorate, SchoolPlaceholder::School, SchoolPlaceholder::Section,
    SchoolPlaceholder::MinistryEnglish, SchoolPlaceholder::GeneralDirectorateEnglish,
    SchoolPlaceholder::SectorEnglish, SchoolPlaceholder::ManagementEnglish,
    SchoolPlaceholder::Principal, SchoolPlaceholder::PrincipalTitle, SchoolPlaceholder::Counsellor,
    SchoolPlaceholder::CounsellorTitle };

// The placeholder's text as the templates hold it ("%الوزارة%").
QString placeholderText(SchoolPlaceholder placeholder);

// The replacement of each of `placeholders`, in the order given, with its
// value from `settings`. A letterhead line without a value prints as empty.
QList<platform::docx::Replacement> schoolReplacements(
    const app::SchoolSettings& settings, const QList<SchoolPlaceholder>& placeholders);

} // namespace letters
