#pragma once

// A number and its sign on one line: the word processor breaks a line at a
// plain blank, and a share printed "33.33 %" in a narrow column would put its
// "%" on a line of its own. The blank between a number and the sign that
// belongs to it becomes a no-break space, which the word processor does not
// break at and the fitting (table_fit.h) measures as part of one word. A
// no-break space reads in the order the blank did, in a right-to-left line
// too: the sign stays on the side of the number it stood on.

#include <optional>
#include <string>

namespace platform::docx {

// The no-break space, in UTF-8 as the document holds text.
inline constexpr char kNoBreakSpace[] = "\xC2\xA0";

// The UTF-8 text with each blank between a number and its sign made a
// no-break space: a number followed by a sign of its unit ("50 %", "٪",
// "‰"), or preceded by a sign standing before it ("- 5", "+", "−", "±");
// nothing when the text holds no such blank.
std::optional<std::string> numbersKeptWithSigns(const char* text);

} // namespace platform::docx
