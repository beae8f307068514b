#pragma once

// The contents of the letters written for students an analysis listed: the
// notices of academic delay (to the guardians of weak students) and the
// letters and certificates of thanks (for ranked or outstanding students).
//
// The analysis window hands over the result it shows, one row per listed
// student. Item i of the letter window's list stands for the result's row i,
// so two students of one name each keep their own row.

#include "core/analysis/result_table.h"
#include "core/app/school_stage.h"
#include "core/platform/docx/template_fill.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {
struct SchoolSettings;
}

namespace letters {

enum class StudentLetterKind
{
    Notice, // إشعار تأخر دراسي
    Thanks, // خطابات و شهادات شكر
};

// The placeholder list of the letter of list item `item`, in the order the
// letter fills them, the school's letterhead values then the logo last: the
// student's name, class and section, and his weak subjects (notices) or his
// ranks and overall grade (thanks of the intermediate and secondary stages;
// `stage` is that of the analysis that listed the students). `date` is the
// letter date as printed ("07/05/1434" or empty). Nothing when the result
// holds no row for the item.
std::optional<QList<platform::docx::Replacement>> studentLetter(StudentLetterKind kind,
    app::SchoolStage stage, const analysis::ResultTable& students, int item, const QString& date,
    const app::SchoolSettings& school);

} // namespace letters
