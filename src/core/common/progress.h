#pragma once

#include <functional>

namespace common {

// How a long job reports its progress: called with the steps done so far and
// the number of steps of the job. The windows move a progress bar with it;
// the logic never knows what shows it.
using Progress = std::function<void(int done, int total)>;

} // namespace common
