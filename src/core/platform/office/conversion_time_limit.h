#pragma once

namespace platform::office {

// How long one start of the office suite may take to convert its documents
// before it counts as stuck and is ended: two minutes, defined in
// conversion_time_limit.cpp. Test programs link a longer limit in its place
// (tests/support/long_conversion_time_limit.cpp): on a machine busy with
// other work an office that is converting may take longer, and the tests
// check what it makes, not how fast.
int conversionTimeLimitMs();

} // namespace platform::office
