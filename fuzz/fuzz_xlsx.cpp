// libFuzzer target: arbitrary bytes read as an .xlsx workbook.

#include "read_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    readWorkbookFrom(data, size, "xlsx");
    return 0;
}
