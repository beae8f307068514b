#pragma once

// The errors the readers raise, with the texts the import windows show.

#include "core/platform/sheet/workbook.h"

namespace platform::sheet {

SheetError missingFileError(const QString& path);
SheetError notAWorkbookError(const QString& path);
SheetError damagedError(const QString& path);
SheetError protectedError(const QString& path);
SheetError tooLargeError(const QString& path);

} // namespace platform::sheet
