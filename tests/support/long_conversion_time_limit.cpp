// Linked into the test programs in place of the program's own
// conversionTimeLimitMs(): on a machine busy with other work (or under the
// sanitizers) the office suite may take minutes to convert what it converts
// in seconds alone, and the tests check the documents it makes, not its
// speed. An office that is really stuck is still ended, within the time CTest
// gives a test. The limit itself is tested with a stand-in office that never
// finishes and a limit of its own (tests/platform/tst_office.cpp).
#include "core/platform/office/conversion_time_limit.h"

namespace platform::office {

int conversionTimeLimitMs()
{
    return 20 * 60 * 1000;
}

} // namespace platform::office
