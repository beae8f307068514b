#pragma once

#include "platform/sheet/workbook.h"

namespace platform::sheet {

// Reads the sheets of a BIFF (.xls) workbook, in the workbook's order.
// Throws SheetError. FreeXL passes over boolean and error cells, so those
// read as empty here; dates come as ISO text ("YYYY-MM-DD").
std::vector<Sheet> readXls(const QString& path);

} // namespace platform::sheet
