#pragma once

#include "platform/sheet/workbook.h"

#include <QByteArray>

namespace platform::sheet {

// Reads the sheets of an Office Open XML workbook held in memory, in the
// workbook's order. Throws SheetError (path names the file in the message).
std::vector<Sheet> readXlsx(const QByteArray& content, const QString& path);

} // namespace platform::sheet
