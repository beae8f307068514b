#include "core/platform/docx/number_signs.h"

#include <cstring>
#include <string_view>

namespace platform::docx {

namespace {

// The signs in UTF-8: those that follow their number, and those that stand
// before it.
constexpr std::string_view kSignsAfter[] = { "%", "\u066A", "\u2030", "\u0609" };
constexpr std::string_view kSignsBefore[] = { "-", "+", "\u2212", "\u00B1" };

// The length in bytes of a digit at `p`, 0 when none starts there: an ASCII
// one, or an Arabic-Indic one (U+0660 to U+0669, U+06F0 to U+06F9).
int digitLengthAt(const char* p)
{
    const auto byte = [&](int i) { return static_cast<unsigned char>(p[i]); };
    if (byte(0) >= '0' && byte(0) <= '9')
        return 1;
    const bool arabicIndic = (byte(0) == 0xD9 && byte(1) >= 0xA0 && byte(1) <= 0xA9)
        || (byte(0) == 0xDB && byte(1) >= 0xB0 && byte(1) <= 0xB9);
    return arabicIndic ? 2 : 0;
}

// Whether a digit ends just before `end`, in the text from `begin`.
bool digitEndsAt(const char* begin, const char* end)
{
    return (end - begin >= 1 && digitLengthAt(end - 1) == 1)
        || (end - begin >= 2 && digitLengthAt(end - 2) == 2);
}

// Whether a sign following its number starts at `p`.
bool signAfterStartsAt(const char* p)
{
    for (const std::string_view sign : kSignsAfter)
        if (std::strncmp(p, sign.data(), sign.size()) == 0)
            return true;
    return false;
}

// Whether a sign standing before its number ends just before `end`, itself
// at the text's start or after a blank.
bool signBeforeEndsAt(const char* begin, const char* end)
{
    for (const std::string_view sign : kSignsBefore) {
        const auto length = std::ptrdiff_t(sign.size());
        if (end - begin < length || std::strncmp(end - length, sign.data(), sign.size()) != 0)
            continue;
        const char* start = end - length;
        if (start == begin || start[-1] == ' ')
            return true;
    }
    return false;
}

} // namespace

std::optional<std::string> numbersKeptWithSigns(const char* text)
{
    std::string joined;
    const char* copied = text;
    for (const char* blank = std::strchr(text, ' '); blank; blank = std::strchr(blank + 1, ' ')) {
        const bool signAfter = digitEndsAt(text, blank) && signAfterStartsAt(blank + 1);
        const bool signBefore = digitLengthAt(blank + 1) > 0 && signBeforeEndsAt(text, blank);
        if (!signAfter && !signBefore)
            continue;
        joined.append(copied, size_t(blank - copied));
        joined += kNoBreakSpace;
        copied = blank + 1;
    }
    if (copied == text)
        return std::nullopt;
    joined += copied;
    return joined;
}

} // namespace platform::docx
