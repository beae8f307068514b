#pragma once

// The school's letterhead at the top of every analysis report: a table of
// five rows and three columns, the Arabic header lines in the first column,
// the logo in the middle one, and in the third either the English lines or
// the labels for the report's number, date and attachments. Each column ends
// merged into one cell; only a single rule under the table shows.

#include "core/app/school_settings.h"

#include <QString>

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

} // namespace reports
