#pragma once

// Cell-address parsing shared by the public parser (QString) and the .xlsx
// reader (the "r" attributes, plain bytes).

#include <cstddef>

namespace platform::sheet::detail {

constexpr long maxAddressRow = 1048576;
constexpr long maxAddressColumn = 16384; // XFD

// Column letters A..XFD in either case followed by a row number
// 1..1048576, nothing else.
template <typename Unit>
bool parseCellAddress(const Unit* text, std::size_t length, int& row, int& column)
{
    std::size_t i = 0;
    long col = 0;
    for (; i < length; ++i) {
        auto c = static_cast<unsigned>(text[i]);
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if (c < 'A' || c > 'Z')
            break;
        col = col * 26 + long(c - 'A' + 1);
        if (col > maxAddressColumn)
            return false;
    }
    if (i == 0 || i == length)
        return false;
    long r = 0;
    for (; i < length; ++i) {
        auto c = static_cast<unsigned>(text[i]);
        if (c < '0' || c > '9')
            return false;
        r = r * 10 + long(c - '0');
        if (r > maxAddressRow)
            return false;
    }
    if (r < 1)
        return false;
    row = int(r);
    column = int(col);
    return true;
}

} // namespace platform::sheet::detail
