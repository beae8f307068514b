#pragma once

// The school's letterhead at the top of every analysis report: a table of
// five rows and three columns, the Arabic header lines in the first column,
// the logo in the middle one, and in the third either the English lines or
// the labels for the report's number, date and attachments. Each column ends
// merged into one cell; only a single rule under the table shows.

#include "core/app/school_settings.h"

#include <QString>

#include <optional>

namespace platform::docx {
class Document;
}

namespace reports {

// The labels that take the English lines' place when show_e is "نعم".
inline const QString kNumberLabel = QStringLiteral("الرقــــــــم :");
inline const QString kDateLabel = QStringLiteral("التاريـــــخ :");
inline const QString kAttachmentsLabel = QStringLiteral("المرفقــات :");

// Appends the letterhead to a new report document and returns its width in
// points (the sum of its columns), to which every later report table is sized.
double reportLetterhead(platform::docx::Document& document, const app::SchoolSettings& settings);

// The height in points the letterhead takes on the page, as near as the
// fonts' own metrics tell it: its tallest column (lines, logo) or its five
// rows' empty lines, whichever is higher. Nothing without a running Qt
// application to read fonts through.
std::optional<double> reportLetterheadHeight(const app::SchoolSettings& settings);

} // namespace reports
