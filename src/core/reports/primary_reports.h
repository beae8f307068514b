#pragma once

// The reports of the primary analysis: students by level (in full and as a
// draft), subjects, the subjects chart and the students outstanding in every
// subject. Each takes what the primary analysis window shows (grid contents,
// title, form) and the settings, and returns the document; showing it is the
// caller's business.

#include "core/analysis/result_table.h"
#include "core/app/school_settings.h"
#include "core/reports/analysis_reports.h"

#include "core/common/progress.h"
#include "core/platform/docx/document.h"

#include <QImage>

namespace reports {

// The students-by-level grid: landscape with one column per subject when the
// subject list showed "الكل", else portrait with an empty notes column.
platform::docx::Document studentsByLevelReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& studentsByLevel, const QString& title, bool allSubjects,
    const common::Progress& progress = {});

// The students-by-level grid of all subjects, each student's subjects at the
// chosen levels gathered in one column.
platform::docx::Document studentsByLevelDraftReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& studentsByLevel, const QString& title,
    const common::Progress& progress = {});

enum class PrimarySubjectsMode
{
    Aggregate, // weak and excellent levels counted together: 7 columns, portrait
    PerLevel // each of the four levels apart: 11 columns, landscape
};

platform::docx::Document primarySubjectsReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& subjects, const QString& title, PrimarySubjectsMode mode,
    const common::Progress& progress = {});

// The subjects chart under its one-line title, as in the other stages.
platform::docx::Document primaryChartReport(
    const app::SchoolSettings& settings, const QImage& chart, const QString& title);

// The students outstanding in every subject: five columns, portrait.
platform::docx::Document outstandingStudentsReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& outstandingStudents, const QString& title,
    const common::Progress& progress = {});

} // namespace reports
