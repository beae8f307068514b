#pragma once

// The counsellor's and the principal's titles and names at the foot of a
// report, in a table without any line: the counsellor in the first column,
// the principal in the last.

#include "reports/report_settings.h"

namespace platform::docx {
class Document;
class Table;
}

namespace reports {

enum class SignatureLayout
{
    Landscape, // 2 rows by 3 columns, the middle column empty
    Portrait // 2 rows by 2 columns
};

// Appends an empty paragraph and the signature table after it.
platform::docx::Table report_signatures(
    platform::docx::Document& document, const ReportSettings& settings, SignatureLayout layout);

// Removes every line of a table, outer and inner.
void removeTableLines(platform::docx::Table& table);

} // namespace reports
