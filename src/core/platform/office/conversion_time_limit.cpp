#include "core/platform/office/conversion_time_limit.h"

namespace platform::office {

// Nothing else is defined in this file: a test program that links its own
// conversionTimeLimitMs() then leaves this one out of the link.
int conversionTimeLimitMs()
{
    return 120000;
}

} // namespace platform::office
