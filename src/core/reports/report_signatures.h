#pragma once

// The counsellor's and the principal's titles and names at the foot of a
// report, in a table without any line: the counsellor in the first column,
// the principal in the last.

#include "core/app/school_settings.h"

namespace platform::docx {
class Table;
}

namespace reports {

enum class SignatureLayout
{
    Landscape, // 2 rows by 3 columns, the middle column empty
    Portrait // 2 rows by 2 columns
};

// Closes the report table with the signatures: a last row across the table,
// without a line but the one above it, holding an empty line and the
// signature table. The table's last row is kept with it, so the signatures
// stay on the page of that row. Returns the signature table.
platform::docx::Table reportSignatures(
    platform::docx::Table& table, const app::SchoolSettings& settings, SignatureLayout layout);

// Removes every line of a table, outer and inner.
void removeTableLines(platform::docx::Table& table);

} // namespace reports
