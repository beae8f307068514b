#pragma once

// The contents of the letters written for students an analysis listed: the
// notices of academic delay (to the guardians of weak students) and the
// letters and certificates of thanks (for ranked or outstanding students).
//
// The analysis window hands its grid over as it shows it: row 0 the column
// headers, then one row per student. Item i of the letter window's list
// stands for grid row i + 1, so two students of one name each keep their own
// row.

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

// The analysis window that handed the students over, as the hand-over names
// it.
enum class AnalysisStage
{
    Intermediate, // "متوسط": the intermediate and secondary analysis
    Primary, // "ابتدائي": the primary analysis
};

inline const QString kIntermediateStage = QStringLiteral("متوسط");
inline const QString kPrimaryStage = QStringLiteral("ابتدائي");

// The stage named by `text`; nothing for any other text.
std::optional<AnalysisStage> analysisStageOf(const QString& text);

using GridRows = QList<QStringList>;

// A student's weak subjects, from grid row `row`: for each column from 4 on
// whose cell is not empty (a blank counts as filled), "( header / cell ) ",
// the pieces one after another in column order.
QString weakSubjects(const GridRows& grid, int row);

// The placeholder list of the letter of list item `item`, in the order the
// letter fills them, the school's letterhead values then the logo last. `date` is the letter date
// as printed
// ("07/05/1434" or empty). Nothing when the grid holds no row for the item.
std::optional<QList<platform::docx::Replacement>> studentLetter(StudentLetterKind kind,
    AnalysisStage stage, const GridRows& grid, int item, const QString& date,
    const app::SchoolSettings& school);

} // namespace letters
