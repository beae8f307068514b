#pragma once

// The report writer of the analysis windows: a new document with the page
// set-up and body font of every report, the school's letterhead, the
// analysis title, the analysis table and the signatures.

#include "core/analysis/result_table.h"
#include "core/app/school_settings.h"
#include "core/common/progress.h"
#include "core/reports/report_signatures.h"
#include "core/reports/report_table.h"

#include "core/platform/docx/document.h"

namespace reports {

// What one report gives the writer.
struct ReportLayout
{
    platform::docx::Orientation orientation = platform::docx::Orientation::Portrait;
    QString title; // the analysis title; may hold line breaks
    ReportTableLayout table;
    SignatureLayout signatures = SignatureLayout::Portrait;
};

// Margins of every report page, in points.
constexpr double kReportMarginLeft = 36;
constexpr double kReportMarginRight = 36;
constexpr double kReportMarginTop = 36;
constexpr double kReportMarginBottom = 42.5;

// A blank report document: margins, orientation, every paragraph centred and
// the body's Arabic font from the settings.
platform::docx::Document newReportDocument(
    const app::SchoolSettings& settings, platform::docx::Orientation orientation);

// The lines of a title, split at any kind of line break.
QStringList titleLines(const QString& title);

// Appends the title below the letterhead: an empty paragraph, then one
// paragraph per line of the title.
void reportTitle(platform::docx::Document& document, const QString& title);

// The whole report of one analysis result.
platform::docx::Document wordReport(const app::SchoolSettings& settings,
    const analysis::ResultTable& result, const ReportLayout& layout,
    const common::Progress& progress = {});

} // namespace reports
