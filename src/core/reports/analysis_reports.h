#pragma once

// The reports of the intermediate and secondary analysis: weak students (in
// full and as a draft), subjects, the subjects chart and the ranking. Each
// takes the result the analysis window shows (its table, title, mode) and the
// settings, and returns the document; showing it is the caller's business.

#include "core/analysis/result_table.h"
#include "core/app/school_settings.h"

#include "core/common/progress.h"
#include "core/platform/docx/document.h"

#include <QImage>

namespace reports {

// Progress captions while a report is built.
inline const QString kExportCaption = QStringLiteral("جاري تصدير البيانات إلى مستند وورد ...");
inline const QString kChartExportCaption
    = QStringLiteral("جاري تصدير الرسم البياني إلى مستند وورد ...");

// The height of the chart picture in its report, in points, under a title
// of one line; each line the title takes past its first is given up by the
// picture, and so is whatever more the page needs to hold the letterhead, the
// title and the signatures at the settings' fonts, so that the report stays
// on one page.
constexpr double kChartHeight = 350;

// The weak-students grid: landscape with one column per subject when the
// subject list showed "الكل", else portrait with a notes column.
platform::docx::Document weakStudentsReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& weakStudents, const QString& title, bool allSubjects,
    const common::Progress& progress = {});

// The weak-students grid of all subjects, each student's weak subjects in one column.
platform::docx::Document weakStudentsDraftReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& weakStudents, const QString& title,
    const common::Progress& progress = {});

enum class SubjectsMode
{
    Aggregate, // weak and strong grades counted together: 7 columns, portrait
    PerGrade // each grade apart: 13 columns, landscape
};

platform::docx::Document subjectsReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& subjects, const QString& title, SubjectsMode mode,
    const common::Progress& progress = {});

// The ranking grid of twelve columns, landscape.
platform::docx::Document rankingReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& ranking, const QString& title,
    const common::Progress& progress = {});

// The subjects chart under its title, with a one-row signature block. A null
// image leaves the picture row empty.
platform::docx::Document chartReport(
    const app::SchoolSettings& settings, const QImage& chart, const QString& title);

} // namespace reports
