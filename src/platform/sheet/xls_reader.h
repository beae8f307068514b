#pragma once

#include "platform/sheet/workbook.h"

namespace platform::sheet {

// Reads the sheets of a BIFF (.xls) workbook, in the workbook's order.
// Throws SheetError.
std::vector<Sheet> readXls(const QString& path);

} // namespace platform::sheet
