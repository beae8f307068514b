// libFuzzer target: arbitrary bytes read as an .xls workbook.

#include "read_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    readWorkbookFrom(data, size, "xls");
    return 0;
}
